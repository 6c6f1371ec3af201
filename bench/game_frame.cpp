// Frames of the whole game, headless (simulation, UI and the draw list; the null renderer draws
// nothing, so no rasteriser): the merge board with nothing happening, and a merge battle with its
// HUD at N soldiers a side already at grips (nobody dies). A frame is 1/60 s, as on a phone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "game/battle/Characater.h"
#include "game/merge/ItemMerge.h"
#include "game/merge/MergeManager.h"
#include "game/shell/Game.h"
#include "game/shell/GameManager.h"

namespace {

class GameWorld {
public:
  GameWorld() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lashkar-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    dir_ = tmpl;
    GameOptions o;
    o.dataDir = dir_;
    o.args = {"--set", "tutorial.skip=true", "--set", "server.online=false"};
    game_ = std::make_unique<Game>(o);
    if (!game_->Boot()) game_.reset();
    // The first frames show the board and let its openings settle.
    if (game_) Frames(180);
  }
  ~GameWorld() {
    if (game_) {
      GameManager::playing = false;
      game_->Quit();
      game_.reset();
    }
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  Game* game() { return game_.get(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) game_->Frame(1.f / 60.f);
  }

private:
  std::filesystem::path dir_;
  std::unique_ptr<Game> game_;
};

void BM_IdleBoardFrame(benchmark::State& state) {
  GameWorld w;
  if (!w.game()) {
    state.SkipWithError("the game did not boot");
    return;
  }
  for (auto _ : state) w.game()->Frame(1.f / 60.f);
}
BENCHMARK(BM_IdleBoardFrame)->Unit(benchmark::kMicrosecond);

void BM_BattleFrameWithHud(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  GameWorld w;
  MergeManager* m = MergeManager::Instance.get();
  if (!w.game() || !m) {
    state.SkipWithError("the game did not boot");
    return;
  }
  const char* kinds[] = {"Melee_3", "Range_3", "Heavy_3", "Melee_5"};
  std::mt19937 rnd(7);
  std::uniform_real_distribution<float> y(-3.f, 3.f), x(0.6f, 3.6f);
  m->Clear();
  for (int i = 0; i < n; ++i) {
    m->poolItemFriend.EmptyObject()->Born({-x(rnd), y(rnd)}, m->FindChar(kinds[i % 4]), false);
    m->MakeEnemy({{x(rnd), y(rnd)}, m->FindChar(kinds[(i + 1) % 4])});
  }
  for (auto* side : {&m->friend_, &m->enemy})
    for (auto* c : side->characaters) {
      c->hp = BigDouble(1, 30);
      c->ResetHp();
    }
  m->matchFinding = true;
  m->StartWar();
  m->friendBase->hp = m->enemyBase->hp = BigDouble(1, 30);
  m->friendBase->ResetHp();
  m->enemyBase->ResetHp();
  // Let the two armies meet before measuring.
  w.Frames(180);
  for (auto _ : state) w.game()->Frame(1.f / 60.f);
  state.counters["units"] = static_cast<double>(m->friend_.count + m->enemy.count);
}
BENCHMARK(BM_BattleFrameWithHud)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
