// Cost of one fixed step of a battle-sized crowd: N trigger circles (soldiers about one unit tall)
// walking at 2 units/s towards the other side of a 30 x 12 field, bouncing at its ends, half of
// them on each side's melee layer. One benchmark iteration is one Scene::Frame(0.02) = one fixed
// step (every FixedUpdate, transform sync, Box2D step, copy back, trigger callbacks).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

using namespace engine;

constexpr float kHalfWidth = 15, kHalfHeight = 6;

struct Walker : Component {
  float speed = 2;
  long long* contacts = nullptr;
  void FixedUpdate() override {
    auto* rb = GetComponent<Rigidbody2D>();
    const float x = transform().position().x;
    if (x > kHalfWidth) transform().localScale.x = -1;
    if (x < -kHalfWidth) transform().localScale.x = 1;
    rb->SetVelocity({transform().localScale.x > 0 ? speed : -speed, 0});
  }
  void OnTriggerEnter2D(Collider2D&) override { ++*contacts; }
  void OnTriggerStay2D(Collider2D&) override { ++*contacts; }
};

struct Battle {
  explicit Battle(int count) : scene(7) {
    PhysicsSettings::LoadAndApply(std::string(LASHKAR_SOURCE_DIR) + "/content/physics.json");
    Scene::SetCurrent(&scene);
    const int friendLayer = LayerMask::NameToLayer("FriendMellie");
    const int enemyLayer = LayerMask::NameToLayer("EnemyMellie");
    for (int i = 0; i < count; ++i) {
      const bool enemy = i % 2 == 1;
      GameObject* o = scene.CreateObject(enemy ? "Enemy" : "Friend");
      o->tag = o->name;
      o->layer = enemy ? enemyLayer : friendLayer;
      o->transform.localPosition = {scene.random.Range(-kHalfWidth, kHalfWidth), scene.random.Range(-kHalfHeight, kHalfHeight), 0};
      o->transform.localScale.x = enemy ? -1.f : 1.f;
      auto* rb = o->AddComponent<Rigidbody2D>();
      rb->SetFixedRotation(true);
      auto* c = o->AddComponent<CircleCollider2D>();
      c->radius = 0.4f;
      c->isTrigger = true;
      o->AddComponent<Walker>()->contacts = &contacts;
    }
    for (int i = 0; i < 10; ++i) scene.Frame(0.02f);  // settle into a running crowd
    contacts = 0;
  }
  Scene scene;
  long long contacts = 0;
};

void BM_FixedStep(benchmark::State& state) {
  Battle battle(static_cast<int>(state.range(0)));
  for (auto _ : state) battle.scene.Frame(0.02f);
  state.counters["callbacks/step"] = benchmark::Counter(static_cast<double>(battle.contacts), benchmark::Counter::kAvgIterations);
  state.counters["pairs"] = static_cast<double>(PhysicsWorld::Of(battle.scene).contactCount());
}
BENCHMARK(BM_FixedStep)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

// The blocking-ally probe every ground unit casts each step: 0.25 units ahead, own layer, triggers on.
void BM_ProbeRaycasts(benchmark::State& state) {
  Battle battle(static_cast<int>(state.range(0)));
  std::vector<GameObject*> units;
  for (auto* w : battle.scene.FindObjectsOfType<Walker>()) units.push_back(&w->gameObject());
  long long hits = 0;
  for (auto _ : state) {
    for (GameObject* u : units) {
      const Vec2 p = u->transform.position().xy();
      const float ahead = u->transform.localScale.x > 0 ? 0.75f : -0.75f;
      const RaycastHit2D hit = Physics2D::Raycast({p.x + ahead, p.y + 0.25f}, {ahead, 0}, 0.25f, 1 << u->layer,
                                                  QueryTriggerInteraction::Collide);
      hits += hit ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["rays"] = benchmark::Counter(static_cast<double>(units.size()));
}
BENCHMARK(BM_ProbeRaycasts)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
