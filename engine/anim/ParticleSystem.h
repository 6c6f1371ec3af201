#pragma once
// CPU particle systems for the battle effects: hits, deaths, merges, jet exhaust, smoke trails.
//
// A system emits over its `duration` (repeating when `looping`): `emission.rateOverTime` particles
// per second, spread over the frame, plus the bursts at their times. Each particle gets random
// start values from the ranges, moves with its velocity, gravity and damping, and dies at the end
// of its lifetime; colour and size over its life scale the start values. Simulation runs in
// Update on the scaled frame time. Randomness comes from the system's own generator, seeded
// from the scene's seeded Random when the system wakes (or from `randomSeed`), so a headless run
// gives the same particles every time.
//
// Space: the shape is placed by the emitter's transform (position, rotation and scale; a negative
// x scale mirrors it). In `World` space particles stay where they were emitted when the emitter
// moves, and a moving emitter lays its particles along the path it took during the frame; in
// `Local` space they move, turn and scale with the emitter. Particle sizes are world units and
// are not scaled by the transform.
//
// Storage is a pool of `maxParticles` reserved once: no allocation per particle or per frame.
//
// Drawing: Draw appends one DrawCommand per live particle (world space, tinted, the system's
// sorting layer and order). ParticleSystems::Producer() is the render system's producer that
// draws every enabled system of the scene; an enabled system adds it to the current
// RenderSystem by itself.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/Curve.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSystem.h"

namespace engine {

// A value picked uniformly between min and max (equal: a constant).
struct RandomRange {
  float min = 0, max = 0;
  constexpr RandomRange() = default;
  constexpr RandomRange(float constant) : min(constant), max(constant) {}
  constexpr RandomRange(float lo, float hi) : min(lo), max(hi) {}
  float Pick(Random& r) const { return min == max ? min : r.Range(min, max); }
};

// A colour picked between two colours (one random blend of all four channels).
struct RandomColor {
  Color min = Color::White(), max = Color::White();
  constexpr RandomColor() = default;
  constexpr RandomColor(Color constant) : min(constant), max(constant) {}
  constexpr RandomColor(Color lo, Color hi) : min(lo), max(hi) {}
  Color Pick(Random& r) const { return min == max ? min : Color::Lerp(min, max, r.Value()); }
};

enum class SimulationSpace { Local, World };
enum class EmitterShape { Point, Cone, Circle };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

struct ParticleBurst {
  float time = 0;  // seconds into each cycle of the duration
  int count = 0;
};

// Shapes emit around an axis that points along the emitter's +x turned by `rotation`.
//  Point:  from the emitter's position, along the axis.
//  Cone:   from a segment of half-width `radius` across the axis; a particle leaving at a fraction
//          f (-1..1) of the half-width heads f × `angle` degrees off the axis, so the spread opens outwards.
//  Circle: from inside a disc of `radius`, within `arc` degrees counter-clockwise from the axis,
//          heading straight out from the centre (radius 0: a point that sprays in every direction of the arc).
struct ParticleShape {
  EmitterShape type = EmitterShape::Cone;
  float angle = 25;
  float radius = 1;
  float arc = 360;
  float rotation = 0;
};

struct Particle {
  Vec2 position;  // in the simulation space
  Vec2 velocity;  // units per second, in the simulation space
  float rotation = 0;  // degrees
  Vec2 spin{1, 0};     // cos and sin of rotation, worked out once at birth for drawing
  float startSize = 1;
  Color startColor;
  float lifetime = 1;
  float age = 0;
};

class ParticleSystem : public Cloneable<ParticleSystem> {
public:
  ParticleSystem() = default;
  // A copy takes the configuration only: it starts with no particles and its own random stream.
  ParticleSystem(const ParticleSystem& other);
  ~ParticleSystem() override;
  // Takes every configuration field of `other` (not its particles or playback).
  void CopySettingsFrom(const ParticleSystem& other);

  // ---- configuration ----
  float duration = 5;
  bool looping = true;
  bool playOnAwake = true;  // play from the start (and clear) each time the system is enabled
  RandomRange startLifetime{5};
  RandomRange startSpeed{5};
  RandomRange startSize{1};
  RandomRange startRotation{0};  // degrees
  RandomColor startColor;
  float gravityModifier = 0;  // × 9.81 units/s² downwards in the world
  SimulationSpace simulationSpace = SimulationSpace::Local;
  int maxParticles = 1000;

  struct Emission {
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
  } emission;

  ParticleShape shape;

  struct ColorOverLifetime {
    bool enabled = false;
    Gradient color;  // multiplies the start colour, over the life 0..1
  } colorOverLifetime;

  struct SizeOverLifetime {
    bool enabled = false;
    Curve size;  // multiplies the start size, over the life 0..1
  } sizeOverLifetime;

  float velocityDamping = 0;  // speed decays as e^(-damping × t): 0 keeps it, 3 loses 95% per second

  render::Sprite sprite;  // no texture: plain tinted squares
  // Takes a sprite of the shared atlas by name; a missing one logs an error (plain squares then).
  void SetSprite(const std::string& atlasName);
  int sortingLayer = 0;
  int sortingOrder = 0;

  std::uint64_t randomSeed = 0;  // 0: drawn from the scene's Random when the system wakes

  // ---- control ----
  // Starts the system from the beginning of its duration unless it already plays.
  void Play(bool withChildren = true);
  // Ends emission; the particles alive live out their lifetimes unless cleared.
  void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  void Clear(bool withChildren = true);
  // Emits count particles at once, playing or not (up to maxParticles).
  void Emit(int count);

  // Playing from Play until Stop, or until a system that does not loop has finished its
  // duration and its last particle has died.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && (looping || time_ < duration); }
  bool IsAlive() const { return isEmitting() || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return static_cast<float>(time_); }  // seconds into the current cycle

  const std::vector<Particle>& particles() const { return particles_; }
  Vec2 WorldPosition(const Particle& p) const;

  // What Update does with the frame time.
  void Simulate(float dt);
  void Draw(render::DrawList& out) const;

protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

private:
  template <class F>
  void ForSelfAndChildren(bool withChildren, F&& f);
  void Restart();
  void Prepare();  // seeds the generator and reserves the pool on first need
  Vec2 GravityStep(float dt) const;
  void StepParticles(float dt);
  void RunEmission(float dt);
  // Emits one particle at `offset` seconds into a frame of `dt`: it lives the rest of the frame.
  void EmitOne(float offset, float dt);
  Vec2 EmitterWorldPosition() const;

  std::vector<Particle> particles_;
  Random rng_;
  std::uint64_t autoSeed_ = 1;
  bool seeded_ = false;
  bool playing_ = false;
  double time_ = 0;
  double emitCarry_ = 0;   // fraction of a particle owed by the rate
  bool snapEmitter_ = true;
  Vec2 lastEmitterPos_;
  Vec2 frameEmitterFrom_, frameEmitterTo_;
};

// Every enabled particle system, for the renderer.
class ParticleSystems {
public:
  // Appends the particles of every enabled system of `scene`, in the order they were enabled.
  static void Draw(const Scene& scene, render::DrawList& out);
  static const std::vector<ParticleSystem*>& Enabled();
  // The render system's producer of the above. Enabling a particle system adds it to
  // RenderSystem::Current(); a render system made after the systems were enabled wants
  //   renderSystem.AddProducer(&engine::ParticleSystems::Producer());
  static render::IDrawProducer& Producer();

private:
  friend class ParticleSystem;
  static void Add(ParticleSystem* ps);
  static void Remove(ParticleSystem* ps);
};

}  // namespace engine
