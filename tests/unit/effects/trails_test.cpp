/*
 * Runs the shell smoke trail and the jet exhaust in a bare Scene and judges them by their particle
 * systems: who owns them, how many particles live, where they are and which way they move. The
 * smoke tests move, deactivate and reactivate a shell as its pool would. The exhaust tests copy
 * and mirror an aircraft and read the flame's colour gradient. The scene is made current for the
 * life of the fixture, and time passes only through its frames.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "game/battle/BulletSmokeTrail.h"
#include "game/battle/JetExhaustEffect.h"

using namespace engine;

namespace {

class TrailsTest : public ::testing::Test {
protected:
  TrailsTest() { Scene::SetCurrent(&scene); }
  ~TrailsTest() override { Scene::SetCurrent(nullptr); }
  // Adding 0.5 rounds to the nearest frame count, so a product that lands just under a whole
  // number does not lose a frame: 0.3 s gives 15 frames of 0.02 s.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 50 + 0.5f); ++i) scene.Frame(0.02f);
  }
  Scene scene{6};
};

// ---- shell smoke ----

TEST_F(TrailsTest, SmokeTrailTakesTheParticleSystemItFindsOrAddsOne) {
  auto* bare = scene.CreateObject("bare");
  auto* t1 = bare->AddComponent<BulletSmokeTrail>();
  ASSERT_NE(t1->particles, nullptr);
  EXPECT_EQ(t1->particles, bare->GetComponent<ParticleSystem>());

  auto* withSystem = scene.CreateObject("with");
  // Kept inactive while it is put together, so that the object wakes with both components already
  // in place.
  withSystem->SetActive(false);
  auto* own = withSystem->AddComponent<ParticleSystem>();
  auto* t2 = withSystem->AddComponent<BulletSmokeTrail>();
  withSystem->SetActive(true);
  EXPECT_EQ(t2->particles, own);
  EXPECT_EQ(withSystem->GetComponents<ParticleSystem>().size(), 1u);
}

TEST_F(TrailsTest, SmokeFollowsTheShellAndStaysBehindInTheWorld) {
  auto* shell = scene.CreateObject("shell");
  auto* trail = shell->AddComponent<BulletSmokeTrail>();
  // The shell covers 0.2 units a frame and stops at 24 * 0.2 = 4.8, which is where the upper bound
  // on maxX comes from; the extra 0.1 leaves room for spread.
  for (int i = 0; i < 25; ++i) {
    shell->transform.SetPosition({i * 0.2f, 0, 0});
    scene.Frame(0.02f);
  }
  const auto& ps = *trail->particles;
  ASSERT_GT(ps.particleCount(), 3);
  EXPECT_LE(ps.particleCount(), 32);
  // Starting beyond any real position lets the first particle set both ends; the count asserted
  // above ensures that there is one.
  float minX = 1e9f, maxX = -1e9f;
  for (const auto& p : ps.particles()) {
    minX = std::min(minX, ps.WorldPosition(p).x);
    maxX = std::max(maxX, ps.WorldPosition(p).x);
  }
  EXPECT_GT(maxX - minX, 1.f) << "a trail along the path, not a blob on the shell";
  EXPECT_LT(maxX, 4.8f + 0.1f);
}

TEST_F(TrailsTest, AShellLeavingItsPoolStartsWithFreshSmoke) {
  auto* shell = scene.CreateObject("shell");
  auto* trail = shell->AddComponent<BulletSmokeTrail>();
  trail->lifetime = {5, 5};  // long-lived smoke shows any leftovers
  // The component was set up when it was added, so the changed lifetime has to be applied by hand.
  trail->Configure();
  Run(0.5f);
  ASSERT_GT(trail->particles->particleCount(), 5);
  shell->SetActive(false);  // back to the pool
  // Moved while inactive, so smoke from the first flight (x near 0) and from the second (x near
  // 10) can be told apart; the 9.5 bound below relies on that gap.
  shell->transform.SetPosition({10, 0, 0});
  shell->SetActive(true);
  // With a lifetime of 5 s and only 0.5 s run, no particle can have died of age, so a count of
  // zero proves the clearing.
  EXPECT_EQ(trail->particles->particleCount(), 0) << "old smoke cleared";
  EXPECT_TRUE(trail->particles->isPlaying());
  Run(0.2f);
  EXPECT_GT(trail->particles->particleCount(), 0) << "smoking again";
  for (const auto& p : trail->particles->particles()) EXPECT_GT(trail->particles->WorldPosition(p).x, 9.5f);
}

TEST_F(TrailsTest, SmokeMaterialGivesTheSprite) {
  auto* obj = scene.CreateObject("shell");
  // The material is assigned before activation, so that waking the trail is what carries its
  // sprite over to the particle system.
  obj->SetActive(false);
  auto* trail = obj->AddComponent<BulletSmokeTrail>();
  auto material = std::make_shared<EffectMaterial>();
  material->sprite.texture = 42;
  material->sprite.region = {0, 0, 8, 8};
  trail->smokeMaterial = material;
  obj->SetActive(true);
  EXPECT_EQ(trail->particles->sprite.texture, 42u);
}

// ---- jet exhaust ----

TEST_F(TrailsTest, JetExhaustBuildsItsThreeSystemsOnceEvenOnCopies) {
  auto* plane = scene.CreateObject("plane");
  plane->SetActive(false);
  plane->AddComponent<JetExhaustEffect>();
  plane->SetActive(true);
  auto* jet = plane->GetComponent<JetExhaustEffect>();
  ASSERT_TRUE(jet->outerFlame() && jet->innerFlame() && jet->exhaustSmoke());
  EXPECT_EQ(plane->transform.childCount(), 3u);

  auto* copy = scene.Instantiate(*plane);
  copy->SetActive(true);
  // If the copy built its systems again next to the copied children, the count would be 6.
  EXPECT_EQ(copy->transform.childCount(), 3u) << "a copied aircraft reuses the copied systems";
  auto* copyJet = copy->GetComponent<JetExhaustEffect>();
  // The copy must point at its own children; sharing the original's systems would make one
  // aircraft drive the other's flames.
  EXPECT_NE(copyJet->outerFlame(), jet->outerFlame());
  EXPECT_EQ(JetExhaustEffect::particleMaterial(), JetExhaustEffect::particleMaterial()) << "one shared material";
  EXPECT_EQ(JetExhaustEffect::particleMaterial()->name, "Jet Exhaust Particle Material (Runtime)");
}

TEST_F(TrailsTest, ExhaustBlowsAlongItsDirectionAndFlipsWithTheAircraft) {
  auto* plane = scene.CreateObject("plane");
  plane->AddComponent<JetExhaustEffect>();
  Run(0.3f);
  // Averages over all live particles, so the random spread of a single one does not decide the
  // result; an empty system skips the division.
  auto meanVelocity = [](const ParticleSystem* ps) {
    Vec2 sum;
    for (const auto& p : ps->particles()) sum += p.velocity;
    return ps->particleCount() ? sum / float(ps->particleCount()) : sum;
  };
  auto* jet = plane->GetComponent<JetExhaustEffect>();
  for (auto* ps : {jet->outerFlame(), jet->innerFlame(), jet->exhaustSmoke()}) {
    ASSERT_GT(ps->particleCount(), 0);
    EXPECT_LT(meanVelocity(ps).x, 0) << "backwards for an aircraft facing right";
    // Sideways drift may reach a tenth of the backward speed: a mean of -5 along x allows 0.5
    // along y.
    EXPECT_NEAR(meanVelocity(ps).y, 0, 0.1f * std::fabs(meanVelocity(ps).x));
  }
  plane->transform.localScale.x = -1;  // facing left
  // Particles born before the flip still fly the old way and would pull the mean with them, so
  // they need time to expire first.
  Run(1.f);  // the old particles die out
  for (auto* ps : {jet->outerFlame(), jet->innerFlame(), jet->exhaustSmoke()})
    EXPECT_GT(meanVelocity(ps).x, 0) << "still out of the tail when mirrored";
}

TEST_F(TrailsTest, FlameFadesInThenOutOverItsLife) {
  auto* plane = scene.CreateObject("plane");
  auto* jet = plane->AddComponent<JetExhaustEffect>();
  const auto& g = jet->outerFlame()->colorOverLifetime.color;
  EXPECT_FLOAT_EQ(g.Evaluate(0).a, 0);
  EXPECT_FLOAT_EQ(g.Evaluate(0.12f).a, 0.8f);
  EXPECT_FLOAT_EQ(g.Evaluate(1).a, 0);
  EXPECT_EQ(g.Evaluate(0.5f).r, 1.f);
  EXPECT_FLOAT_EQ(g.Evaluate(0.5f).g, 0.32f);
}

}  // namespace
