/*
 * Builds the smoke particle system from the component's fields when it wakes, and restarts it each
 * time the object is enabled. Configuring reuses a system that is already there, so it can be run
 * again after a field changes.
 */
#include "game/battle/BulletSmokeTrail.h"

#include <algorithm>

void BulletSmokeTrail::Configure() {
  if (!particles) particles = GetComponent<engine::ParticleSystem>();
  if (!particles) particles = gameObject().AddComponent<engine::ParticleSystem>();
  auto& ps = *particles;
  ps.looping = true;
  ps.playOnAwake = true;
  // World space leaves emitted smoke where it was born instead of carrying it along with the
  // shell.
  ps.simulationSpace = engine::SimulationSpace::World;
  // Ordering the two ends keeps the range valid even if the field holds them swapped.
  ps.startLifetime = {std::min(lifetime.x, lifetime.y), std::max(lifetime.x, lifetime.y)};
  ps.startSpeed = {0.02f, 0.08f};
  ps.startSize = {std::min(size.x, size.y), std::max(size.x, size.y)};
  ps.startRotation = {0, 360};  // degrees: a full turn
  ps.startColor = {{0.55f, 0.55f, 0.55f, 0.32f}, {0.85f, 0.85f, 0.85f, 0.52f}};
  // At the default 22 per second and at most 0.38 seconds of life, only about 8 particles live at
  // once, well under this cap.
  ps.maxParticles = 32;
  ps.gravityModifier = 0;
  ps.emission.rateOverTime = std::max(0.f, emissionRate);
  ps.emission.bursts.clear();
  ps.shape.type = engine::EmitterShape::Circle;
  ps.shape.radius = 0.025f;
  ps.shape.arc = 360;
  ps.shape.rotation = 0;
  ps.colorOverLifetime.enabled = true;
  ps.colorOverLifetime.color = engine::Gradient({{0, engine::Color::White()}, {1, {0.65f, 0.65f, 0.65f}}},
                                                {{0, 0}, {0.12f, 0.75f}, {1, 0}});
  ps.sizeOverLifetime.enabled = true;
  ps.sizeOverLifetime.size = engine::Curve::Linear(0.65f, 1.35f);
  ps.sortingOrder = -1;
  if (smokeMaterial) ps.sprite = smokeMaterial->sprite;
}

void BulletSmokeTrail::OnEnable() {
  if (!particles) return;
  // A shell reused from its pool must not drag the smoke of its last flight along.
  particles->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);
  particles->Play(true);
}
