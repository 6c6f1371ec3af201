#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Scene.h"

using namespace engine;

TEST(InputTest, PressAndReleaseQueuedTogetherStillGiveADownFrame) {
  Input in;
  in.Queue({InputEvent::Kind::TouchDown, {100, 200}});
  in.Queue({InputEvent::Kind::TouchUp, {110, 210}});
  in.BeginFrame();
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  EXPECT_TRUE(in.GetMouseButton(0));
  EXPECT_FALSE(in.GetMouseButtonUp(0));
  EXPECT_EQ(in.mousePosition(), (Vec2{100, 200}));
  in.BeginFrame();
  EXPECT_FALSE(in.GetMouseButtonDown(0));
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  EXPECT_EQ(in.mousePosition(), (Vec2{110, 210}));
  in.BeginFrame();
  EXPECT_FALSE(in.GetMouseButtonUp(0));
  EXPECT_FALSE(in.GetMouseButton(0));
}

TEST(InputTest, KeysAreDownForOneFrameAndHeldUntilReleased) {
  Input in;
  InputEvent k{InputEvent::Kind::KeyDown};
  k.key = "space";
  in.Queue(k);
  in.BeginFrame();
  EXPECT_TRUE(in.GetKeyDown("space"));
  in.BeginFrame();
  EXPECT_FALSE(in.GetKeyDown("space"));
  EXPECT_TRUE(in.GetKey("space"));
}

namespace {
InputEvent Focus(bool gained) {
  InputEvent e{InputEvent::Kind::Focus};
  e.flag = gained;
  return e;
}

struct FocusListener : Component {
  std::vector<bool> calls;
  void OnApplicationFocus(bool focus) override { calls.push_back(focus); }
};
}  // namespace

TEST(InputTest, FocusChangesOneAFrameSoALossAndARegainBothArrive) {
  Input in;
  EXPECT_TRUE(in.hasFocus());
  in.Queue(Focus(true));  // already focused: no change
  in.BeginFrame();
  EXPECT_FALSE(in.focusChanged());
  in.Queue(Focus(false));
  in.Queue(Focus(true));
  in.BeginFrame();
  EXPECT_TRUE(in.focusChanged());
  EXPECT_FALSE(in.hasFocus());
  in.BeginFrame();
  EXPECT_TRUE(in.focusChanged());
  EXPECT_TRUE(in.hasFocus());
  in.BeginFrame();
  EXPECT_FALSE(in.focusChanged());
}

TEST(InputTest, TheSceneTellsItsComponentsWhenTheFocusChanges) {
  Scene scene;
  auto* listener = scene.CreateObject("Listener")->AddComponent<FocusListener>();
  scene.Frame(1 / 60.f);
  scene.input.Queue(Focus(false));
  scene.Frame(1 / 60.f);
  scene.Frame(1 / 60.f);
  scene.input.Queue(Focus(true));
  scene.Frame(1 / 60.f);
  EXPECT_EQ(listener->calls, (std::vector<bool>{false, true}));
}
