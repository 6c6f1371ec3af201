/*
 * Checks how anchors, pivot, position and size turn into a rectangle. A table of cases calls the
 * static RectTransform::Compute directly with a fixed parent, so a failure there is pure
 * arithmetic. The fixture tests then build real objects under a canvas and read the rectangle back
 * through the component, which adds parent scale and the setters.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/RectTransform.h"
#include "support/CaseNames.h"

using namespace engine;
using namespace engine::ui;

namespace {

struct AnchorCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, pos, size;
  Rect expected;
};

// Makes gtest print the case's name on a failure instead of a dump of its raw bytes; it finds this
// overload by argument type, so it must stay in the namespace of AnchorCase.
void PrintTo(const AnchorCase& c, std::ostream* os) { *os << c.name; }

// Parent 1000 x 500 at (100, 200); y grows downwards.
const Rect kParent{100, 200, 1000, 500};

class AnchorMath : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(AnchorMath, RectInParent) {
  const AnchorCase& c = GetParam();
  Rect r = RectTransform::Compute(kParent, c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size);
  EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.name;
  EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.name;
  EXPECT_FLOAT_EQ(r.w, c.expected.w) << c.name;
  EXPECT_FLOAT_EQ(r.h, c.expected.h) << c.name;
}

// Size is added to the span between the anchors, and the pivot picks the point that pos moves. In
// the insets case the width is 1000 - 30 = 970; the pivot lands at 100 + 500 - 5 = 595, so the
// left edge is 595 - 0.5 * 970 = 110. That leaves 10 on the left and 1100 - 1080 = 20 on the
// right.
INSTANTIATE_TEST_SUITE_P(
    Table, AnchorMath,
    ::testing::Values(
        AnchorCase{"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {500, 400, 200, 100}},
        AnchorCase{"centred moved down-right", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {30, 40}, {200, 100}, {530, 440, 200, 100}},
        AnchorCase{"top-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 60}, {110, 220, 50, 60}},
        AnchorCase{"bottom-right corner, pivot bottom-right", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {50, 60}, {1040, 620, 50, 60}},
        AnchorCase{"pivot top-left at centre anchor", {.5f, .5f}, {.5f, .5f}, {0, 0}, {0, 0}, {200, 100}, {600, 450, 200, 100}},
        AnchorCase{"stretch all", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {100, 200, 1000, 500}},
        AnchorCase{"stretch with insets 10/20/30/40", {0, 0}, {1, 1}, {.5f, .5f}, {-5, -5}, {-30, -70}, {110, 230, 970, 430}},
        AnchorCase{"top band 120 high", {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 120}, {100, 200, 1000, 120}},
        AnchorCase{"bottom band, 15 up", {0, 1}, {1, 1}, {.5f, 1}, {0, -15}, {0, 80}, {100, 605, 1000, 80}},
        AnchorCase{"right half", {.5f, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {600, 200, 500, 500}},
        AnchorCase{"stretch wider than parent", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {100, 0}, {50, 200, 1100, 500}}),
    CaseNames::ByName());

class RectTransformTree : public uitest::UiTest {};

TEST_F(RectTransformTree, ChildOfRootCanvasLaysOutAgainstReferenceScreen) {
  GameObject* canvas = b.Canvas("Canvas");
  GameObject* panel = b.Object(canvas, "panel", Place::At({1, 0}, {300, 200}, {-20, 40}));
  // The right edge sits 20 inside the 1080-wide reference, so x is 1080 - 20 - 300 = 760; the y
  // offset of 40 counts down from the top.
  EXPECT_EQ(panel->GetComponent<RectTransform>()->GetScreenRect(), (Rect{1080 - 20 - 300, 40, 300, 200}));
}

TEST_F(RectTransformTree, ParentScaleShrinksChildrenAroundParentPivot) {
  GameObject* canvas = b.Canvas("Canvas");
  GameObject* panel = b.Object(canvas, "panel", Place::Center({400, 400}));
  GameObject* child = b.Object(panel, "child", Place::At({0, 0}, {100, 100}));
  panel->transform.localScale = {0.5f, 0.5f, 1};
  // The panel shrinks to 200 x 200 around the screen centre; its top-left child goes with it.
  EXPECT_EQ(panel->GetComponent<RectTransform>()->GetScreenRect(), (Rect{440, 860, 200, 200}));
  // The child keeps its own scale of 1, yet its 100 units come out as 50 because the parent's 0.5
  // applies to it too.
  EXPECT_EQ(child->GetComponent<RectTransform>()->GetScreenRect(), (Rect{440, 860, 50, 50}));
}

TEST_F(RectTransformTree, SetScreenPositionPutsPivotOnThePointEvenUnderScale) {
  GameObject* canvas = b.Canvas("Canvas");
  GameObject* panel = b.Object(canvas, "panel", Place::Center({400, 400}));
  panel->transform.localScale = {2, 2, 1};
  GameObject* icon = b.Object(panel, "icon", Place::Center({10, 10}, {33, -12}));
  auto* rt = icon->GetComponent<RectTransform>();
  // The icon starts off centre under a parent scaled by 2, so the setter has to undo both the
  // offset and the scale to land on the point.
  rt->SetScreenPosition({100, 300});
  const Vec2 p = rt->GetScreenPivot();
  EXPECT_NEAR(p.x, 100, 1e-3);
  EXPECT_NEAR(p.y, 300, 1e-3);
}

TEST_F(RectTransformTree, SizeWithCurrentAnchorsKeepsStretchAnchors) {
  GameObject* canvas = b.Canvas("Canvas");
  GameObject* bar = b.Object(canvas, "bar", Place::Top(100));
  auto* rt = bar->GetComponent<RectTransform>();
  // Axis 0 is x. The bar is stretched across 1080, so a width of 500 has to come from a size term
  // of 500 - 1080 = -580, with the anchors left alone.
  rt->SetSizeWithCurrentAnchors(0, 500);
  EXPECT_FLOAT_EQ(rt->size().x, 500);
  EXPECT_EQ(rt->anchorMax, (Vec2{1, 0}));
}

}  // namespace
