/*
 * Plays touch gestures into a TapRecognizer living in a real Scene and checks which colliders come
 * out of its tap callback. World points go through the camera to screen pixels, are queued as
 * input events and are consumed one per frame, and the colliders reported are collected in `taps`.
 * A table of gestures runs through one parameterised test, while a press on an on-screen control
 * has its own. The callback list and the pending touch are static, so the fixture resets them on
 * both sides of a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "game/battle/TapRecognizer.h"
#include "support/CaseNames.h"

using namespace engine;

namespace {

class TapTest : public ::testing::Test {
protected:
  TapTest() {
    Scene::SetCurrent(&scene);
    TapRecognizer::ResetStatics();
    auto* cam = scene.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    camera = cam->AddComponent<render::Camera>();
    camera->orthographicSize = 5;
    auto* r = scene.CreateObject("Taps");
    recognizer = r->AddComponent<TapRecognizer>();
    // Compared with the movement of a single frame, not the distance from the press: the wobble
    // case ends 12 pixels away yet still taps, since its two steps are about 8.5 pixels each,
    // while one step of 11 is a drag.
    recognizer->sensitivity = 10;
    box = MakeBox("Box", {0, 0});
    other = MakeBox("Other", {3, -3});
    // The delegate holds `this` in a static list, so a subscription left behind would push into a
    // destroyed fixture.
    TapRecognizer::onTap.Add(Delegate<void(Collider2D*)>([this](Collider2D* c) { taps.push_back(c); }));
  }
  ~TapTest() override {
    TapRecognizer::ResetStatics();
    Scene::SetCurrent(nullptr);
  }
  Collider2D* MakeBox(const std::string& name, Vec2 at) {
    auto* obj = scene.CreateObject(name);
    obj->transform.localPosition = Vec3(at);
    return obj->AddComponent<BoxCollider2D>();
  }
  Vec2 ScreenOf(Vec2 world) const { return camera->WorldToScreenPoint(Vec3(world)).xy(); }
  // One event per frame, so the distance between two calls is exactly what the recogniser sees as
  // one frame's movement.
  void Send(InputEvent::Kind kind, Vec2 at) {
    scene.input.Queue({kind, at});
    scene.Frame(1.f / 60.f);
  }

  Scene scene{4};
  render::Camera* camera;
  TapRecognizer* recognizer;
  Collider2D* box;
  Collider2D* other;
  std::vector<Collider2D*> taps;
};

enum class Step { Down, Move, Up };
struct Touch {
  Step step;
  Vec2 offset;  // screen pixels from the box's centre (or the other box with `onOther`)
  bool onOther = false;
};
struct GestureCase {
  const char* name;
  std::vector<Touch> touches;
  int taps;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

class Gestures : public TapTest, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(Gestures, TapOrNot) {
  for (const Touch& t : GetParam().touches) {
    // These points must match where the fixture placed its two boxes, or the offsets would be
    // measured from empty ground.
    const Vec2 at = ScreenOf(t.onOther ? Vec2{3, -3} : Vec2{0, 0}) + t.offset;
    Send(t.step == Step::Down ? InputEvent::Kind::TouchDown
                              : (t.step == Step::Up ? InputEvent::Kind::TouchUp : InputEvent::Kind::TouchMove),
         at);
  }
  EXPECT_EQ(static_cast<int>(taps.size()), GetParam().taps) << GetParam().name;
  for (auto* c : taps) EXPECT_EQ(c, box) << GetParam().name;
  EXPECT_FALSE(TapRecognizer::s_first || TapRecognizer::s_second) << "a finished gesture leaves nothing pending";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Gestures,
    ::testing::Values(
        GestureCase{"press and release", {{Step::Down, {}}, {Step::Up, {}}}, 1},
        GestureCase{"small wobble under the limit", {{Step::Down, {}}, {Step::Move, {6, -6}}, {Step::Move, {12, 0}}, {Step::Up, {12, 0}}}, 1},
        GestureCase{"one fast frame is a drag", {{Step::Down, {}}, {Step::Move, {11, 0}}, {Step::Up, {11, 0}}}, 0},
        GestureCase{"slow drag back to the start", {{Step::Down, {}}, {Step::Move, {30, 0}}, {Step::Move, {0, 0}}, {Step::Up, {}}}, 0},
        GestureCase{"released elsewhere", {{Step::Down, {}}, {Step::Up, {}, true}}, 0},
        GestureCase{"released on empty ground", {{Step::Down, {}}, {Step::Up, {400, 400}}}, 0},
        GestureCase{"began on empty ground", {{Step::Down, {400, 400}}, {Step::Up, {}}}, 0},
        GestureCase{"a drag does not spoil the next tap",
                    {{Step::Down, {}}, {Step::Move, {50, 0}}, {Step::Up, {50, 0}}, {Step::Down, {}}, {Step::Up, {}}}, 1},
        GestureCase{"two taps", {{Step::Down, {}}, {Step::Up, {}}, {Step::Down, {}}, {Step::Up, {}}}, 2}),
    CaseNames::ByName());

TEST_F(TapTest, TouchesOnScreenControlsAreLeftAlone) {
  // A control under the finger marks the press frame; the recogniser ignores that touch.
  class Ui : public System {
  public:
    void BeginFrame(Scene& s) override { s.input.pointerOverUI = s.input.GetMouseButtonDown(0); }
  } ui;
  scene.AddSystem(&ui);
  Send(InputEvent::Kind::TouchDown, ScreenOf({0, 0}));
  // Looked at between press and release, to show that the touch is refused at the press and not
  // merely dropped at the release.
  EXPECT_FALSE(TapRecognizer::s_first);
  Send(InputEvent::Kind::TouchUp, ScreenOf({0, 0}));
  EXPECT_TRUE(taps.empty());
  // `ui` is a local and dies before the fixture's scene, so the scene must let go of its pointer
  // here.
  scene.RemoveSystem(&ui);
}

}  // namespace
