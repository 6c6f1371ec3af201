/*
 * Feeds queued events to the input state and checks what each frame reports. Events wait in the
 * queue until BeginFrame takes them, which the first two tests call directly and the focus test
 * reaches through Scene::Frame. Down and up hold for a single frame, while the held state lasts
 * from press to release.
 */
#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "engine/core/Scene.h"

using namespace engine;

TEST(InputTest, PressAndReleaseQueuedTogetherStillGiveADownFrame) {
  Input in;
  in.Queue({InputEvent::Kind::TouchDown, {100, 200}});
  in.Queue({InputEvent::Kind::TouchUp, {110, 210}});
  in.BeginFrame();
  // The release is held back for the next BeginFrame, position included, so the press is seen at
  // (100, 200) and the release a frame later at (110, 210).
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

// The window's focus reaches every component in the frame it happened, once per real change.
TEST(InputTest, FocusChangesReachTheComponentsOncePerChange) {
  struct Listener : Component {
    std::vector<bool> heard;
    void OnApplicationFocus(bool focus) override { heard.push_back(focus); }
  };
  Scene scene;
  auto* l = scene.CreateObject("Listener")->AddComponent<Listener>();
  auto focus = [&](bool on) {
    InputEvent e{InputEvent::Kind::Focus};
    e.flag = on;
    scene.input.Queue(e);
  };
  focus(true);  // already focused: no change
  scene.Frame(1.f / 60);
  EXPECT_TRUE(l->heard.empty());
  focus(false);
  focus(false);
  scene.Frame(1.f / 60);
  // Two equal events in one frame count as one change, so a single false is heard.
  EXPECT_EQ(l->heard, std::vector<bool>{false});
  EXPECT_FALSE(scene.input.focused());
  scene.Frame(1.f / 60);
  EXPECT_EQ(l->heard, std::vector<bool>{false});
  focus(true);
  scene.Frame(1.f / 60);
  EXPECT_EQ(l->heard, (std::vector<bool>{false, true}));
}
