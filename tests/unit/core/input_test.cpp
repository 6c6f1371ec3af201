#include <gtest/gtest.h>

#include "engine/core/Input.h"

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
