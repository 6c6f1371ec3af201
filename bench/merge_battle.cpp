// One fixed step of a merge battle, headless, with N soldiers a side already at grips. Nobody
// dies (hit points far beyond the damage), so every step searches, moves, fires and hits with
// the full N against N. The scene holds the arena and the physics world only (no renderer, no
// screens), so a frame of 0.02 s is the fixed step: every unit's and gun's step, the battle's
// step, the physics step with its trigger contacts, and the shells' flight.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/base/Services.h"
#include "game/battle/Characater.h"
#include "game/merge/ItemMerge.h"
#include "game/merge/MergeArena.h"
#include "game/merge/MergeManager.h"
#include "game/online/PlayerData.h"
#include "game/online/Data.h"
#include "game/shell/GameManager.h"

namespace {

struct BattleWorld {
  std::unique_ptr<PlayerData> player = PlayerData::InMemory();
  std::unique_ptr<engine::Scene> scene;
  MergeManager* m = nullptr;

  explicit BattleWorld(int n) {
    GameManager::ResetStatics();
    MergeManager::ResetStatics();
    GameServices::Get().player = player.get();
    scene = std::make_unique<engine::Scene>(7);
    engine::Scene::SetCurrent(scene.get());
    engine::PhysicsSettings::LoadAndApply(LASHKAR_SOURCE_DIR "/content/physics.json");
    engine::PhysicsWorld::Of(*scene);
    m = BuildMergeArena(*scene, LASHKAR_SOURCE_DIR "/content");
    m->Init();
    m->Show();
    // A mixed army a side, spread over the two areas.
    const char* kinds[] = {"Melee_3", "Range_3", "Heavy_3", "Melee_5"};
    std::mt19937 rnd(7);
    std::uniform_real_distribution<float> y(-3.f, 3.f), x(0.6f, 4.f);
    for (int i = 0; i < n; ++i) {
      auto* item = m->poolItemFriend.EmptyObject();
      item->Born({-x(rnd), y(rnd)}, m->FindChar(kinds[i % 4]), false);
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
    for (int i = 0; i < 150; ++i) scene->Frame(0.02f);
  }
  ~BattleWorld() {
    GameManager::playing = false;
    scene.reset();
    engine::Scene::SetCurrent(nullptr);
    GameServices::Get().player = nullptr;
    MergeManager::ResetStatics();
  }
};

void BM_MergeBattleStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BattleWorld w(n);
  for (auto _ : state) w.scene->Frame(0.02f);
  state.SetComplexityN(n);
  state.counters["units"] = static_cast<double>(w.m->friend_.count + w.m->enemy.count);
  // How many times faster than the 0.02 s of game time each step stands for.
  state.counters["x_real_time"] =
      benchmark::Counter(0.02 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MergeBattleStep)->Arg(20)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond)->Complexity();

// The searches alone, outside a fixed step (the plain pass over the opposing side that tests and
// board code get): every unit of both sides looks for its target once.
void BM_MergeSearchRound(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BattleWorld w(n);
  for (auto _ : state) {
    w.m->enemy.FindTarget();
    w.m->friend_.FindTarget();
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_MergeSearchRound)->Arg(20)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
