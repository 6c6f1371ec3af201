// Battle costs: the nearest-target search over one side, and whole fixed steps of a fight.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/physics/Layers.h"
#include "game/battle/LaneBattleField.h"
#include "game/battle/SpawnCharacter.h"
#include "game/battle/UnitDef.h"
#include "game/shell/GameManager.h"

namespace {

void BM_FindNearTarget(benchmark::State& state) {
  engine::Scene scene(1);
  // The current scene is a global pointer to a local object, so it is set back to null before the
  // function returns.
  engine::Scene::SetCurrent(&scene);
  auto* side = scene.CreateObject("side")->AddComponent<SpawnCharacter>();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto* obj = scene.CreateObject("u");
    obj->transform.localPosition = {scene.random.Range(-10.f, 10.f), scene.random.Range(-3.f, 3.f), 0};
    // Put straight into the list, without Born or StartGame: the search gets candidates, but no
    // fight is set up.
    side->alives.push_back(obj->AddComponent<Characater>());
  }
  // Accepts every candidate, so the filter adds next to nothing to the cost of the search.
  const CanTargetFn any = [](Hp*) { return true; };
  for (auto _ : state) benchmark::DoNotOptimize(side->FindNearTarget({0, 0}, 8, RangeY{-2, 2}, true, any));
  // Counts candidates instead of calls, so the rates for 10, 100 and 1000 units can be compared
  // per unit.
  state.SetItemsProcessed(state.iterations() * n);
  engine::Scene::SetCurrent(nullptr);
}
BENCHMARK(BM_FindNearTarget)->Arg(10)->Arg(100)->Arg(1000);

// Two lane armies of the example units, n per side; one iteration = one 0.02 s frame.
void BM_BattleFrame(benchmark::State& state) {
  engine::PhysicsSettings::LoadAndApply(std::string(LASHKAR_SOURCE_DIR) + "/content/physics.json");
  const auto defs = LoadUnitDefs(std::string(LASHKAR_SOURCE_DIR) + "/content/units/example.json");
  const int n = static_cast<int>(state.range(0));
  int frames = 0;
  std::unique_ptr<engine::Scene> scene;
  std::unique_ptr<LaneBattleField> lane;
  auto setUp = [&] {
    // The lane was built on components of the old scene, so it goes before that scene is replaced.
    lane.reset();
    scene = std::make_unique<engine::Scene>(3);
    engine::Scene::SetCurrent(scene.get());
    auto* friends = scene->CreateObject("friends")->AddComponent<SpawnCharacter>();
    auto* enemies = scene->CreateObject("enemies")->AddComponent<SpawnCharacter>();
    lane = std::make_unique<LaneBattleField>(friends, enemies);
    IBattleField::SetCurrent(lane.get());
    std::vector<engine::GameObject*> templates;
    // Built anew each time, since the templates belong to the scene they are made in.
    for (auto& s : defs) templates.push_back(BuildUnitTemplate(*scene, s));
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < n; ++i) {
        auto* u = scene->Instantiate(*templates[static_cast<size_t>(i) % templates.size()])->GetComponent<Characater>();
        u->hp = 1e9;  // nobody dies: the cost stays that of a full field
        // Ranks of five, mirrored about x = 0: unit 7 stands at x = 8 or -8 and y = 1 * 0.8 - 3 =
        // -2.2. Each is born with a goal one unit closer to the other side, so the enemy at 8
        // heads for 7.
        const float x = side ? 6.f + static_cast<float>(i % 5) : -6.f - static_cast<float>(i % 5);
        const float y = static_cast<float>(i / 5) * 0.8f - 3.f;
        u->Born(side == 1, nullptr, {x, y}, {side ? x - 1 : x + 1, y, 0}, nullptr);
        u->StartGame();
      }
    frames = 0;
  };
  GameManager::playing = true;
  setUp();
  for (auto _ : state) {
    // After 500 frames, 10 s of fighting, the armies are set up afresh with the clock paused, so
    // the figure does not drift towards one late phase of the battle.
    if (++frames > 500) {
      state.PauseTiming();
      setUp();
      state.ResumeTiming();
    }
    lane->side(true)->DamageUnit();
    lane->side(false)->DamageUnit();
    lane->side(true)->UpdateState();
    lane->side(false)->UpdateState();
    scene->Frame(0.02f);
  }
  state.counters["units"] = 2.0 * n;
  // Undone in reverse: the global pointer, the lane, then the scene the lane refers to. The
  // playing flag is global as well and would otherwise stay on for the next benchmark.
  IBattleField::SetCurrent(nullptr);
  lane.reset();
  scene.reset();
  engine::Scene::SetCurrent(nullptr);
  GameManager::playing = false;
}
BENCHMARK(BM_BattleFrame)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
