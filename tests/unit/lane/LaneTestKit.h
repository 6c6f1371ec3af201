#pragma once
// The real game, headless, on the real content, driven into the lane campaign: taps on the lane's
// buttons (as a player's finger, on their rectangles), the battle's parts, the wallet, and a bot
// that buys the cheapest soldier. Used by the lane unit tests and the lane scenarios.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "engine/core/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/LevelManager.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/NameCurrency.h"
#include "game/online/Data.h"
#include "game/progress/TimeLineManager.h"
#include "game/progress/Upgrade.h"
#include "game/shell/Game.h"
#include "game/shell/GameManager.h"
#include "game/battle/GameOver.h"
#include "game/shell/HudController.h"
#include "game/shell/LaneBot.h"
#include "game/shell/LaneMenuPanel.h"
#include "game/shell/MainMenu.h"
#include "game/battle/Win.h"

void FinishTutorial();

namespace lane_test {

using SpecialData::NameCurrency;
inline int Coin() { return static_cast<int>(NameCurrency::Coin); }

class LaneRun {
public:
  // A returning player (the tutorial over) unless freshPlayer.
  explicit LaneRun(std::vector<std::string> args = {}, std::filesystem::path dataDir = {}, bool freshPlayer = false)
      : args_(std::move(args)), dataDir_(dataDir.empty() ? dir_.path() : std::move(dataDir)), fresh_(freshPlayer) {
    Restart();
  }
  ~LaneRun() {
    if (game_) game_->Quit();
  }

  // A real quit (the quit broadcast and its saves), then a new game on the same data directory.
  void Restart() {
    if (game_) {
      game_->Quit();
      game_.reset();
    }
    GameOptions o;
    o.dataDir = dataDir_;
    o.args = {"--set", "server.online=false"};  // no game server this test did not start
    o.args.insert(o.args.end(), args_.begin(), args_.end());
    o.contentDir = LASHKAR_SOURCE_DIR "/content";
    o.assetDir = LASHKAR_BINARY_DIR;
    game_ = std::make_unique<Game>(o);
    ASSERT_TRUE(game_->Boot());
    if (!fresh_) FinishTutorial();
    Advance(0.1);  // the first frames: the game lands on the arena
  }

  void Advance(double seconds) {
    const long long frames = static_cast<long long>(seconds * 60.0 + 0.5);
    for (long long i = 0; i < frames; ++i) game_->Frame(1.f / 60.f);
  }
  void Tap(engine::Vec2 screen) {
    game_->scene().input.Queue({engine::InputEvent::Kind::TouchDown, screen});
    game_->scene().input.Queue({engine::InputEvent::Kind::TouchUp, screen});
    Advance(2.0 / 60.0);
  }
  void Tap(const engine::Component* widget) {
    ASSERT_NE(widget, nullptr);
    auto* rt = widget->GetComponent<engine::ui::RectTransform>();
    ASSERT_NE(rt, nullptr);
    Tap(rt->GetScreenRect().Center());
  }

  Game& game() { return *game_; }
  engine::Scene& scene() { return game_->scene(); }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  LevelManager& level() { return *GameManager::level; }
  FriendManager& friends() { return *level().friend_; }
  EnemyManager& enemies() { return *level().enemy; }
  TimeLineManager& timeLine() { return *GameManager::timeLine; }
  TimeLine& era() { return timeLine().now(); }
  HudController& hud() { return *scene().FindObjectOfType<HudController>(true); }
  MainMenu& menu() { return *GameManager::mainMenu; }
  LaneMenuPanel& panel() { return *scene().FindObjectOfType<LaneMenuPanel>(true); }
  Upgrade& upgrade() { return *GameManager::upgrade; }
  Win& win() { return *scene().FindObjectOfType<Win>(true); }
  GameOver& gameOver() { return *scene().FindObjectOfType<GameOver>(true); }

  BigDouble Wallet() { return CurrencyManager::Instance()->CountCurrency(Coin()); }
  // Exactly this many coins, saved and announced as any change is.
  void SetWallet(double amount) {
    auto* c = CurrencyManager::Instance()->GetCurrency(Coin());
    c->nowCount = BigDouble(amount);
    c->SetAllCount();
  }

  // The way a player gets there: the button on the arena's board, then the menu's start button.
  void OpenLaneMenu() {
    Tap(panel().campaign_btn);
    ASSERT_EQ(GameManager::state, GameManagerState::MainMenu);
  }
  void StartBattle() {
    if (GameManager::state != GameManagerState::MainMenu) OpenLaneMenu();
    Tap(menu().start_btn);
    ASSERT_EQ(GameManager::state, GameManagerState::GamePlay);
    ASSERT_TRUE(GameManager::playing);
  }
  // A HUD soldier button, by the record index it carries.
  CardSelectShower* Button(int index) {
    for (auto* b : hud().showers)
      if (b->index == index && b->GetState()) return b;
    return nullptr;
  }
  // Plays with the bot until the result screen shows (at most `limit` seconds); true when it did.
  bool PlayToTheResult(double limit = 300) {
    for (int i = 0; i < limit * 60; ++i) {
      if (GameManager::playing && !level().paused()) LaneBot::BuyCheapest(friends());
      game_->Frame(1.f / 60.f);
      if (ResultShown()) return true;
    }
    return false;
  }
  bool ResultShown() { return win().root->activeSelf() || gameOver().root->activeSelf(); }
  ResultScreen& Result() { return win().root->activeSelf() ? static_cast<ResultScreen&>(win()) : gameOver(); }

private:
  TempDir dir_;
  std::vector<std::string> args_;
  std::filesystem::path dataDir_;
  bool fresh_ = false;
  std::unique_ptr<Game> game_;
};

// What the player-data list holds under a key, as a player's next game would read it.
inline std::string SavedParam(const std::string& key) {
  auto* d = Data::instance();
  if (!d || d->Find(key) < 0) return "<none>";
  return d->Params[static_cast<size_t>(d->index)].value;
}

}  // namespace lane_test
