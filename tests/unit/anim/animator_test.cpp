/*
 * Drives the Animator with small clips and state graphs in a real Scene, then reads back
 * transforms, tint, state names, log lines and fired events. The base fixture builds an inactive
 * unit/arm/hand tree; a test adds its clips and states to it and then activates the unit, which
 * starts the default state. From there time moves either through Step, for exact amounts, or
 * through Run, for whole scene frames. TransitionTest adds a shared state graph, and EventTest
 * adds a helper that activates the unit and records events in the order they are heard.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "support/CaseNames.h"

using namespace engine;

namespace {

// Stands in for a sprite renderer: the part of it a clip's colour curves drive.
class Tinted : public Cloneable<Tinted>, public IColorTarget {
public:
  Color color = Color::White();
  Color GetColor() const override { return color; }
  void SetColor(Color c) override { color = c; }
};

// Keeps each event name in arrival order, repeats included, so one equality checks both the
// sequence and the number of calls.
class EventLog : public Cloneable<EventLog>, public IAnimationEventReceiver {
public:
  std::vector<std::string> heard;
  void OnAnimationEvent(const std::string& name) override { heard.push_back(name); }
};

// The result is shared, so a test can keep its handle for adding curves and events and pass the
// same clip to AddState.
std::shared_ptr<AnimationClip> Clip(std::string name, float duration, bool loop) {
  return std::make_shared<AnimationClip>(std::move(name), duration, loop);
}

// Curve paths are relative to the unit: an empty path is the unit itself, "arm" its child and
// "arm/hand" the grandchild. The colour target sits on the hand alone, and the missing-target test
// relies on the arm having none.
class AnimatorTest : public ::testing::Test {
protected:
  AnimatorTest() {
    unit = scene.CreateObject("unit");
    arm = scene.CreateObject("arm", &unit->transform);
    hand = scene.CreateObject("hand", &arm->transform);
    tint = hand->AddComponent<Tinted>();
    // Built inactive so that enabling plays the configured default state, as a loaded scene does.
    unit->SetActive(false);
    animator = unit->AddComponent<Animator>();
  }

  // The sum of frames carries float rounding, so the loop stops 1e-4 short of the goal; otherwise
  // a sum landing just under it would add one frame too many. Run(0.3f) gives 15 frames of 0.02 s.
  void Run(float seconds, float frame = 0.02f) {
    for (float t = 0; t < seconds - 1e-4f; t += frame) scene.Frame(frame);
  }

  // Advances the animator alone by exact amounts (a scene frame also runs fixed steps).
  void Step(float dt) { animator->Advance(dt); }

  // Declared before the pointers and ready before the constructor body runs, which creates the
  // objects in it. The pointers are borrowed from the scene, and the fixture does not delete them.
  Scene scene{3};
  GameObject* unit;
  GameObject* arm;
  GameObject* hand;
  Tinted* tint;
  Animator* animator;
};

// ---- clip sampling ----

struct SampleCase {
  float time;
  float x;         // linear 0 -> 2 over the first second, then back to 0 at 2
  float scaleY;    // step: 1, then 3 from 0.5, then 2 from 1.5
  float alpha;     // linear 1 -> 0 over the clip, on the grandchild's colour target
  bool handActive; // step: on, off from 1 to 1.5
};

// GoogleTest finds this overload through the argument's namespace and prints the time for a
// failing row instead of its raw bytes.
void PrintTo(const SampleCase& c, std::ostream* os) { *os << "t=" << c.time; }

class ClipSampling : public AnimatorTest, public ::testing::WithParamInterface<SampleCase> {};

// Each row starts from a fresh fixture and reaches its time in a single step, so a pose must come
// from sampling at that time and not from frames played before it. One clip drives three depths of
// the tree at once.
TEST_P(ClipSampling, PropertiesAtTime) {
  auto clip = Clip("Walk", 2, false);
  clip->AddCurve("", ClipProperty::PositionX, Curve({{0, 0}, {1, 2}, {2, 0}}));
  clip->AddCurve("arm", ClipProperty::ScaleY, Curve({{0, 1}, {0.5f, 3}, {1.5f, 2}}, Interpolation::Step));
  clip->AddCurve("arm/hand", ClipProperty::ColorA, Curve({{0, 1}, {2, 0}}));
  // Given as linear: an activation curve steps anyway.
  clip->AddCurve("arm/hand", ClipProperty::Active, Curve({{0, 1}, {1, 0}, {1.5f, 1}}, Interpolation::Linear));
  // No default is named in this test: the first state added is the one that plays on activation.
  animator->AddState("Walk", clip);
  unit->SetActive(true);

  const SampleCase& c = GetParam();
  // For the row at 0 this is a step of no length, which must still leave the clip's starting pose
  // in place.
  Step(c.time);
  EXPECT_NEAR(unit->transform.localPosition.x, c.x, 1e-4f);
  EXPECT_FLOAT_EQ(arm->transform.localScale.y, c.scaleY);
  EXPECT_NEAR(tint->color.a, c.alpha, 1e-4f);
  EXPECT_FLOAT_EQ(tint->color.r, 1);  // other channels untouched
  EXPECT_EQ(hand->activeSelf(), c.handActive);
}

// Rows at exactly 0.5, 1 and 1.5 pin down that a step key takes effect at its own time, not after
// it. For the linear curves, 1.25 s is a quarter of the way from 2 back to 0, so x is 1.5, and
// alpha is 1 - 1.25 / 2 = 0.375.
INSTANTIATE_TEST_SUITE_P(Table, ClipSampling,
                         ::testing::Values(SampleCase{0, 0, 1, 1, true},
                                           SampleCase{0.25f, 0.5f, 1, 0.875f, true},
                                           SampleCase{0.5f, 1, 3, 0.75f, true},
                                           SampleCase{0.99f, 1.98f, 3, 0.505f, true},
                                           SampleCase{1, 2, 3, 0.5f, false},
                                           SampleCase{1.25f, 1.5f, 3, 0.375f, false},
                                           SampleCase{1.5f, 1, 2, 0.25f, true},
                                           SampleCase{2, 0, 2, 0, true},
                                           SampleCase{5, 0, 2, 0, true}),  // holds the last pose
                         CaseNames::By([](const SampleCase& c) { return "t_" + CaseNames::Number(c.time); }));

// 2.25 s of a 1 s clip is two full passes and a quarter, so the pose is sampled at 0.25 and gives
// 90 degrees. Normalized time keeps the whole passes and reads 2.25, not 0.25.
TEST_F(AnimatorTest, LoopingClipWrapsAndCountsPasses) {
  auto clip = Clip("Spin", 1, true);
  clip->AddCurve("", ClipProperty::Rotation, Curve({{0, 0}, {1, 360}}));
  animator->AddState("Spin", clip);
  unit->SetActive(true);
  Step(2.25f);
  EXPECT_NEAR(unit->transform.localRotation, 90, 1e-3f);
  EXPECT_NEAR(animator->GetNormalizedTime(), 2.25f, 1e-5f);
}

TEST_F(AnimatorTest, NonLoopingClipKeepsCountingPastItsEnd) {
  animator->AddState("Once", Clip("Once", 0.5f, false));
  unit->SetActive(true);
  Step(1);
  // 1 s over a 0.5 s clip gives 2: normalized time is not clamped at 1, even though the pose holds
  // at the end.
  EXPECT_NEAR(animator->GetNormalizedTime(), 2, 1e-5f);
}

// The two curves that cannot be bound come first, so the third one moving the unit shows that a
// bad curve does not stop those after it.
TEST_F(AnimatorTest, MissingTargetsAreSkippedWithALine) {
  auto clip = Clip("Bad", 1, false);
  clip->AddCurve("leg", ClipProperty::PositionX, Curve::Constant(4));
  clip->AddCurve("arm", ClipProperty::ColorR, Curve::Constant(0));  // arm has no colour target
  clip->AddCurve("", ClipProperty::PositionY, Curve::Constant(7));
  animator->AddState("Bad", clip);
  // Capturing starts before activation, so a line counts whether it is logged on enabling or on
  // the step. A count of 1 therefore also means the line is not repeated.
  log::Capture logs;
  unit->SetActive(true);
  Step(0.5f);
  EXPECT_EQ(unit->transform.localPosition.y, 7);
  EXPECT_EQ(logs.Count("\"leg\""), 1u);
  EXPECT_EQ(logs.Count("colour target"), 1u);
}

// ---- states ----

TEST_F(AnimatorTest, DefaultStatePlaysOnEnableAndPlayRestarts) {
  auto idle = Clip("Idle", 1, true);
  auto fire = Clip("Fire", 1, false);
  fire->AddCurve("", ClipProperty::PositionX, Curve({{0, 0}, {1, 1}}));
  animator->AddState("Idle", idle);
  animator->AddState("Fire", fire);
  animator->SetDefaultState("Idle");
  unit->SetActive(true);
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");

  animator->Play("Fire");
  Step(0.6f);
  EXPECT_NEAR(unit->transform.localPosition.x, 0.6f, 1e-5f);
  animator->Play("Fire");  // the same state again: back to its start
  // No step lies between Play and these checks: Play itself rewinds the time and writes the first
  // pose. The earlier 0.6 would otherwise still show in x.
  EXPECT_EQ(animator->GetNormalizedTime(), 0);
  EXPECT_NEAR(unit->transform.localPosition.x, 0, 1e-5f);
  Step(0.25f);
  EXPECT_NEAR(unit->transform.localPosition.x, 0.25f, 1e-5f);
}

// The name is looked up before anything changes, so a misspelt state costs one log line and leaves
// both the current state and its time alone.
TEST_F(AnimatorTest, UnknownStateLogsOneLineAndKeepsTheCurrentOne) {
  animator->AddState("Idle", Clip("Idle", 1, true));
  unit->SetActive(true);
  Step(0.4f);
  log::Capture logs;
  animator->Play("Dmage");
  EXPECT_EQ(logs.lines().size(), 1u);
  EXPECT_TRUE(logs.Contains("Dmage"));
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
  EXPECT_NEAR(animator->GetNormalizedTime(), 0.4f, 1e-5f);  // not restarted either
}

TEST_F(AnimatorTest, SpeedsAndTimeScaleMultiply) {
  // The last argument is the state's own speed, which multiplies with the animator's speed set on
  // the next line.
  animator->AddState("Run", Clip("Run", 10, false), 2);
  animator->speed = 1.5f;
  unit->SetActive(true);
  scene.time.timeScale = 0.5f;
  // Run is used because the time scale belongs to the scene's clock. The 1.5 s of clip time over a
  // 10 s clip gives the 0.15 expected below.
  Run(1, 0.1f);  // 1 s of real time -> 0.5 s scaled -> x1.5 x2 = 1.5 s of clip
  EXPECT_NEAR(animator->GetNormalizedTime(), 0.15f, 1e-4f);
  // A scale of 0 freezes the clip: ten more frames leave the normalized time at 0.15.
  scene.time.timeScale = 0;
  Run(1, 0.1f);
  EXPECT_NEAR(animator->GetNormalizedTime(), 0.15f, 1e-4f);
}

// ---- parameters and transitions ----

class TransitionTest : public AnimatorTest {
protected:
  // GoogleTest calls this after the fixture's constructor, so the graph is built on the inactive
  // unit and Idle, added first, is playing when a test body starts. States and parameters have
  // separate names: "Walk" and "Dead" are each used for both.
  void SetUp() override {
    animator->AddState("Idle", Clip("Idle", 1, true));
    animator->AddState("Walk", Clip("Walk", 1, true));
    animator->AddState("Damage", Clip("Damage", 0.5f, false));
    animator->AddState("Dead", Clip("Dead", 1, false));
    animator->AddBool("Walk");
    animator->AddBool("Dead");
    animator->AddTrigger("Fire");
    animator->AddTransition({"Idle", "Walk", {{"Walk", true}}});
    animator->AddTransition({"Walk", "Idle", {{"Walk", false}}});
    // A trigger condition names the parameter and needs no value.
    animator->AddTransition({"Idle", "Damage", {{"Fire"}}});
    // There is no condition here, just an exit time of 1 in normalized units: one full pass of
    // Damage, which is 0.5 s.
    animator->AddTransition({"Damage", "Idle", {}, true, 1});
    // An empty source name makes the rule apply from any state.
    animator->AddTransition({"", "Dead", {{"Dead", true}}});
    unit->SetActive(true);
  }
};

TEST_F(TransitionTest, BoolsDriveTransitionsBothWays) {
  Step(0.1f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
  animator->SetBool("Walk", true);
  EXPECT_TRUE(animator->GetBool("Walk"));
  Step(0.1f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Walk");
  Step(0.1f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Walk");  // the bool stays set: no flip-flop
  animator->SetBool("Walk", false);
  Step(0.1f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
}

// Taking Idle to Damage clears the trigger. Were it still set, the step after the return to Idle
// would enter Damage again.
TEST_F(TransitionTest, TriggerIsConsumedByOneTransition) {
  animator->SetTrigger("Fire");
  Step(0.1f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Damage");
  Step(0.5f);  // the exit time brings it back
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
  Step(0.1f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");  // the trigger was spent
  animator->SetTrigger("Fire");
  // Resetting before the next step withdraws the request, since triggers are looked at during an
  // update and not when they are set.
  animator->ResetTrigger("Fire");
  Step(0.1f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
}

// An unused trigger stays pending. Clearing the bool takes Walk to Idle in one step, and the
// pending trigger takes Idle to Damage in the next: the first of these steps takes a single
// transition although the second is already possible.
TEST_F(TransitionTest, TriggerWaitsForAStateThatUsesIt) {
  animator->SetBool("Walk", true);
  Step(0.1f);
  animator->SetTrigger("Fire");  // Walk has no rule for it
  Step(0.1f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Walk");
  animator->SetBool("Walk", false);
  Step(0.1f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
  Step(0.1f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Damage");
}

// The first step enters Damage at time 0. After 0.45 s the clip is at 0.9 of its length and must
// stay; 0.05 s more brings it to 1 and the exit rule applies.
TEST_F(TransitionTest, ExitTimeWaitsForTheClipEnd) {
  animator->SetTrigger("Fire");
  Step(0.01f);
  Step(0.45f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Damage");
  Step(0.05f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
}

TEST_F(TransitionTest, AnyStateTransitionLeavesEveryStateButNotItself) {
  animator->SetBool("Walk", true);
  Step(0.1f);
  animator->SetBool("Dead", true);
  Step(0.1f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Dead");
  Step(0.3f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Dead");
  // The value is 0.3 and not 0.4 because the step that takes a transition does not count towards
  // the new state's time.
  EXPECT_NEAR(animator->GetNormalizedTime(), 0.3f, 1e-5f);  // not re-entered every update
}

// A parameter is matched by both name and kind. Had the first call set the trigger or the second
// the bool, Idle would have left for Damage or Walk on the step below.
TEST_F(TransitionTest, UnknownParametersLogAndChangeNothing) {
  log::Capture logs;
  animator->SetBool("Fire", true);  // a trigger, not a bool
  animator->SetTrigger("Walk");     // a bool, not a trigger
  animator->SetBool("Run", true);
  EXPECT_EQ(logs.lines().size(), 3u);
  Step(0.1f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
}

// The faults are an unknown target state, an unknown parameter, and a rule with neither condition
// nor exit time. The capture starts after the AddTransition calls, so the three lines it holds
// come from activation.
TEST_F(AnimatorTest, BrokenTransitionsAreLoggedAndLeftOut) {
  animator->AddState("A", Clip("A", 1, true));
  animator->AddState("B", Clip("B", 1, true));
  animator->AddBool("go");
  animator->AddTransition({"A", "C", {{"go", true}}});
  animator->AddTransition({"A", "B", {{"gone", true}}});
  animator->AddTransition({"A", "B", {}});  // would fire every update
  log::Capture logs;
  unit->SetActive(true);
  EXPECT_EQ(logs.lines().size(), 3u);
  // Meets the first rule's condition, so staying in A shows that the rule was dropped and not
  // merely waiting.
  animator->SetBool("go", true);
  Step(0.1f);
  EXPECT_EQ(animator->GetCurrentStateName(), "A");
}

// ---- events ----

class EventTest : public AnimatorTest {
protected:
  // Names the state after the clip and activates the unit before the handlers are registered. An
  // event at time 0 is still heard, because it fires on the first step and not on activation.
  void Use(std::shared_ptr<AnimationClip> clip) {
    animator->AddState(clip->name, clip);
    unit->SetActive(true);
    // The lambda copies n, a pointer to a string literal, so it stays valid after the loop ends.
    for (const char* n : {"A", "B", "C", "Hit"})
      animator->OnEvent(n, [this, n] { fired.push_back(n); });
  }
  std::string Fired() const {
    std::string s;
    for (auto& f : fired) s += f;
    return s;
  }
  std::vector<std::string> fired;
};

// The events are added out of time order and must fire sorted. Each pass lasts 0.2 s, so the fifth
// begins at 0.8 and its A is due at 0.85: 0.81 is too early and 0.86 is late enough.
TEST_F(EventTest, LoopingEventsFireOncePerPassInOrderEvenWhenFramesSkipThem) {
  auto clip = Clip("Loop", 0.2f, true);
  clip->AddEvent(0.15f, "C");
  clip->AddEvent(0.05f, "A");
  clip->AddEvent(0.1f, "B");
  Use(clip);
  Step(0.01f);
  EXPECT_EQ(Fired(), "");
  Step(0.1f);  // 0.11: A and B
  EXPECT_EQ(Fired(), "AB");
  Step(0.7f);  // 0.81: C of the first pass, three whole passes, nothing yet of the fifth
  EXPECT_EQ(Fired(), "ABCABCABCABC");
  Step(0.05f);  // 0.86
  EXPECT_EQ(Fired(), "ABCABCABCABCA");
}

// Each 0.25 s frame covers two and a half passes, so passes are split across frames. Fifteen
// passes of two events make 30, and strict alternation rules out a lost or doubled event at a
// frame boundary.
TEST_F(EventTest, FramesOfTheSceneFireEachPassOnce) {
  auto clip = Clip("Loop", 0.1f, true);
  clip->AddEvent(0.02f, "A");
  clip->AddEvent(0.07f, "B");
  Use(clip);
  for (int i = 0; i < 6; ++i) scene.Frame(0.25f);  // 1.5 s: 15 passes
  ASSERT_EQ(fired.size(), 30u);
  for (size_t i = 0; i < fired.size(); ++i) EXPECT_EQ(fired[i], i % 2 ? "B" : "A") << i;
}

// A step of no length fires the event at 0, and the event at exactly the clip's end fires once.
// Later steps past the end add nothing.
TEST_F(EventTest, NonLoopingEventsFireOnceAndEdgeTimesCount) {
  auto clip = Clip("Fire", 0.5f, false);
  clip->AddEvent(0, "A");
  clip->AddEvent(0.25f, "Hit");
  clip->AddEvent(0.5f, "C");
  Use(clip);
  Step(0);
  EXPECT_EQ(Fired(), "A");
  Step(3);
  EXPECT_EQ(Fired(), "AHitC");
  Step(3);
  EXPECT_EQ(Fired(), "AHitC");
  animator->Play("Fire");  // a new pass fires them again
  Step(1);
  EXPECT_EQ(Fired(), "AHitCAHitC");
}

TEST_F(EventTest, EventsReachReceiversOnTheObject) {
  // Added while the unit is still inactive. The receiver and the handlers registered by name both
  // hear the same event.
  auto* receiver = unit->AddComponent<EventLog>();
  auto clip = Clip("Fire", 0.5f, false);
  clip->AddEvent(0.25f, "Hit");
  Use(clip);
  Step(0.3f);
  EXPECT_EQ(receiver->heard, std::vector<std::string>{"Hit"});
  EXPECT_EQ(Fired(), "Hit");
}

TEST_F(EventTest, PlayFromAHandlerAbandonsTheRestOfThePass) {
  auto a = Clip("First", 1, false);
  a->AddEvent(0.1f, "Hit");
  a->AddEvent(0.2f, "C");
  auto b = Clip("Second", 1, false);
  b->AddEvent(0.5f, "B");
  animator->AddState("Second", b);
  // "Second" is added first and would otherwise be the default. The name is given here before Use
  // adds the state it refers to.
  animator->SetDefaultState("First");
  Use(a);
  // This joins the recording handler for the same name instead of replacing it, so Hit is still
  // recorded. The 0.3 s step spans both events of the first clip, and the switch happens between
  // them.
  animator->OnEvent("Hit", [this] { animator->Play("Second"); });
  Step(0.3f);
  EXPECT_EQ(Fired(), "Hit");  // C belonged to the abandoned pass
  EXPECT_EQ(animator->GetCurrentStateName(), "Second");
  Step(0.5f);
  EXPECT_EQ(Fired(), "HitB");
}

TEST_F(EventTest, RemovedHandlersAreNotCalled) {
  auto clip = Clip("Fire", 0.5f, false);
  clip->AddEvent(0.1f, "Hit");
  Use(clip);
  animator->RemoveEventHandlers("Hit");
  Step(0.3f);
  EXPECT_EQ(Fired(), "");
}

// ---- lifecycle ----

TEST_F(EventTest, DeactivationStopsTheAnimatorAndReactivationRestartsIt) {
  auto clip = Clip("Loop", 1, true);
  clip->AddCurve("", ClipProperty::PositionX, Curve({{0, 0}, {1, 1}}));
  clip->AddEvent(0.5f, "Hit");
  // The second argument is the default value. It is changed after activation so that the final
  // check can tell a restored default from a kept value.
  animator->AddBool("Walk", true);
  Use(clip);
  animator->SetBool("Walk", false);
  Run(0.3f);
  const float x = unit->transform.localPosition.x;
  EXPECT_GT(x, 0.2f);

  unit->SetActive(false);
  EXPECT_EQ(animator->GetCurrentStateName(), "");
  // Two seconds would pass the event at 0.5 twice if the animator still ran. The last pose stays
  // as it was; it is not reset on deactivation.
  Run(2);
  EXPECT_EQ(Fired(), "");
  EXPECT_EQ(unit->transform.localPosition.x, x);

  unit->SetActive(true);
  EXPECT_EQ(animator->GetCurrentStateName(), "Loop");
  EXPECT_EQ(animator->GetNormalizedTime(), 0);
  EXPECT_TRUE(animator->GetBool("Walk"));  // back to its default
  // Activation writes the first pose at once, before a frame has run.
  EXPECT_EQ(unit->transform.localPosition.x, 0);
}

// The activation curve drops at 0.5, so the step to 0.6 turns the unit off from inside its own
// update. The next call reaches Advance directly, past the event at 0.75, and must do nothing.
TEST_F(EventTest, AClipThatSwitchesItsOwnObjectOffStops) {
  auto clip = Clip("Vanish", 1, false);
  clip->AddCurve("", ClipProperty::Active, Curve({{0, 1}, {0.5f, 0}}));
  clip->AddEvent(0.75f, "Hit");
  Use(clip);
  Step(0.6f);
  EXPECT_FALSE(unit->activeSelf());
  Step(1);
  EXPECT_EQ(Fired(), "");
}

TEST_F(AnimatorTest, InstantiatedCopyAnimatesItsOwnTreeWithoutTheOriginalsHandlers) {
  auto clip = Clip("Wave", 1, false);
  clip->AddCurve("arm", ClipProperty::PositionY, Curve({{0, 0}, {1, 5}}));
  clip->AddEvent(0.5f, "Hit");
  animator->AddState("Wave", clip);
  int originalHits = 0;
  animator->OnEvent("Hit", [&] { ++originalHits; });

  // The source is inactive, so the copy is activated separately and then starts its own default
  // state.
  GameObject* copy = scene.Instantiate(*unit);
  copy->SetActive(true);
  auto* copied = copy->GetComponent<Animator>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetCurrentStateName(), "Wave");
  int copyHits = 0;
  copied->OnEvent("Hit", [&] { ++copyHits; });
  copied->Advance(0.6f);
  // At 0.6 s the curve from 0 to 5 gives 3, on the arm found under the copy: paths are resolved in
  // the tree the animator belongs to.
  EXPECT_NEAR(copy->transform.Find("arm")->localPosition.y, 3, 1e-5f);
  EXPECT_EQ(arm->transform.localPosition.y, 0);  // the template is untouched
  EXPECT_EQ(copyHits, 1);
  EXPECT_EQ(originalHits, 0);
}

}  // namespace
