/*
 * Boots a game and steps it by hand. Construction and both forms of Restart share one boot path,
 * which ends by finishing the tutorial unless the player is fresh. Advance and Tap then run frames
 * on the booted game, and the destructor quits it.
 */
#include "GameFixture.h"

#include <stdexcept>

#include "engine/core/Input.h"
#include "game/online/Data.h"
#include "game/presentation/TutorialManager.h"

void FinishTutorial() {
  if (auto* t = TutorialManager::Get(); t && !t->tutorials.empty()) {
    // With five tutorials the state becomes 4, which is also stored so that later reads agree.
    // Without a manager or tutorials nothing happens.
    t->state = static_cast<int>(t->tutorials.size()) - 1;
    if (auto* d = Data::instance()) d->SetInt("Tutorial", t->state);
    t->CallUpdateAction();
  }
}

GameRun::GameRun(const std::filesystem::path& dataDir, std::uint64_t seed, bool freshPlayer,
                 std::filesystem::path contentDir, std::vector<std::string> args)
    : dataDir_(dataDir), seed_(seed), freshPlayer_(freshPlayer), contentDir_(std::move(contentDir)),
      args_(std::move(args)) {
  Restart();
}

GameRun::~GameRun() {
  if (game_) game_->Quit();
}

void GameRun::Restart() { Restart({}); }

void GameRun::Restart(const std::function<void()>& whileClosed) {
  if (game_) {
    // The old game must be gone before whileClosed touches the directory and before the new one
    // opens it.
    game_->Quit();
    game_.reset();
  }
  if (whileClosed) whileClosed();
  GameOptions o;
  // No game server unless a test names one: a server someone runs on this machine is not asked.
  o.args = {"--set", "server.online=false"};
  o.args.insert(o.args.end(), args_.begin(), args_.end());
  o.dataDir = dataDir_;
  o.seed = seed_;
  o.contentDir = contentDir_.empty() ? std::filesystem::path(LASHKAR_SOURCE_DIR "/content") : contentDir_;
  o.assetDir = LASHKAR_BINARY_DIR;
  game_ = std::make_unique<Game>(o);
  if (!game_->Boot()) throw std::runtime_error("the game did not boot");
  if (!freshPlayer_) FinishTutorial();
}

void GameRun::Advance(double seconds) {
  // Rounds to the nearest frame: a product just under 2 would otherwise be cut to 1.
  const long long frames = static_cast<long long>(seconds * 60.0 + 0.5);
  for (long long i = 0; i < frames; ++i) game_->Frame(1.f / 60.f);
}

void GameRun::Tap(engine::Vec2 screen) {
  game_->scene().input.Queue({engine::InputEvent::Kind::TouchDown, screen});
  game_->scene().input.Queue({engine::InputEvent::Kind::TouchUp, screen});
  Advance(2.0 / 60.0);
}
