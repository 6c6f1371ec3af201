/*
 * Checks the conversions between world units, reference-screen pixels (1080 x 1920, y down) and
 * viewport fractions (0 to 1, y up). Tables and round trips test CameraView as a plain value
 * first, then the Camera component, which must give the same mapping from its object's transform.
 * The Camera::main tests change tags, activity and lifetime step by step, so each expectation
 * depends on the steps before it. The Letterbox tests cover the last stage, from reference pixels
 * to a window of another shape and back.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

using namespace engine;
using namespace engine::render;

namespace {

void ExpectNear(Vec2 a, Vec2 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}

struct KnownPoint {
  Vec2 world, screen;
};

TEST(CameraView, MapsWorldToReferencePixelsWithYDown) {
  CameraView v;  // at the origin, half height 5, 9:16
  const KnownPoint table[] = {
      {{0, 0}, {540, 960}},          // centre
      {{0, 5}, {540, 0}},            // top edge
      {{0, -5}, {540, 1920}},        // bottom edge
      {{-2.8125f, 0}, {0, 960}},     // left edge: half width = 5 * 9 / 16
      {{2.8125f, -5}, {1080, 1920}}, // bottom right corner
      {{1, 1}, {540 + 192, 960 - 192}},  // 1920 / 10 = 192 pixels per unit
  };
  for (const auto& p : table) {
    ExpectNear(v.WorldToScreen(p.world), p.screen);
    ExpectNear(v.ScreenToWorld(p.screen), p.world);
  }
  EXPECT_FLOAT_EQ(v.pixelsPerUnit(), 192);
}

TEST(CameraView, ViewportRunsFromBottomLeft) {
  CameraView v;
  v.position = {10, -4};
  v.orthographicSize = 8;
  // The half width is 8 * 9 / 16 = 4.5, so the view spans x 5.5 to 14.5 and y -12 to 4.
  ExpectNear(v.ViewportToWorld({0, 0}), {10 - 8 * kReferenceAspect, -12});
  ExpectNear(v.ViewportToWorld({1, 1}), {10 + 8 * kReferenceAspect, 4});
  ExpectNear(v.ViewportToWorld({0.5f, 0.5f}), {10, -4});
  ExpectNear(CameraView::ScreenToViewport({0, 0}), {0, 1});
  ExpectNear(CameraView::ScreenToViewport({1080, 1920}), {1, 0});
  // The y axis turns over between the two spaces: (1 - 0.75) * 1920 = 480.
  ExpectNear(CameraView::ViewportToScreen({0.25f, 0.75f}), {270, 480});
}

TEST(CameraView, ConversionsRoundTrip) {
  const CameraView views[] = {
      {{0, 0}, 5, kReferenceAspect},
      {{-12.5f, 3.25f}, 7.5f, kReferenceAspect},
      {{100, -40}, 2, 16.f / 9.f},  // a camera drawn to a landscape window
  };
  const Vec2 points[] = {{0, 0}, {1, -1}, {-3.7f, 8.2f}, {250, 13}, {-0.001f, 0.001f}};
  for (const CameraView& v : views)
    for (Vec2 p : points) {
      ExpectNear(v.ScreenToWorld(v.WorldToScreen(p)), p);
      ExpectNear(v.ViewportToWorld(v.WorldToViewport(p)), p);
      ExpectNear(CameraView::ViewportToScreen(CameraView::ScreenToViewport(p)), p);
      // The direct route and the one through the viewport must agree, also for points far outside
      // the view, so neither may clamp.
      ExpectNear(v.WorldToScreen(p), CameraView::ViewportToScreen(v.WorldToViewport(p)));
    }
}

TEST(Camera, ComponentFollowsItsTransform) {
  Scene scene;
  auto* obj = scene.CreateObject("Main Camera");
  auto* cam = obj->AddComponent<Camera>();
  cam->orthographicSize = 10;
  obj->transform.localPosition = {3, 4, -10};
  ExpectNear(cam->ScreenToWorldPoint(Vec3(540, 960, 0)).xy(), {3, 4});
  // The point lies 10 units above the camera, exactly its half height, so it lands on the top
  // edge, y = 0.
  ExpectNear(cam->WorldToScreenPoint(Vec3(3, 14, 0)).xy(), {540, 0});
  ExpectNear(cam->ViewportToWorldPoint(Vec3(1, 0, 0)).xy(), {3 + 10 * kReferenceAspect, -6});
  ExpectNear(cam->WorldToViewportPoint(Vec3(3, 4, 0)).xy(), {0.5f, 0.5f});
  ExpectNear(cam->ScreenToViewportPoint(Vec3(1080, 0, 0)).xy(), {1, 1});
}

TEST(Camera, MainPrefersTheMainCameraTagAndSkipsDisabledOnes) {
  Scene scene;
  EXPECT_EQ(Camera::main(), nullptr);
  auto* first = scene.CreateObject("first")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), first);
  auto* tagged = scene.CreateObject("tagged");
  tagged->tag = "MainCamera";
  auto* main = tagged->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), main);
  tagged->SetActive(false);
  EXPECT_EQ(Camera::main(), first);
  // With the tagged object inactive and this one disabled, no candidate is left.
  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  tagged->SetActive(true);
  EXPECT_EQ(Camera::main(), main);
  // The first camera is still disabled here, so destroying the tagged one must give null and not a
  // stale pointer.
  scene.DestroyImmediate(tagged);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST(Camera, MainIsClearedWhenTheSceneGoes) {
  {
    Scene scene;
    scene.CreateObject("cam")->AddComponent<Camera>();
    // Without this check the last expectation would also pass if the camera had never been found.
    ASSERT_NE(Camera::main(), nullptr);
  }
  EXPECT_EQ(Camera::main(), nullptr);
}

struct LetterboxCase {
  int w, h;
  Rect viewport;
  float scale;
};

TEST(Letterbox, FitsTheReferenceScreenCentred) {
  const LetterboxCase table[] = {
      {1080, 1920, {0, 0, 1080, 1920}, 1},
      {540, 960, {0, 0, 540, 960}, 0.5f},
      {1920, 1080, {656, 0, 607.5f, 1080}, 0.5625f},  // landscape: bars left and right
      {1080, 2400, {0, 240, 1080, 1920}, 1},          // a tall phone: bars above and below
      {720, 720, {157, 0, 405, 720}, 0.375f},
  };
  for (const auto& c : table) {
    const Letterbox l = Letterbox::Fit(c.w, c.h);
    EXPECT_FLOAT_EQ(l.scale, c.scale) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(l.viewport.x, c.viewport.x) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(l.viewport.y, c.viewport.y) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(l.viewport.w, c.viewport.w) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(l.viewport.h, c.viewport.h) << c.w << "x" << c.h;
  }
}

TEST(Letterbox, MapsWindowPointsToReferencePixels) {
  const Letterbox l = Letterbox::Fit(1920, 1080);
  ExpectNear(l.ToReference(l.viewport.Center()), {540, 960});
  // The picture's centre is 656 + 303.75 = 959.75, so window x 960 is 0.25 / 0.5625 = 0.44
  // reference pixels off, hence the wider tolerance.
  ExpectNear(l.ToReference({960, 540}), {540, 960}, 0.5f);  // the offset is whole pixels
  ExpectNear(l.ToReference({656, 0}), {0, 0});
  ExpectNear(l.ToReference({656 + 607.5f, 1080}), {1080, 1920});
  EXPECT_FALSE(l.Contains({100, 540}));  // on the left bar
  EXPECT_TRUE(l.Contains({960, 540}));
  for (Vec2 p : {Vec2{0, 0}, Vec2{123.5f, 1800}, Vec2{1080, 1920}}) ExpectNear(l.ToReference(l.ToOutput(p)), p);
}

}  // namespace
