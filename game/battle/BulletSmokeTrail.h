#pragma once
// The thin smoke a shell leaves behind: a looping world-space particle system set up in code.
// Shells come from pools, so each time one leaves its pool the old smoke is cleared and the
// trail starts again.
#include <memory>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Object.h"
#include "game/battle/EffectMaterial.h"

class BulletSmokeTrail : public engine::Cloneable<BulletSmokeTrail> {
public:
  std::shared_ptr<const EffectMaterial> smokeMaterial;  // may be absent: plain squares
  float emissionRate = 22;                              // particles per second
  engine::Vec2 lifetime{0.18f, 0.38f};                  // seconds, min and max
  engine::Vec2 size{0.1f, 0.19f};                       // world units, min and max
  engine::ParticleSystem* particles = nullptr;

  // Takes the object's particle system (adding one if missing) and sets it up from the fields.
  void Configure();

  void RemapReferences(const engine::CloneMap& map) override { particles = map.Remap(particles); }

protected:
  void Awake() override { Configure(); }
  void OnEnable() override;
};
