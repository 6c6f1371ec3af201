/*
 * Runs ParticleSystem inside small scenes and checks emission counts, lifetimes, start values,
 * motion, simulation space, drawn quads and repeatability. The fixture gives an inactive emitter
 * with no emission of its own, a fixed seed and very long lifetimes; a test sets what it needs,
 * activates the emitter, and then either emits directly or lets scene frames do it. Results are
 * read from the particle list, or from a draw list when the final look matters. Because nothing is
 * emitted or dies by default, the expected counts can be worked out from rate, time and lifetime.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Scene.h"
#include "support/CaseNames.h"

using namespace engine;

namespace {

class ParticleTest : public ::testing::Test {
protected:
  ParticleTest() {
    emitter = scene.CreateObject("emitter");
    emitter->SetActive(false);  // configured first, then enabled, like a loaded effect
    ps = emitter->AddComponent<ParticleSystem>();
    ps->randomSeed = 11;
    ps->startLifetime = 100;  // nothing dies unless a test says so
    ps->emission.rateOverTime = 0;
    ps->shape.type = EmitterShape::Point;
  }
  // The frame count is rounded rather than truncated, because a quotient such as 0.5 / 0.02 may
  // land just under 25 in floats and lose a frame.
  void Run(float seconds, float frame = 0.02f) {
    const int frames = static_cast<int>(std::lround(seconds / frame));
    for (int i = 0; i < frames; ++i) scene.Frame(frame);
  }
  // Starts from an empty list on each call, so the commands counted come from this one draw.
  render::DrawList Drawn() const {
    render::DrawList list;
    ps->Draw(list);
    return list;
  }

  Scene scene{5};
  GameObject* emitter;
  ParticleSystem* ps;
};

// ---- emission ----

struct RateCase {
  float rate;
  float seconds;
  float frame;
  int expected;
};

// Prints the row in words for a failing case instead of its raw bytes.
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.rate << " a second for " << c.seconds << " s in frames of " << c.frame << " s"; }

class EmissionRate : public ParticleTest, public ::testing::WithParamInterface<RateCase> {};

// The fraction of a particle left after a frame must carry over: 22 a second in 0.02 s frames is
// 0.44 a frame, and rounding each frame alone would give 0 or 50 after one second instead of 22.
TEST_P(EmissionRate, CountOverAKnownTime) {
  const RateCase& c = GetParam();
  ps->emission.rateOverTime = c.rate;
  emitter->SetActive(true);
  Run(c.seconds, c.frame);
  EXPECT_EQ(ps->particleCount(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, EmissionRate,
                         ::testing::Values(RateCase{10, 1, 0.02f, 10}, RateCase{10, 2, 1.f / 60, 20},
                                           RateCase{22, 1, 0.02f, 22}, RateCase{34, 0.5f, 0.02f, 17},
                                           RateCase{3, 0.3f, 0.1f, 0},     // not a whole particle yet
                                           RateCase{100, 0.25f, 0.25f, 25}, // many in one frame
                                           RateCase{5, 0.8f, 0.2f, 4}),
                         CaseNames::By([](const RateCase& c) {
                           return CaseNames::Number(c.rate) + "_per_s_for_" + CaseNames::Number(c.seconds) + "s_frames_" +
                                  CaseNames::Number(c.frame);
                         }));

TEST_F(ParticleTest, ParticlesOfOneFrameAreSpreadOverIt) {
  // A frame of 0.5 s at 10 per second: ages from 0.45 down to 0, not all the same.
  ps->emission.rateOverTime = 10;
  // At speed 1 the distance travelled equals the age, so the last check reads one from the other.
  ps->startSpeed = 1;
  emitter->SetActive(true);
  scene.Frame(0.25f);
  scene.Frame(0.25f);
  // Each frame is worth 2.5 particles, so the half left by the first completes a particle in the
  // second.
  ASSERT_EQ(ps->particleCount(), 5);
  const auto& p = ps->particles();
  for (size_t i = 1; i < p.size(); ++i) EXPECT_GT(p[i - 1].age, p[i].age);
  // The first particle is due at 0.1 s, when one tenth-second interval has filled, so it is 0.4 s
  // old at 0.5 s. The list runs from oldest to newest.
  EXPECT_NEAR(p.front().age, 0.4f, 1e-4f);
  EXPECT_NEAR(p.front().position.x, 0.4f, 1e-4f);  // moved for its age at speed 1 along +x
}

TEST_F(ParticleTest, BurstsFireAtTheirTimesInEveryCycle) {
  ps->duration = 1;
  // Listed out of time order on purpose: the burst at 0 must still come first.
  ps->emission.bursts = {{0.5f, 3}, {0, 5}};
  emitter->SetActive(true);
  Run(0.2f);
  EXPECT_EQ(ps->particleCount(), 5);
  // At 0.6 s the burst at 0.5 has added 3 to the first 5. Each later check adds one more burst, at
  // 1.0 and at 1.5.
  Run(0.4f);
  EXPECT_EQ(ps->particleCount(), 8);
  Run(0.6f);  // 1.2 s: the next cycle's first burst
  EXPECT_EQ(ps->particleCount(), 13);
  Run(0.4f);
  EXPECT_EQ(ps->particleCount(), 16);
}

// At 20 a second one particle is born every 0.05 s, giving 10 besides the burst of 4. With a
// lifetime of 0.32 s, the burst and the births at 0.05, 0.10 and 0.15 are gone at 0.5 s, which
// leaves 7. The last is born by 0.5 and gone by 0.82, before the checks at 0.9.
TEST_F(ParticleTest, ANonLoopingSystemEmitsOnceThenStopsPlayingWhenItsParticlesAreGone) {
  ps->duration = 0.5f;
  ps->looping = false;
  ps->startLifetime = 0.32f;
  ps->emission.bursts = {{0, 4}};
  ps->emission.rateOverTime = 20;
  emitter->SetActive(true);
  Run(0.5f);
  EXPECT_EQ(ps->particleCount(), 7);  // the burst and the first three died: born before 0.18 s
  // Emission ends with the duration, but the system counts as playing while particles remain.
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying());
  Run(0.4f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleTest, LifetimeEndsEachParticle) {
  ps->startLifetime = 0.5f;
  emitter->SetActive(true);
  // Adds particles at once, without a frame and although the rate is 0.
  ps->Emit(10);
  EXPECT_EQ(ps->particleCount(), 10);
  Run(0.4f);
  EXPECT_EQ(ps->particleCount(), 10);
  Run(0.12f);
  EXPECT_EQ(ps->particleCount(), 0);
}

// The rate asks for 500 particles in this time. The cap holds against both the timed emission and
// a direct Emit, which drops what does not fit.
TEST_F(ParticleTest, MaxParticlesCapsThePool) {
  ps->maxParticles = 7;
  ps->emission.rateOverTime = 1000;
  emitter->SetActive(true);
  Run(0.5f);
  EXPECT_EQ(ps->particleCount(), 7);
  ps->Emit(5);
  EXPECT_EQ(ps->particleCount(), 7);
}

TEST_F(ParticleTest, StopWithoutClearLetsParticlesDieOut) {
  ps->startLifetime = 0.5f;
  ps->emission.rateOverTime = 20;
  emitter->SetActive(true);
  Run(0.4f);
  const int alive = ps->particleCount();
  ASSERT_EQ(alive, 8);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), alive);
  Run(0.2f);
  EXPECT_GT(ps->particleCount(), 0);
  // Only bounds are checked: a particle born at 0.1 s reaches its 0.5 s lifetime right at 0.6 s,
  // so the exact count would hang on rounding.
  EXPECT_LT(ps->particleCount(), alive);  // older ones died, none came
  Run(0.4f);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, StopWithClearAndClearEmptyAtOnce) {
  ps->emission.rateOverTime = 20;
  emitter->SetActive(true);
  Run(0.4f);
  // Clear removes particles without stopping emission, so 0.2 s at 20 a second brings 4 new ones.
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isPlaying());
  Run(0.2f);
  EXPECT_EQ(ps->particleCount(), 4);
  // The first argument extends the stop to child systems.
  ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->particleCount(), 0);
  Run(0.2f);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, PlayOnAwakeOffWaitsForPlayAndPlayReachesChildren) {
  ps->playOnAwake = false;
  ps->emission.rateOverTime = 10;
  GameObject* child = scene.CreateObject("sparks", &emitter->transform);
  auto* sparks = child->AddComponent<ParticleSystem>();
  sparks->playOnAwake = false;
  sparks->emission.rateOverTime = 20;
  // The fixture's long lifetime applies to its own system, so the child needs it set here for its
  // count to add up.
  sparks->startLifetime = 100;
  emitter->SetActive(true);
  Run(0.5f);
  EXPECT_EQ(ps->particleCount() + sparks->particleCount(), 0);
  // Starts the child too. In the next half second the parent makes 5 and the child 10.
  ps->Play();
  Run(0.5f);
  EXPECT_EQ(ps->particleCount(), 5);
  EXPECT_EQ(sparks->particleCount(), 10);
  ps->Stop(false);  // this one only
  Run(0.5f);
  EXPECT_EQ(ps->particleCount(), 5);
  EXPECT_EQ(sparks->particleCount(), 20);
}

// The burst at 0 comes again 0.2 s after the second activation. Had the cycle resumed from 0.2 s,
// the next burst would have been due at 1 s and the count would stay 0.
TEST_F(ParticleTest, ReEnablingAPlayOnAwakeSystemStartsItAfresh) {
  ps->duration = 1;
  ps->emission.bursts = {{0, 3}};
  emitter->SetActive(true);
  Run(0.2f);
  emitter->SetActive(false);
  emitter->transform.localPosition = {4, 0, 0};  // back from a pool at a new place
  emitter->SetActive(true);
  // The old particles are gone at once, and the new burst waits for the first frame.
  EXPECT_EQ(ps->particleCount(), 0);
  Run(0.2f);
  EXPECT_EQ(ps->particleCount(), 3);
}

// ---- start values, shapes and motion ----

TEST_F(ParticleTest, StartValuesStayWithinTheirRanges) {
  ps->startLifetime = {0.65f * 0.22f, 0.22f};
  ps->startSize = {0.55f, 1};
  ps->startSpeed = {0.75f, 1};
  ps->startRotation = {0, 360};
  ps->startColor = {Color(0.55f, 0.55f, 0.55f, 0.32f), Color(0.85f, 0.85f, 0.85f, 0.52f)};
  emitter->SetActive(true);
  // No frame runs afterwards, so speed, size and colour are read as they were at birth.
  ps->Emit(200);
  // Both start outside the opposite end of the range, so the first particle replaces them.
  float minSize = 9, maxSize = 0;
  for (const Particle& p : ps->particles()) {
    EXPECT_GE(p.lifetime, 0.65f * 0.22f);
    EXPECT_LE(p.lifetime, 0.22f);
    EXPECT_GE(p.startColor.a, 0.32f - 1e-6f);
    EXPECT_LE(p.startColor.a, 0.52f + 1e-6f);
    // Red spans 0.30 and alpha 0.20, so with a single blend factor red moves 1.5 times as far as
    // alpha. Picking each channel separately would break this ratio.
    EXPECT_NEAR(p.startColor.r - 0.55f, (p.startColor.a - 0.32f) * 1.5f, 1e-4f);  // one blend for all channels
    const float speed = p.velocity.Length();
    EXPECT_GE(speed, 0.75f - 1e-5f);
    EXPECT_LE(speed, 1 + 1e-5f);
    minSize = std::min(minSize, p.startSize);
    maxSize = std::max(maxSize, p.startSize);
  }
  EXPECT_LT(minSize, 0.6f);  // the range is used, not one value
  EXPECT_GT(maxSize, 0.95f);
}

// The axis should come from the shape's rotation plus the emitter's, with a negative x scale
// mirroring the result.
struct ConeCase {
  float shapeRotation;
  float emitterRotation;
  float scaleX;
  float expectedAxis;  // degrees in the world
};

void PrintTo(const ConeCase& c, std::ostream* os) { *os << "shape " << c.shapeRotation << ", emitter " << c.emitterRotation << ", scale x " << c.scaleX; }

class ConeShape : public ParticleTest, public ::testing::WithParamInterface<ConeCase> {};

TEST_P(ConeShape, DirectionsStayInsideTheConeAroundItsWorldAxis) {
  const ConeCase& c = GetParam();
  ps->simulationSpace = SimulationSpace::World;
  // The values after the type are the half-angle, radius, arc and rotation.
  ps->shape = {EmitterShape::Cone, 10, 0.5f, 360, c.shapeRotation};
  ps->startSpeed = 2;
  emitter->transform.localRotation = c.emitterRotation;
  emitter->transform.localScale = {c.scaleX, 1, 1};
  // Away from the origin, so the offsets below are right only if world positions include the
  // emitter's.
  emitter->transform.localPosition = {3, 1, 0};
  emitter->SetActive(true);
  ps->Emit(100);
  const Vec2 axis{std::cos(c.expectedAxis * kDeg2Rad), std::sin(c.expectedAxis * kDeg2Rad)};
  for (const Particle& p : ps->particles()) {
    const Vec2 d = p.velocity.Normalized();
    // The dot product of two unit vectors is the cosine of the angle between them, so a larger
    // value means closer to the axis. The extra 0.001 degrees allows for rounding at the cone's
    // edge.
    EXPECT_GE(Vec2::Dot(d, axis), std::cos(10.001f * kDeg2Rad));
    const Vec2 offset = p.position - Vec2{3, 1};
    EXPECT_LE(offset.Length(), 0.5f + 1e-4f);
    EXPECT_NEAR(Vec2::Dot(offset, axis), 0, 1e-4f);  // from the base segment, across the axis
  }
}

// In the last row the scale of -1 turns the +x axis into -x, hence 180 degrees.
INSTANTIATE_TEST_SUITE_P(Table, ConeShape,
                         ::testing::Values(ConeCase{0, 0, 1, 0},
                                           ConeCase{180, 0, 1, 180},  // exhaust towards -x
                                           ConeCase{90, 0, 1, 90},
                                           ConeCase{0, 45, 1, 45},
                                           ConeCase{0, 0, -1, 180}),  // a unit facing left mirrors it
                         CaseNames::By([](const ConeCase& c) {
                           // The suffix keeps the last row apart from the first, which has the
                           // same two rotations.
                           return "shape_" + CaseNames::Number(c.shapeRotation) + "_emitter_" +
                                  CaseNames::Number(c.emitterRotation) + (c.scaleX < 0 ? "_mirrored" : "");
                         }));

TEST_F(ParticleTest, CircleArcEmitsOutwardsWithinTheArc) {
  ps->shape = {EmitterShape::Circle, 0, 2, 90, 0};
  ps->startSpeed = 1;
  emitter->SetActive(true);
  ps->Emit(200);
  for (const Particle& p : ps->particles()) {
    const float a = std::atan2(p.velocity.y, p.velocity.x) * kRad2Deg;
    EXPECT_GE(a, -1e-3f);
    EXPECT_LE(a, 90 + 1e-3f);
    EXPECT_LE(p.position.Length(), 2 + 1e-4f);
    // Very near the centre the direction of the position is not well defined, so those particles
    // are skipped. Elsewhere a dot product of 1 at speed 1 means the velocity points straight out
    // from the centre.
    if (p.position.Length() > 1e-3f) {
      EXPECT_NEAR(Vec2::Dot(p.position.Normalized(), p.velocity), 1, 1e-4f);
    }
  }
}

TEST_F(ParticleTest, GravityAndDampingShapeTheFlight) {
  ps->startSpeed = 2;  // along +x
  ps->gravityModifier = 1;
  emitter->SetActive(true);
  ps->Emit(1);
  Run(1, 0.01f);
  const Particle& p = ps->particles()[0];
  EXPECT_NEAR(p.velocity.y, -9.81f, 1e-3f);
  EXPECT_NEAR(p.velocity.x, 2, 1e-5f);
  // Summing 100 steps of 0.01 s can differ from the exact fall by about 9.81 × 0.01 / 2 = 0.049,
  // and the tolerance leaves room for that.
  EXPECT_NEAR(p.position.y, -9.81f / 2, 0.06f);

  // Ends the first particle, so the check below reads the list again instead of using the
  // reference taken earlier.
  ps->Clear();
  ps->gravityModifier = 0;
  ps->velocityDamping = 3;
  ps->Emit(1);
  Run(1, 0.01f);
  // Damping of 3 over one second leaves e^-3 of the speed, about 0.1 of the original 2.
  EXPECT_NEAR(ps->particles()[0].velocity.x, 2 * std::exp(-3.f), 1e-3f);
}

// ---- space ----

TEST_F(ParticleTest, WorldParticlesStayBehindAMovingEmitterAndLocalOnesFollowIt) {
  // With no speed, a change of position can come only from the emitter's transform.
  ps->startSpeed = 0;
  GameObject* other = scene.CreateObject("local");
  other->SetActive(false);
  auto* local = other->AddComponent<ParticleSystem>();
  local->startSpeed = 0;
  local->startLifetime = 100;
  local->emission.rateOverTime = 0;
  local->shape.type = EmitterShape::Point;
  ps->simulationSpace = SimulationSpace::World;
  emitter->SetActive(true);
  other->SetActive(true);
  ps->Emit(1);
  local->Emit(1);

  // Both are moved after their particle is born. The world particle must stay at the origin, while
  // the local one is carried to the new place.
  for (GameObject* o : {emitter, other}) {
    o->transform.localPosition = {5, 2, 0};
    o->transform.localRotation = 90;
  }
  Run(0.1f);
  EXPECT_NEAR(Vec2::Distance(ps->WorldPosition(ps->particles()[0]), {0, 0}), 0, 1e-5f);
  EXPECT_NEAR(Vec2::Distance(local->WorldPosition(local->particles()[0]), {5, 2}), 0, 1e-5f);
  render::DrawList list;
  local->Draw(list);
  ASSERT_EQ(list.commands().size(), 1u);
  const auto& q = list.commands()[0].quad;
  // Corners 0 and 2 are opposite each other, so their average is the centre of the quad.
  EXPECT_NEAR((q[0].x + q[2].x) / 2, 5, 1e-4f);
  EXPECT_NEAR((q[0].y + q[2].y) / 2, 2, 1e-4f);
}

TEST_F(ParticleTest, AMovingWorldEmitterLaysItsParticlesAlongItsPath) {
  // A shell's smoke: 50 per second while it crosses 1 unit in a single 0.2 s frame.
  ps->simulationSpace = SimulationSpace::World;
  ps->startSpeed = 0;
  ps->emission.rateOverTime = 50;
  emitter->SetActive(true);
  scene.Frame(0.02f);  // the first frame fixes the starting point
  // Drops what the first frame emitted, leaving just the particles of the long frame.
  ps->Clear();
  emitter->transform.localPosition = {1, 0, 0};
  scene.Frame(0.2f);
  // 50 a second for 0.2 s gives 10 particles over 1 unit, so neighbours are 0.1 apart. The last is
  // born as the frame ends and sits at the emitter's new place.
  ASSERT_EQ(ps->particleCount(), 10);
  std::vector<float> xs;
  for (const Particle& p : ps->particles()) xs.push_back(p.position.x);
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], 0.1f, 1e-4f);
  EXPECT_NEAR(xs.back(), 1, 1e-4f);
}

// ---- drawing ----

TEST_F(ParticleTest, ColourAndSizeOverLifetimeAtMidLife) {
  ps->startLifetime = 1;
  ps->startSize = 0.4f;
  ps->startSpeed = 0;
  ps->startColor = Color(1, 0.5f, 1, 0.8f);
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.color = Gradient({{0, Color::White()}, {1, Color(0, 0, 0)}}, {{0, 1}, {1, 0}});
  ps->sizeOverLifetime.enabled = true;
  ps->sizeOverLifetime.size = Curve::Linear(0.5f, 1.5f);
  ps->sortingLayer = 2;
  ps->sortingOrder = -1;
  ps->sprite.texture = 9;
  ps->sprite.region = {10, 20, 32, 16};
  emitter->transform.localPosition = {1, 1, 0};
  emitter->SetActive(true);
  ps->Emit(1);
  // Half of the 1 s lifetime, where both gradient channels read 0.5 and the size curve reads 1.
  Run(0.5f);

  render::DrawList list = Drawn();
  ASSERT_EQ(list.commands().size(), 1u);
  const render::DrawCommand& c = list.commands()[0];
  // The gradient multiplies the start colour: red 1 × 0.5, green 0.5 × 0.5, alpha 0.8 × 0.5.
  EXPECT_NEAR(c.tint.r, 0.5f, 1e-4f);
  EXPECT_NEAR(c.tint.g, 0.25f, 1e-4f);
  EXPECT_NEAR(c.tint.a, 0.4f, 1e-4f);
  const float width = Vec2::Distance(c.quad[0], c.quad[1]);
  const float height = Vec2::Distance(c.quad[1], c.quad[2]);
  EXPECT_NEAR(width, 0.4f, 1e-4f);    // 0.4 × 1.0 at mid-life
  // The region is 32 by 16, so the height is half of the 0.4 width.
  EXPECT_NEAR(height, 0.2f, 1e-4f);  // the sprite's shape
  EXPECT_EQ(c.texture, 9u);
  EXPECT_EQ(c.src, Rect(10, 20, 32, 16));
  EXPECT_EQ(c.sortingLayer, 2);
  EXPECT_EQ(c.sortingOrder, -1);
  EXPECT_FALSE(c.screenSpace);
}

TEST_F(ParticleTest, QuadsTurnWithTheParticleAndALocalEmitter) {
  ps->startRotation = 30;
  ps->startSpeed = 0;
  ps->startSize = 2;
  ps->sprite.texture = 1;
  ps->sprite.region = {0, 0, 20, 10};
  emitter->transform.localPosition = {1, -1, 0};
  emitter->transform.localRotation = 15;
  emitter->SetActive(true);
  ps->Emit(1);
  render::DrawList list = Drawn();
  ASSERT_EQ(list.commands().size(), 1u);
  render::DrawCommand expected;
  // The 20 by 10 region turns a size of 2 into a 2 by 1 quad, and the particle's 30 degrees add to
  // the emitter's 15. Comparing corner by corner checks their order as well.
  render::MakeQuad(expected, {1, -1}, {2, 1}, 45);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(list.commands()[0].quad[i].x, expected.quad[i].x, 1e-4f) << i;
    EXPECT_NEAR(list.commands()[0].quad[i].y, expected.quad[i].y, 1e-4f) << i;
  }
}

TEST_F(ParticleTest, RegistryDrawsEnabledSystemsOfItsSceneOnly) {
  emitter->SetActive(true);
  ps->Emit(3);
  // A second scene alive at the same time: its two particles must not raise the count of 3 below.
  Scene elsewhere{5};
  auto* far = elsewhere.CreateObject("far")->AddComponent<ParticleSystem>();
  far->Emit(2);

  render::DrawList list;
  ParticleSystems::Draw(scene, list);
  EXPECT_EQ(list.commands().size(), 3u);
  emitter->SetActive(false);
  // Emptied first, so that commands from the earlier draw cannot hide whether the disabled emitter
  // still draws.
  list.Clear();
  ParticleSystems::Draw(scene, list);
  EXPECT_TRUE(list.commands().empty());
}

// ---- determinism and copies ----

std::vector<Vec2> RunSmoke(std::uint64_t sceneSeed, std::uint64_t fixedSeed) {
  // Each run builds its own scene and system, so two runs share nothing but the seeds passed in. A
  // fixedSeed of 0 leaves the choice to the scene's seed.
  Scene s{sceneSeed};
  GameObject* o = s.CreateObject("smoke");
  o->SetActive(false);
  auto* p = o->AddComponent<ParticleSystem>();
  p->randomSeed = fixedSeed;
  p->shape = {EmitterShape::Circle, 0, 0.5f, 360, 0};
  p->startSpeed = {0.02f, 0.08f};
  p->emission.rateOverTime = 22;
  o->SetActive(true);
  // 0.6 s at 22 a second makes 13 births, each drawing a random place and speed.
  for (int i = 0; i < 30; ++i) s.Frame(0.02f);
  std::vector<Vec2> out;
  for (const Particle& q : p->particles()) out.push_back(q.position);
  return out;
}

// Positions are compared exactly, without a tolerance: equal seeds must give equal floats.
TEST(ParticleDeterminism, SameSeedSameParticles) {
  EXPECT_EQ(RunSmoke(42, 0), RunSmoke(42, 0));
  EXPECT_NE(RunSmoke(42, 0), RunSmoke(43, 0));
  EXPECT_EQ(RunSmoke(42, 7), RunSmoke(43, 7));  // a fixed seed wins over the scene's
}

TEST_F(ParticleTest, InstantiatedCopyHasTheSettingsButNoneOfTheParticles) {
  ps->emission.rateOverTime = 10;
  ps->maxParticles = 3;
  emitter->SetActive(true);
  Run(0.5f);
  // Half a second asks for 5 particles, so the source is already at its cap when it is copied.
  ASSERT_EQ(ps->particleCount(), 3);
  GameObject* copy = scene.Instantiate(*emitter);
  auto* cp = copy->GetComponent<ParticleSystem>();
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->particleCount(), 0);
  EXPECT_EQ(cp->maxParticles, 3);
  EXPECT_TRUE(cp->isPlaying());
  // The copy would make 10 in this second; stopping at 3 shows that the copied cap is in force.
  Run(1);
  EXPECT_EQ(cp->particleCount(), 3);
}

}  // namespace
