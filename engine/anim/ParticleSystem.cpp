#include "engine/anim/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/render/SpriteAtlas.h"

namespace engine {

namespace {

constexpr float kGravity = 9.81f;
// One frame never runs more cycles of a looping system than this (a tiny duration would spin).
constexpr int kMaxCyclesPerFrame = 1000;

Vec2 Rotate(Vec2 v, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

std::vector<ParticleSystem*>& Registry() {
  static std::vector<ParticleSystem*> list;
  return list;
}

class Producer final : public render::IDrawProducer {
public:
  void Produce(render::DrawList& list, Scene& scene) override { ParticleSystems::Draw(scene, list); }
};

}  // namespace

// ---- registry ----

render::IDrawProducer& ParticleSystems::Producer() {
  static class Producer producer;
  return producer;
}

void ParticleSystems::Add(ParticleSystem* ps) {
  auto& r = Registry();
  if (std::find(r.begin(), r.end(), ps) == r.end()) r.push_back(ps);
}

void ParticleSystems::Remove(ParticleSystem* ps) {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), ps), r.end());
}

const std::vector<ParticleSystem*>& ParticleSystems::Enabled() { return Registry(); }

void ParticleSystems::Draw(const Scene& scene, render::DrawList& out) {
  for (ParticleSystem* ps : Registry())
    if (&ps->scene() == &scene) ps->Draw(out);
}

// ---- lifecycle ----

ParticleSystem::ParticleSystem(const ParticleSystem& o) : Cloneable<ParticleSystem>(o) { CopySettingsFrom(o); }

void ParticleSystem::CopySettingsFrom(const ParticleSystem& o) {
  duration = o.duration;
  looping = o.looping;
  playOnAwake = o.playOnAwake;
  startLifetime = o.startLifetime;
  startSpeed = o.startSpeed;
  startSize = o.startSize;
  startRotation = o.startRotation;
  startColor = o.startColor;
  gravityModifier = o.gravityModifier;
  simulationSpace = o.simulationSpace;
  maxParticles = o.maxParticles;
  emission = o.emission;
  shape = o.shape;
  colorOverLifetime = o.colorOverLifetime;
  sizeOverLifetime = o.sizeOverLifetime;
  velocityDamping = o.velocityDamping;
  sprite = o.sprite;
  sortingLayer = o.sortingLayer;
  sortingOrder = o.sortingOrder;
  randomSeed = o.randomSeed;
}

ParticleSystem::~ParticleSystem() { ParticleSystems::Remove(this); }

void ParticleSystem::Awake() {
  // Drawn whether or not a fixed seed is set later, so the scene's stream does not depend on it.
  autoSeed_ = scene().random.Next();
}

void ParticleSystem::OnEnable() {
  ParticleSystems::Add(this);
  if (auto* rs = render::RenderSystem::Current()) rs->AddProducer(&ParticleSystems::Producer());
  snapEmitter_ = true;
  if (playOnAwake) {
    particles_.clear();
    Restart();
  }
}

void ParticleSystem::OnDisable() { ParticleSystems::Remove(this); }
void ParticleSystem::OnDestroy() { ParticleSystems::Remove(this); }
void ParticleSystem::Update() { Simulate(scene().time.deltaTime); }

void ParticleSystem::Prepare() {
  if (!seeded_) {
    seeded_ = true;
    rng_.Seed(randomSeed != 0 ? randomSeed : autoSeed_);
  }
  const size_t cap = static_cast<size_t>(std::max(maxParticles, 0));
  if (particles_.capacity() < cap) particles_.reserve(cap);
}

void ParticleSystem::SetSprite(const std::string& atlasName) { sprite = render::SpriteAtlas::Shared().Get(atlasName); }

// ---- control ----

template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f) {
  f(*this);
  if (!withChildren) return;
  // Every system below, inactive ones included, in GetComponentsInChildren's order but without
  // its list: a shell's smoke restarts at every shot.
  struct Walk {
    ParticleSystem* self;
    F& f;
    void Visit(GameObject& o) {
      for (auto& c : o.components())
        if (auto* ps = c->destroyed() ? nullptr : dynamic_cast<ParticleSystem*>(c.get()); ps && ps != self) f(*ps);
      for (Transform* t : o.transform.children()) Visit(t->gameObject());
    }
  };
  Walk{this, f}.Visit(gameObject());
}

void ParticleSystem::Restart() {
  playing_ = true;
  time_ = 0;
  emitCarry_ = 0;
  snapEmitter_ = true;
}

void ParticleSystem::Play(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
    if (!ps.playing_) ps.Restart();
  });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
  ForSelfAndChildren(withChildren, [behavior](ParticleSystem& ps) {
    ps.playing_ = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) ps.particles_.clear();
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

void ParticleSystem::Emit(int count) {
  Prepare();
  frameEmitterFrom_ = frameEmitterTo_ = EmitterWorldPosition();
  for (int i = 0; i < count; ++i) EmitOne(0, 0);
}

// ---- simulation ----

Vec2 ParticleSystem::EmitterWorldPosition() const { return transform().position().xy(); }

Vec2 ParticleSystem::WorldPosition(const Particle& p) const {
  return simulationSpace == SimulationSpace::World ? p.position : transform().TransformPoint(p.position);
}

Vec2 ParticleSystem::GravityStep(float dt) const {
  if (gravityModifier == 0) return {};
  const Vec2 g{0, -kGravity * gravityModifier * dt};
  // Gravity pulls down in the world; a local simulation sees it turned against the emitter.
  return simulationSpace == SimulationSpace::World ? g : Rotate(g, -transform().rotation() * kDeg2Rad);
}

void ParticleSystem::Simulate(float dt) {
  if (!(dt > 0)) dt = 0;
  Prepare();
  const Vec2 now = EmitterWorldPosition();
  if (snapEmitter_) {
    lastEmitterPos_ = now;
    snapEmitter_ = false;
  }
  frameEmitterFrom_ = lastEmitterPos_;
  frameEmitterTo_ = now;
  StepParticles(dt);
  if (playing_) RunEmission(dt);
  lastEmitterPos_ = now;
  if (playing_ && !looping && time_ >= duration && particles_.empty()) playing_ = false;
}

void ParticleSystem::StepParticles(float dt) {
  if (particles_.empty() || dt <= 0) return;
  const Vec2 gravity = GravityStep(dt);
  const float damp = velocityDamping > 0 ? std::exp(-velocityDamping * dt) : 1.f;
  // Compacts in place, keeping the order of emission (the draw order).
  size_t keep = 0;
  for (size_t i = 0, n = particles_.size(); i < n; ++i) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity = (p.velocity + gravity) * damp;
    p.position += p.velocity * dt;
    if (keep != i) particles_[keep] = p;
    ++keep;
  }
  particles_.resize(keep);
}

void ParticleSystem::RunEmission(float dt) {
  const double cycle = duration > 0 ? duration : 1e-3;
  double remaining = dt;
  double offset = 0;  // seconds of this frame already covered
  for (int cycles = 0; cycles < kMaxCyclesPerFrame; ++cycles) {
    if (time_ >= cycle) {
      if (!looping) return;
      time_ = 0;
    }
    const double step = std::min(remaining, cycle - time_);
    if (step <= 0) return;
    for (const ParticleBurst& b : emission.bursts)
      if (b.time >= time_ && b.time < time_ + step)
        for (int i = 0; i < b.count; ++i) EmitOne(static_cast<float>(offset + (b.time - time_)), dt);
    if (emission.rateOverTime > 0) {
      const double before = emitCarry_;
      const double after = before + emission.rateOverTime * step;
      const long long n = static_cast<long long>(std::floor(after + 1e-6));
      for (long long i = 1; i <= n; ++i) {
        const double at = std::clamp((static_cast<double>(i) - before) / emission.rateOverTime, 0.0, step);
        EmitOne(static_cast<float>(offset + at), dt);
      }
      emitCarry_ = std::max(0.0, after - static_cast<double>(n));
    }
    time_ += step;
    offset += step;
    remaining -= step;
    // The cycle is over (float frame times add up a hair short): wrap, or end, next time round.
    if (time_ >= cycle - 1e-6) time_ = cycle;
    if (remaining <= 1e-9) {
      if (time_ >= cycle && looping) time_ = 0;
      return;
    }
  }
}

void ParticleSystem::EmitOne(float offset, float dt) {
  // The random values are drawn even for a particle the cap refuses, so a full pool does not
  // shift the particles that come after it.
  Particle p;
  p.lifetime = startLifetime.Pick(rng_);
  const float speed = startSpeed.Pick(rng_);
  p.startSize = startSize.Pick(rng_);
  p.rotation = startRotation.Pick(rng_);
  if (p.rotation != 0) p.spin = {std::cos(p.rotation * kDeg2Rad), std::sin(p.rotation * kDeg2Rad)};
  p.startColor = startColor.Pick(rng_);

  const float axis = shape.rotation * kDeg2Rad;
  Vec2 local, dir{std::cos(axis), std::sin(axis)};
  switch (shape.type) {
    case EmitterShape::Point: break;
    case EmitterShape::Cone: {
      const float u = rng_.Range(-1.f, 1.f);
      local = Vec2{-dir.y, dir.x} * (u * shape.radius);
      dir = Rotate(dir, u * shape.angle * kDeg2Rad);
      break;
    }
    case EmitterShape::Circle: {
      const float theta = axis + rng_.Value() * shape.arc * kDeg2Rad;
      dir = {std::cos(theta), std::sin(theta)};
      local = dir * (shape.radius * std::sqrt(rng_.Value()));  // even over the disc's area
      break;
    }
  }

  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  if (simulationSpace == SimulationSpace::World) {
    const Transform& t = transform();
    const Vec2 origin = t.TransformPoint({0, 0});
    const Vec2 worldDir = (t.TransformPoint(dir) - origin).Normalized();
    // Where the emitter was at this moment of the frame.
    const float f = dt > 0 ? offset / dt : 1.f;
    const Vec2 emitterAt = Vec2::Lerp(frameEmitterFrom_, frameEmitterTo_, f);
    p.position = t.TransformPoint(local) + (emitterAt - frameEmitterTo_);
    p.velocity = worldDir * speed;
  } else {
    p.position = local;
    p.velocity = dir * speed;
  }

  // It was born `rest` seconds before the end of the frame.
  const float rest = std::max(0.f, dt - offset);
  if (rest > 0) {
    p.age = rest;
    if (p.age >= p.lifetime) return;
    const float damp = velocityDamping > 0 ? std::exp(-velocityDamping * rest) : 1.f;
    p.velocity = (p.velocity + GravityStep(rest)) * damp;
    p.position += p.velocity * rest;
  }
  particles_.push_back(p);
}

// ---- drawing ----

void ParticleSystem::Draw(render::DrawList& out) const {
  if (particles_.empty()) return;
  const bool local = simulationSpace == SimulationSpace::Local;
  // The emitter's transform as an affine map, worked out once for all particles.
  Vec2 origin, ex{1, 0}, ey{0, 1};
  Vec2 turn{1, 0};  // cos and sin of the emitter's rotation, added to each particle's own
  if (local) {
    const Transform& t = transform();
    origin = t.TransformPoint({0, 0});
    ex = t.TransformPoint({1, 0}) - origin;
    ey = t.TransformPoint({0, 1}) - origin;
    if (const float r = t.rotation(); r != 0) turn = {std::cos(r * kDeg2Rad), std::sin(r * kDeg2Rad)};
  }
  const float aspect = sprite.valid() && sprite.region.w > 0 ? sprite.region.h / sprite.region.w : 1.f;
  render::DrawCommand c;
  c.texture = sprite.texture;
  c.src = sprite.region;
  c.sortingLayer = sortingLayer;
  c.sortingOrder = sortingOrder;
  for (const Particle& p : particles_) {
    const float life = p.lifetime > 0 ? p.age / p.lifetime : 1.f;
    float size = p.startSize;
    if (sizeOverLifetime.enabled) size *= sizeOverLifetime.size.Evaluate(life);
    Color tint = p.startColor;
    if (colorOverLifetime.enabled) tint = Multiply(tint, colorOverLifetime.color.Evaluate(life));
    if (size <= 0 || tint.a <= 0) continue;  // nothing to see
    const Vec2 at = local ? origin + ex * p.position.x + ey * p.position.y : p.position;
    c.tint = tint;
    // A centred quad turned by the particle's rotation (what MakeQuad does, without the trig).
    const Vec2 rot{p.spin.x * turn.x - p.spin.y * turn.y, p.spin.y * turn.x + p.spin.x * turn.y};
    const Vec2 hx = Vec2{rot.x, rot.y} * (size * 0.5f);
    const Vec2 hy = Vec2{-rot.y, rot.x} * (size * aspect * 0.5f);
    c.quad[0] = at - hx + hy;  // top left
    c.quad[1] = at + hx + hy;  // top right
    c.quad[2] = at + hx - hy;  // bottom right
    c.quad[3] = at - hx - hy;  // bottom left
    out.Add(c);
  }
}

}  // namespace engine
