// Battle effects load: 20 particle systems of 100 live particles each, simulated and drawn once
// per frame. Reported per frame in microseconds.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Scene.h"

namespace {

using namespace engine;

constexpr int kSystems = 20;
constexpr int kParticles = 100;
constexpr float kFrame = 1.f / 60;

void Configure(ParticleSystem& ps, int i) {
  ps.maxParticles = kParticles;
  ps.startLifetime = {0.9f, 1.1f};
  ps.emission.rateOverTime = 150;  // more than the cap allows: the pool stays full
  ps.startSpeed = {0.5f, 1.5f};
  ps.startSize = {0.1f, 0.2f};
  ps.startRotation = {0, 360};
  ps.startColor = {Color(0.55f, 0.55f, 0.55f, 0.32f), Color(0.85f, 0.85f, 0.85f, 0.52f)};
  ps.velocityDamping = 0.5f;
  ps.gravityModifier = 0.1f;
  ps.colorOverLifetime.enabled = true;
  ps.colorOverLifetime.color = Gradient({{0, Color::White()}, {1, Color(0.65f, 0.65f, 0.65f)}}, {{0, 0}, {0.12f, 0.75f}, {1, 0}});
  ps.sizeOverLifetime.enabled = true;
  ps.sizeOverLifetime.size = Curve({{0, 0.45f}, {0.2f, 1}, {1, 0}});
  ps.sprite.texture = 1;
  ps.sprite.region = {0, 0, 32, 32};
  if (i % 2 == 0) {
    ps.simulationSpace = SimulationSpace::World;
    ps.shape = {EmitterShape::Cone, 5, 0.05f, 360, 180};
  } else {
    ps.shape = {EmitterShape::Circle, 0, 0.25f, 360, 0};
  }
}

void BM_ParticlesUpdateAndDraw(benchmark::State& state) {
  Scene scene{17};
  GameObject* emitters[kSystems];
  for (int i = 0; i < kSystems; ++i) {
    emitters[i] = scene.CreateObject("fx" + std::to_string(i));
    emitters[i]->SetActive(false);
    Configure(*emitters[i]->AddComponent<ParticleSystem>(), i);
    emitters[i]->transform.localPosition = {static_cast<float>(i % 5) * 2, static_cast<float>(i / 5) * 2, 0};
    emitters[i]->SetActive(true);
  }
  for (int f = 0; f < 120; ++f) scene.Frame(kFrame);  // reach the steady state

  render::DrawList list;
  size_t drawn = 0;
  int frame = 0;
  for (auto _ : state) {
    // Emitters fly like shells, so world-space trails spread along their paths.
    for (int i = 0; i < kSystems; ++i) emitters[i]->transform.localPosition.x += (frame % 120 < 60 ? 0.05f : -0.05f);
    ++frame;
    scene.Frame(kFrame);
    list.Clear();
    ParticleSystems::Draw(scene, list);
    drawn = list.commands().size();
    benchmark::DoNotOptimize(list.commands().data());
  }
  state.counters["particles"] = static_cast<double>(drawn);
}
BENCHMARK(BM_ParticlesUpdateAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
