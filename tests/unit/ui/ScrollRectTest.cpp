#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// A 600 x 800 viewport at the screen centre (y 560..1360) holding 10 rows of 200: 1200 hidden.
class Scroll : public uitest::UiTest {
protected:
  GameObject* canvas = b.Canvas("Canvas");
  ScrollRect* sv = b.ScrollView(canvas, Place::Center({600, 800}));

  void SetUp() override {
    for (int i = 0; i < 10; ++i) b.Panel(sv->content.get(), Place::At({0, 0}, {600, 200}), {}, "row");
    Frame();
  }
  float y() const { return sv->content->anchoredPosition.y; }
  // Drags by dy in steps of 20 pixels per frame, then lets go.
  void Fling(float dy, Vec2 from = {540, 960}) {
    Down(from);
    const int steps = static_cast<int>(std::fabs(dy) / 20);
    for (int i = 1; i <= steps; ++i) Move({from.x, from.y + dy * i / steps});
    Up({from.x, from.y + dy});
  }
  int FramesToRest(int limit = 1200) {
    for (int i = 0; i < limit; ++i) {
      Frame();
      if (sv->velocity == Vec2{} && !sv->dragging()) {
        const float a = y();
        Frame();
        if (y() == a) return i;
      }
    }
    return -1;
  }
};

TEST_F(Scroll, ContentGrowsToHoldItsRows) {
  EXPECT_FLOAT_EQ(sv->content->size().y, 2000);
  EXPECT_FLOAT_EQ(sv->verticalNormalizedPosition(), 1);  // the top is shown first
}

TEST_F(Scroll, DragFollowsTheFingerInsideTheBounds) {
  Down({540, 1200});
  Move({540, 1180});  // past the threshold: the drag starts here
  Move({540, 880});
  EXPECT_TRUE(sv->dragging());
  EXPECT_FLOAT_EQ(y(), -300);
  Up({540, 880});
  EXPECT_FALSE(sv->dragging());
}

TEST_F(Scroll, InertiaGlidesOnAndComesToRest) {
  Fling(-300);
  const float released = y();
  EXPECT_LT(sv->velocity.y, -100);  // moving up when released
  ASSERT_GE(FramesToRest(), 0);
  EXPECT_LT(y(), released - 20);    // kept going after the finger left
  EXPECT_GE(y(), -1200);            // and never left the bounds
  EXPECT_EQ(sv->velocity, Vec2{});
}

TEST_F(Scroll, WithoutInertiaStopsWhereReleased) {
  sv->inertia = false;
  Fling(-300);
  const float released = y();
  Frame(30);
  EXPECT_FLOAT_EQ(y(), released);
}

TEST_F(Scroll, ElasticPullPastTheTopSpringsBackToTheEdge) {
  Fling(+400);  // pulling down at the top
  EXPECT_GT(y(), 0);
  EXPECT_LT(y(), 400 - 20);  // the rubber band gives less than the finger moved
  ASSERT_GE(FramesToRest(), 0);
  EXPECT_NEAR(y(), 0, 1e-3);
}

TEST_F(Scroll, ElasticPullPastTheBottomSpringsBack) {
  sv->SetVerticalNormalizedPosition(0);
  Frame();
  Fling(-400);
  EXPECT_LT(y(), -1200);
  ASSERT_GE(FramesToRest(), 0);
  EXPECT_NEAR(y(), -1200, 1e-3);
  EXPECT_NEAR(sv->verticalNormalizedPosition(), 0, 1e-5);
}

TEST_F(Scroll, ClampedNeverPassesTheEdgeEvenWithAFastFling) {
  sv->movementType = ScrollRect::MovementType::Clamped;
  Fling(-1000);
  for (int i = 0; i < 300; ++i) {
    Frame();
    ASSERT_GE(y(), -1200);
    ASSERT_LE(y(), 0);
  }
  EXPECT_NEAR(y(), -1200, 1e-3);
  EXPECT_EQ(sv->velocity, Vec2{});
}

TEST_F(Scroll, NormalizedPositionRoundTrip) {
  for (float v : {0.f, 0.25f, 0.5f, 0.8f, 1.f}) {
    sv->SetVerticalNormalizedPosition(v);
    EXPECT_NEAR(sv->verticalNormalizedPosition(), v, 1e-5) << v;
    EXPECT_NEAR(y(), -(1 - v) * 1200, 1e-3) << v;
  }
  Frame(5);  // an in-bounds position stays put
  EXPECT_NEAR(sv->verticalNormalizedPosition(), 1.f, 1e-5);
}

TEST_F(Scroll, ContentShorterThanViewportCannotScroll) {
  for (size_t i = sv->content->transform().childCount(); i-- > 2;) scene.DestroyImmediate(&sv->content->transform().GetChild(i)->gameObject());
  Frame();
  EXPECT_FLOAT_EQ(sv->content->size().y, 400);
  Fling(-300);
  ASSERT_GE(FramesToRest(), 0);
  EXPECT_NEAR(y(), 0, 1e-3);  // sprung back to the top
  const float rest = y();
  sv->SetVerticalNormalizedPosition(0);  // nothing hidden: nothing to move
  EXPECT_EQ(y(), rest);
}

TEST_F(Scroll, HorizontalAxisOnlyMovesWhenEnabled) {
  Down({540, 1200});
  Move({560, 1180});
  Move({740, 900});
  Up({740, 900});
  EXPECT_FLOAT_EQ(sv->content->anchoredPosition.x, 0);
}

TEST_F(Scroll, ValueChangedReportsTheNewPosition) {
  std::vector<float> seen;
  sv->onValueChanged.AddListener([&](Vec2 p) { seen.push_back(p.y); });
  sv->SetVerticalNormalizedPosition(0.5f);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NEAR(seen[0], 0.5f, 1e-5);
}

TEST(SmoothDamp, ReachesTargetWithoutOvershoot) {
  float v = 0, x = 0;
  for (int i = 0; i < 600; ++i) {
    x = SmoothDamp(x, 100, v, 0.1f, 1 / 60.f);
    ASSERT_LE(x, 100);
  }
  EXPECT_NEAR(x, 100, 1e-3);
}

}  // namespace
