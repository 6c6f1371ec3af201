#pragma once
// The flame and smoke behind an aircraft, built in code when the aircraft is made: two flame
// systems and one smoke system as child objects, looping in world space, so the exhaust trails
// behind the aircraft as it flies.
#include <memory>
#include <string>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Object.h"
#include "game/battle/EffectMaterial.h"

class JetExhaustEffect : public engine::Cloneable<JetExhaustEffect> {
public:
  static constexpr const char* kOuterFlame = "Outer Flame";
  static constexpr const char* kInnerFlame = "Inner Flame";
  static constexpr const char* kExhaustSmoke = "Exhaust Smoke";
  static constexpr const char* kMaterialName = "Jet Exhaust Particle Material (Runtime)";

  engine::Vec2 exhaustDirection{-1, 0};  // in the aircraft's own space; a mirrored aircraft mirrors it
  float length = 1.4f;
  float width = 0.22f;

  // The one material all exhausts share, made on first need.
  static std::shared_ptr<const EffectMaterial> particleMaterial();

  engine::ParticleSystem* outerFlame() const { return System(kOuterFlame); }
  engine::ParticleSystem* innerFlame() const { return System(kInnerFlame); }
  engine::ParticleSystem* exhaustSmoke() const { return System(kExhaustSmoke); }

  // Makes the three systems (or takes them when a copied aircraft already has them) and sets
  // them up from the fields. Runs at creation; call again after changing the fields.
  void Build();

protected:
  void Awake() override { Build(); }

private:
  engine::ParticleSystem* System(const char* name) const;
};
