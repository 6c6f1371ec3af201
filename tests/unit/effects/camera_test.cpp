/*
 * Checks the camera components in a small scene built in code: the shake, the choice of zoom from
 * the screen's shape, the passing of taps to objects, and dragging with limits and inertia. The
 * fixture makes one tagged camera and moves time with Frames, so results depend on the number and
 * length of frames and not on the clock. Touch tests queue an input event and then run a frame to
 * have it handled, while several movement tests call the component's methods directly. Expected
 * positions follow from the zoom: with a half-size of 5, a screen 1920 px high shows 10 units.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "game/battle/CameraController.h"
#include "game/battle/CameraMovement.h"
#include "game/battle/CameraShake.h"
#include "support/CaseNames.h"

using namespace engine;
using engine::render::Camera;

namespace {

class CameraTest : public ::testing::Test {
protected:
  CameraTest() {
    // Made current before the first object is created. The destructor clears it again while the
    // scene member is still alive, so no pointer to a dead scene is left for the next test.
    Scene::SetCurrent(&scene);
    camObj = scene.CreateObject("Main Camera");
    camObj->tag = "MainCamera";
    camera = camObj->AddComponent<Camera>();
    camera->orthographicSize = 8;
  }
  ~CameraTest() override { Scene::SetCurrent(nullptr); }
  void Frames(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) scene.Frame(dt);
  }

  Scene scene{9};
  GameObject* camObj;
  Camera* camera;
};

// ---- shake ----

class ShakeTest : public CameraTest {
protected:
  ShakeTest() {
    camObj->transform.localPosition = rest;
    auto* obj = scene.CreateObject("CameraShake");
    // Switched off while the durations and the camera are filled in, so the component is enabled
    // with its final values.
    obj->SetActive(false);
    shake = obj->AddComponent<CameraShake>();
    shake->shakeDuration = 0.1f;
    shake->shakeAmount = 0.7f;
    shake->SetCamera(&camObj->transform);
    obj->SetActive(true);
  }
  // Off centre on both axes, so a camera that returned to the origin could not pass for one that
  // returned to rest.
  const Vec3 rest{1.3f, -2.7f, -10};
  CameraShake* shake;
};

TEST_F(ShakeTest, GoesOutWithinItsRadiusAndComesBackExactlyToRest) {
  Frames(30);  // settles after being enabled
  EXPECT_EQ(shake->originalPos, rest);
  // Repeated so that a small error per shake would add up and show in the exact comparison with
  // rest.
  for (int round = 0; round < 20; ++round) {
    shake->Shake();
    ASSERT_EQ(shake->state, 0);
    float farthest = 0;
    // The limit of 30 frames, against about 12 for two halves of 0.1 s, keeps a shake that never
    // ends from hanging the test.
    for (int i = 0; i < 30 && shake->shaking(); ++i) {
      Frames(1);
      const Vec3 p = camObj->transform.localPosition;
      farthest = std::max(farthest, Vec2::Distance(p.xy(), rest.xy()));
      EXPECT_FLOAT_EQ(p.z, rest.z) << "never moves along z";
      EXPECT_LE(Vec2::Distance(p.xy(), rest.xy()), shake->shakeAmount + 1e-5f);
    }
    EXPECT_FALSE(shake->shaking()) << "a shake lasts two halves";
    EXPECT_EQ(camObj->transform.localPosition, rest) << "round " << round << ": back exactly, no drift";
    // Without this a shake that did not move at all would meet every other check.
    EXPECT_GT(farthest, 0.f) << "it did move";
  }
}

TEST_F(ShakeTest, ASecondShakeWhileOneRunsChangesNothing) {
  Frames(30);
  shake->Shake();
  // Taken while the first shake runs; a second call that restarted it could pick a new target or
  // wind the timer back.
  const Vec3 target = shake->target;
  Frames(3);
  const float cash = shake->cash;
  shake->Shake();
  EXPECT_EQ(shake->target, target);
  EXPECT_EQ(shake->state, 0);
  EXPECT_FLOAT_EQ(shake->cash, cash);
  Frames(30);
  ASSERT_FALSE(shake->shaking());
  shake->Shake();
  EXPECT_EQ(shake->state, 0) << "the next one after the return is accepted";
}

TEST_F(ShakeTest, HalvesTakeShakeDurationEach) {
  Frames(30);
  shake->Shake();
  // 0.1 s per half at 1/60 s frames: out for 6-7 frames, back for 6-7 more.
  int out = 0, back = 0;
  while (shake->state == 0 && out < 100) Frames(1), ++out;
  while (shake->state == 1 && back < 100) Frames(1), ++back;
  // 0.1 s × 60 is 6 frames, and rounding in the summed frame times can add one. The tolerance
  // accepts 6 to 8 frames out and 5 to 7 back.
  EXPECT_NEAR(out, 7, 1);
  EXPECT_NEAR(back, 6, 1);
}

// ---- zoom ----

struct AspectCase {
  float w, h;
  bool tall;  // expects the 18:9 size
};

// The split lies midway between 16 / 9 = 1.7778 and 18 / 9 = 2, at 1.8889. Heights of 2030 and
// 2050 on a width of 1080 fall just to either side. The result is one of the two sizes, never a
// blend.
TEST(CameraZoom, HalfSizeFollowsTheNearerScreenShape) {
  const std::vector<AspectCase> cases = {
      {1080, 1920, false},  // 16:9 exactly
      {720, 1280, false},
      {1080, 2160, true},   // 18:9
      {1080, 2400, true},   // 20:9 is nearer 18:9
      {1440, 2960, true},
      {1080, 1800, false},  // 15:9, nearer 16:9
      {1080, 2030, false},  // r = 1.8796, just on the 16:9 side of 1.8889
      {1080, 2050, true},   // r = 1.8981
      {768, 1024, false},   // a tablet: far from both, nearer 16:9
  };
  for (const auto& c : cases)
    EXPECT_EQ(CameraController::OrthographicSizeFor({c.w, c.h}, 8, 9), c.tall ? 9.f : 8.f) << c.w << " x " << c.h;
}

TEST_F(CameraTest, ControllerSetsTheZoomWhenMade) {
  // The object is off while the sizes are set, so the controller first acts with them in place.
  // 2160 / 1080 = 2 then selects the 18:9 size, 7.5.
  camObj->SetActive(false);
  auto* cc = camObj->AddComponent<CameraController>();
  cc->defaultAspect9_16 = 7;
  cc->defaultAspect9_18 = 7.5f;
  cc->screenSize = {1080, 2160};
  camObj->SetActive(true);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 7.5f);
}

// ---- tap dispatch ----

class Receiver : public Component, public CameraController::Click {
public:
  // Keeps the calls in order as words, so one comparison checks both which calls came and in what
  // sequence.
  std::vector<std::string> calls;
  // A call with false gets a word of its own, so it cannot pass for a normal press.
  void ClickDown(bool down) override { calls.push_back(down ? "down" : "down(false)"); }
  void ClickUp() override { calls.push_back("up"); }
  void DoubleClick() override { calls.push_back("double"); }
};

class TapDispatch : public CameraTest {
protected:
  TapDispatch() {
    camObj->AddComponent<CameraController>();
    auto* obj = scene.CreateObject("Target");
    obj->transform.localPosition = {2, 1, 0};
    obj->AddComponent<BoxCollider2D>()->size = {1, 1};
    receiver = obj->AddComponent<Receiver>();
    // The touch point is worked out from the camera, so the tests keep hitting the box if the zoom
    // or the screen size changes.
    onTarget = camera->WorldToScreenPoint({2, 1, 0}).xy();
  }
  void Press(Vec2 at) {
    // Each touch gets a frame of its own; a press and a release therefore never fall into the same
    // frame.
    scene.input.Queue({InputEvent::Kind::TouchDown, at});
    Frames(1);
  }
  void Release(Vec2 at) {
    scene.input.Queue({InputEvent::Kind::TouchUp, at});
    Frames(1);
  }
  void Wait(float seconds) {
    // Adding 0.5 rounds to the nearest frame: 0.23 s gives 23 frames of 0.01 s even if the product
    // comes out slightly below 23.
    const int n = static_cast<int>(seconds * 100 + 0.5f);
    Frames(n, 0.01f);
  }
  Receiver* receiver;
  Vec2 onTarget;
};

struct TapTiming {
  float gap;
  std::vector<std::string> calls;
};

void PrintTo(const TapTiming& c, std::ostream* os) { *os << "gap " << c.gap << " s"; }

class TapTimings : public TapDispatch, public ::testing::WithParamInterface<TapTiming> {};

// From first to second release pass the wait and two frames of 1/60 s. A gap of 0.25 gives 0.23 +
// 0.033 = 0.263 s, under the limit of 0.3; a gap of 0.35 gives 0.363 s, over it.
TEST_P(TapTimings, SecondReleaseWithinThreeTenthsIsADoubleClick) {
  Press(onTarget);
  Release(onTarget);
  Wait(GetParam().gap - 0.02f);  // the press and release frames make up the rest
  Press(onTarget);
  Release(onTarget);
  EXPECT_EQ(receiver->calls, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(Gaps, TapTimings,
                         ::testing::Values(TapTiming{0.25f, {"down", "up", "down", "double"}},
                                           TapTiming{0.35f, {"down", "up", "down", "up"}}),
                         CaseNames::By([](const TapTiming& c) { return "gap_" + CaseNames::Number(c.gap) + "s"; }));

TEST_F(TapDispatch, TouchesOffTheColliderReachNobody) {
  Press({50, 50});
  Release({50, 50});
  Press(onTarget);
  Release({50, 50});
  // The first press misses and sends nothing, nor does its release. The second press hits, but
  // letting go elsewhere sends no "up", so a receiver cannot count on a release after each press.
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"down"}));
}

// ---- dragging camera and its limits ----

struct LimitCase {
  Vec3 start;
  bool limitX, limitY;
  Vec3 expected;
};

TEST_F(CameraTest, LimitsKeepTheViewInsideTheWorld) {
  // Half-size 5, aspect 0.5: the view is 5 wide either side of x... 2.5, and 5 up and down.
  camera->orthographicSize = 5;
  camera->aspect = 0.5f;
  auto* mover = camObj->AddComponent<CameraMovement>();
  // These are the edges of the world, not of the camera's centre. The centre stays half a view
  // inside them: x from -7.5 to 7.5, y from -6 + 5 = -1 to 20 - 5 = 15.
  mover->limitXMin = -10;
  mover->limitXMax = 10;
  mover->limitYMin = -6;
  mover->limitYMax = 20;
  const std::vector<LimitCase> cases = {
      {{0, 5, 0}, true, true, {0, 5, -10}},          // inside: only z is set
      {{9, 5, -3}, true, true, {7.5f, 5, -10}},      // right edge: 10 - 5 × 0.5
      {{-30, 5, 0}, true, true, {-7.5f, 5, -10}},
      {{7.5f, 5, 0}, true, true, {7.5f, 5, -10}},    // on the limit
      {{0, -4, 0}, true, true, {0, -1, -10}},        // bottom: -6 + 5
      {{0, 99, 0}, true, true, {0, 15, -10}},        // top: 20 - 5
      {{30, 99, 0}, false, true, {30, 15, -10}},     // x free
      {{30, 99, 0}, true, false, {7.5f, 99, -10}},   // y free
  };
  for (const auto& c : cases) {
    // Both switches are set again for each case, so a case with a free axis does not affect the
    // next one.
    mover->limitX = c.limitX;
    mover->limitY = c.limitY;
    camObj->transform.SetPosition(c.start);
    mover->LimitCameraMovement();
    EXPECT_EQ(camObj->transform.position(), c.expected) << c.start.x << ", " << c.start.y;
  }
}

struct PanCase {
  Vec2 delta;  // screen pixels
  Vec2 expected;
};

TEST_F(CameraTest, PanningMovesAgainstTheFingerUntilTheLimits) {
  camera->orthographicSize = 5;  // 1920 px = 10 units: 192 px per unit
  auto* mover = camObj->AddComponent<CameraMovement>();
  mover->limitXMin = -20;
  mover->limitXMax = 20;
  mover->limitYMin = -20;
  mover->limitYMax = 20;
  // Half the width of the view, which the right limit holds back from 20. The bottom case likewise
  // ends at -20 + 5 = -15 and not at -20.
  const float halfWidth = 5 * render::kReferenceAspect;
  const std::vector<PanCase> cases = {
      {{192, 0}, {-1, 0}},                  // finger right: the camera goes left
      {{0, 384}, {0, 2}},                   // finger down the screen: the camera goes up
      {{-96, -192}, {0.5f, -1}},
      {{-192 * 40, 0}, {20 - halfWidth, 0}},  // far past the right limit
      {{0, -192 * 40}, {0, -15}},             // far past the bottom limit
  };
  for (const auto& c : cases) {
    // Starts each case from the middle, as the shifts would otherwise add up.
    camObj->transform.SetPosition({0, 0, -10});
    mover->PanningFunction(c.delta);
    const Vec3 p = camObj->transform.position();
    EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.delta.x << ", " << c.delta.y;
    EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << c.delta.x << ", " << c.delta.y;
  }
}

TEST_F(CameraTest, PinchPansByBothFingersOverForty) {
  camera->orthographicSize = 5;
  auto* mover = camObj->AddComponent<CameraMovement>();
  // Limits off, so that the measured shift is the pan alone and not a clamped one.
  mover->limitX = mover->limitY = false;
  camObj->transform.SetPosition({0, 0, -10});
  // Both fingers move 3840 px right: (3840 + 3840) / 40 = 192 px = one unit.
  mover->Pinching({4000, 900}, {160, 900}, {4100, 1000}, {260, 1000});
  EXPECT_NEAR(camObj->transform.position().x, -1, 1e-4f);
  EXPECT_NEAR(camObj->transform.position().y, 0, 1e-4f);
  EXPECT_TRUE(mover->lastFramePinch);
}

TEST_F(CameraTest, InertiaSlidesOnAndStops) {
  camera->orthographicSize = 5;
  auto* mover = camObj->AddComponent<CameraMovement>();
  mover->limitX = mover->limitY = false;
  camObj->transform.SetPosition({0, 0, -10});
  // The velocity is in pixels: at this zoom 100 px/s count as one unit in the first step, and the
  // step of 0.5 then halves the velocity to 50.
  mover->panVelocity = {100, 0};
  mover->interpolationStep = 0.5f;
  mover->PanningInertia();
  EXPECT_NEAR(camObj->transform.position().x, -1, 1e-4f) << "100 / (500 / 5) against the finger";
  EXPECT_NEAR(mover->panVelocity.x, 50, 1e-3f);
  float last = camObj->transform.position().x;
  // Halving from 50 passes below 0.02 after 12 more calls (50 / 4096 = 0.012), so 40 calls leave a
  // wide margin.
  for (int i = 0; i < 40; ++i) mover->PanningInertia();
  EXPECT_LT(camObj->transform.position().x, last);
  EXPECT_EQ(mover->panVelocity, Vec2{}) << "stopped below 0.02";
  last = camObj->transform.position().x;
  mover->PanningInertia();
  // Compared exactly: once the velocity is zero, a further call must not move the camera at all.
  EXPECT_EQ(camObj->transform.position().x, last);
}

TEST_F(CameraTest, DraggingKeepsTheWorldUnderTheFinger) {
  camera->orthographicSize = 5;
  auto* mover = camObj->AddComponent<CameraMovement>();
  mover->scroll = true;
  mover->limitX = mover->limitY = false;
  camObj->transform.SetPosition({0, 0, -10});
  Frames(1);
  const Vec2 from{540, 960};
  scene.input.Queue({InputEvent::Kind::TouchDown, from});
  Frames(1);
  // Read after the touch has been handled and before any move; this is the world point that has to
  // stay under the finger.
  const Vec3 grabbed = camera->ScreenToWorldPoint(Vec3(from));
  for (int i = 1; i <= 10; ++i) {
    // Ten steps of -19.2 and 9.6 px add up to -192 and 96 px, which at 192 px per unit is the 1
    // and 0.5 units checked below.
    const Vec2 at = from + Vec2{-19.2f * i, 9.6f * i};
    scene.input.Queue({InputEvent::Kind::TouchMove, at});
    Frames(1);
    const Vec3 under = camera->ScreenToWorldPoint(Vec3(at));
    EXPECT_NEAR(under.x, grabbed.x, 1e-4f);
    EXPECT_NEAR(under.y, grabbed.y, 1e-4f);
  }
  EXPECT_NEAR(camObj->transform.position().x, 1, 1e-4f) << "finger went left 192 px: the camera 1 unit right";
  EXPECT_NEAR(camObj->transform.position().y, 0.5f, 1e-4f);
  // The finger is lifted at the starting point, not where the last move ended, so a release that
  // also panned would pull the camera back and fail the check below.
  scene.input.Queue({InputEvent::Kind::TouchUp, from});
  Frames(2);
  EXPECT_NEAR(camObj->transform.position().x, 1, 1e-4f) << "released: stays";
}

}  // namespace
