/*
 * Builds an aircraft's exhaust from a small table: an orange outer flame, a blue inner flame and
 * grey smoke. Build scales particle sizes by width and speeds by length, looks up each system
 * among the children by name or makes it, and has Configure write its settings. Running it again
 * therefore updates the same children instead of adding more. The name is the only link, so a
 * renamed child would be joined by a new one.
 */
#include "game/battle/JetExhaustEffect.h"

#include <cmath>

namespace {

struct FlameDef {
  const char* name;
  engine::Color color;
  engine::RandomRange startSize;
  float rate;
  engine::RandomRange lifetime;
  engine::RandomRange speed;
  int maxParticles;
  float coneAngle;
  float coneRadius;
  engine::Curve sizeOverLife;
};

// Fades in to the colour's own alpha at 12% of the life, then out; the colour itself holds.
engine::Gradient FadeOf(engine::Color c) {
  return engine::Gradient({{0, {c.r, c.g, c.b}}, {1, {c.r, c.g, c.b}}}, {{0, 0}, {0.12f, c.a}, {1, 0}});
}

void Configure(engine::ParticleSystem& ps, const FlameDef& s, float axisDegrees, const EffectMaterial* material) {
  ps.looping = true;
  ps.playOnAwake = true;
  ps.simulationSpace = engine::SimulationSpace::World;
  ps.startLifetime = s.lifetime;
  ps.startSpeed = s.speed;
  ps.startSize = s.startSize;
  ps.startRotation = 0;
  ps.startColor = engine::RandomColor(engine::Color::White());  // the gradient carries the colour
  ps.maxParticles = s.maxParticles;
  ps.gravityModifier = 0;
  ps.emission.rateOverTime = s.rate;
  ps.emission.bursts.clear();
  ps.shape.type = engine::EmitterShape::Cone;
  ps.shape.angle = s.coneAngle;
  ps.shape.radius = s.coneRadius;
  ps.shape.rotation = axisDegrees;
  ps.colorOverLifetime.enabled = true;
  ps.colorOverLifetime.color = FadeOf(s.color);
  ps.sizeOverLifetime.enabled = true;
  ps.sizeOverLifetime.size = s.sizeOverLife;
  ps.sortingOrder = -1;
  ps.sprite = material ? material->sprite : engine::render::Sprite{};
}

}  // namespace

std::shared_ptr<const EffectMaterial> JetExhaustEffect::particleMaterial() {
  // The default sprite when the atlas has it, otherwise plain alpha-blended squares.
  static CachedEffectMaterial cache(kMaterialName, {"fx/smoke_puff", "ui/circle"});
  return cache.Get();
}

// Looks at direct children only, and passes over one that has the name but no particle system.
engine::ParticleSystem* JetExhaustEffect::System(const char* name) const {
  for (auto* child : transform().children())
    if (child->gameObject().name == name)
      if (auto* ps = child->gameObject().GetComponent<engine::ParticleSystem>()) return ps;
  return nullptr;
}

void JetExhaustEffect::Build() {
  const engine::Curve flameSize({{0, 0.45f}, {0.2f, 1}, {1, 0}});
  // With the default width 0.22 and length 1.4, outer flame particles start 0.121 to 0.22 in size,
  // move at 1.05 to 1.4 and live 0.143 to 0.22 s. At 34 a second about 7 are alive at once, well
  // below the limit of 80.
  const FlameDef defs[] = {
      {kOuterFlame, {1, 0.32f, 0.03f, 0.8f}, {0.55f * width, width}, 34, {0.65f * 0.22f, 0.22f},
       {0.75f * length, length}, 80, 5, 0.15f * width, flameSize},
      {kInnerFlame, {0.25f, 0.8f, 1, 0.95f}, {0.55f * 0.48f * width, 0.48f * width}, 42, {0.65f * 0.13f, 0.13f},
       {0.75f * 0.72f * length, 0.72f * length}, 80, 5, 0.15f * width, flameSize},
      {kExhaustSmoke, {0.45f, 0.5f, 0.55f, 0.22f}, {0.7f * width, 1.25f * width}, 12, {0.35f, 0.65f},
       {0.35f * length, 0.65f * length}, 40, 10, 0.25f * width, engine::Curve({{0, 0.5f}, {1, 1.8f}})},
  };
  // A zero vector has no direction, and atan2 would turn it into 0 degrees, to the right. Below a
  // length of about 0.000001 the exhaust points left instead.
  const engine::Vec2 dir = exhaustDirection.SqrLength() > 1e-12f ? exhaustDirection : engine::Vec2{-1, 0};
  const float axis = std::atan2(dir.y, dir.x) * engine::kRad2Deg;
  const auto material = particleMaterial();
  for (const FlameDef& s : defs) {
    engine::ParticleSystem* ps = System(s.name);
    if (!ps) {
      auto* obj = scene().CreateObject(s.name, &transform());
      obj->SetActive(false);  // configured before its first enable, so it starts playing as built
      ps = obj->AddComponent<engine::ParticleSystem>();
      Configure(*ps, s, axis, material.get());
      obj->SetActive(true);
    } else {
      Configure(*ps, s, axis, material.get());
    }
  }
}
