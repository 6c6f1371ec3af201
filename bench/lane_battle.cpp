// One fixed step of a lane battle: the lane's real world (its content, unit templates, pools,
// both sides and the flow with its 0.5 s tick) in a scene of its own, without screens or drawing,
// 30 soldiers a side (the pools' size) of the first stage's three kinds marching, meeting and
// fighting. Nobody dies, so the cost stays that of a full lane. One iteration is one 0.02 s frame:
// one fixed step with the frame's updates.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/battle/Characater.h"
#include "game/battle/Gun.h"
#include "game/battle/LevelManager.h"
#include "game/progress/LaneContent.h"
#include "game/progress/TimeLineManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/LaneBuild.h"

namespace {

const std::string kContent = LASHKAR_SOURCE_DIR "/content";

class LaneField {
public:
  explicit LaneField(int perSide) {
    engine::PhysicsSettings::LoadAndApply(kContent + "/physics.json");
    scene_ = std::make_unique<engine::Scene>(5);
    engine::Scene::SetCurrent(scene_.get());
    engine::PhysicsWorld::Of(*scene_);
    static const LaneContent content = LaneContent::Load(kContent);
    LaneParts parts = BuildLaneWorld(*scene_, content, kContent);
    parts.timeLine->Init();
    parts.level->Init();
    scene_->Frame(1.f / 60.f);
    parts.level->StartGame();
    FriendManager& f = *parts.friend_;
    EnemyManager& e = *parts.enemy;
    // Pools for all three kinds; the field below is the whole battle (no wave comes).
    e.data.waves = {{0, 1, 0}, {0, 1, 1}, {0, 1, 2}};
    e.InitData();
    e.End();
    for (int i = 0; i < perSide; ++i) {
      const int kind = i % 3;
      f.stage.soldiers[static_cast<size_t>(kind)].unlock = true;
      f.AddPower(100);
      f.Select(kind);
      Characater* u = e.FindEnemy(e.data.soldiers[static_cast<size_t>(kind)].unit);
      if (!u) continue;
      const engine::Vec2 at = e.transform().position().xy() + engine::Vec2(-0.8f, -2.0f + 0.13f * static_cast<float>(i));
      u->hp = 1e12;
      u->Born(true, nullptr, at, {f.transform().position().x, at.y, 0}, nullptr);
      u->ResetHp();
      u->StartGame();
    }
    for (Characater* u : f.alives) {
      u->hp = 1e12;
      u->ResetHp();
    }
    f.hp = e.hp = 1e12;
    f.ResetHp();
    e.ResetHp();
    ok_ = f.count == perSide && e.count == perSide && GameManager::playing;
  }
  ~LaneField() {
    GameManager::playing = false;
    IBattleField::SetCurrent(nullptr);
    scene_.reset();
    engine::Scene::SetCurrent(nullptr);
  }
  bool ok() const { return ok_; }
  void Step() { scene_->Frame(0.02f); }

private:
  std::unique_ptr<engine::Scene> scene_;
  bool ok_ = false;
};

void BM_LaneBattleStep(benchmark::State& state) {
  engine::log::SetEnabled(false);
  const int n = static_cast<int>(state.range(0));
  auto field = std::make_unique<LaneField>(n);
  if (!field->ok()) {
    state.SkipWithError("the lane battle did not fill");
    return;
  }
  int steps = 0;
  for (auto _ : state) {
    // A fresh field now and then, so the figure is the march, the meeting and the melee alike.
    if (++steps > 1500) {
      state.PauseTiming();
      field.reset();
      field = std::make_unique<LaneField>(n);
      steps = 0;
      state.ResumeTiming();
    }
    field->Step();
  }
  state.counters["units"] = 2.0 * n;
  // Game seconds per second of work: 0.02 s a step.
  state.counters["realtime_x"] = benchmark::Counter(0.02 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  field.reset();
  engine::log::SetEnabled(true);
}
BENCHMARK(BM_LaneBattleStep)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
