/*
 * Checks where layout groups put their children and how they size themselves. Layouts offers a
 * canvas, a helper that adds a plain child of a given size and one that reads its screen
 * rectangle, with y growing downwards. Groups act when a frame runs or RebuildLayout is called, so
 * tests read positions only after one of these.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

class Layouts : public uitest::UiTest {
protected:
  GameObject* canvas = b.Canvas("Canvas");

  RectTransform* Child(Parent p, Vec2 size) { return b.Object(p, "c", Place::At({0, 0}, size))->GetComponent<RectTransform>(); }
  Rect R(RectTransform* rt) { return rt->GetScreenRect(); }
};

// Padding reads left, right, top, bottom: the first child starts at (100 + 20, 100 + 30). Each
// next one adds height and spacing: 130 + 50 + 10 = 190, then 190 + 80 + 10 = 280.
TEST_F(Layouts, ColumnStacksChildrenWithPaddingAndSpacing) {
  auto* col = b.Column(canvas, Place::Pixels({100, 100, 500, 1000}), 10);
  col->padding = {20, 20, 30, 0};
  col->childAlignment = TextAnchor::UpperLeft;
  auto* a = Child(col, {100, 50});
  auto* c = Child(col, {200, 80});
  auto* d = Child(col, {50, 20});
  Frame();
  EXPECT_EQ(R(a), (Rect{120, 130, 100, 50}));
  EXPECT_EQ(R(c), (Rect{120, 190, 200, 80}));
  EXPECT_EQ(R(d), (Rect{120, 280, 50, 20}));
}

// The two children form a block 200 tall, pushed down to start at 400 - 200 = 200. Across, each is
// aligned by its own width: 400 - 100 = 300 and 400 - 200 = 200.
TEST_F(Layouts, AlignmentPlacesTheBlockAndEachChildAcross) {
  auto* col = b.Column(canvas, Place::Pixels({0, 0, 400, 400}));
  col->childAlignment = TextAnchor::LowerRight;
  auto* a = Child(col, {100, 100});
  auto* c = Child(col, {200, 100});
  Frame();
  EXPECT_EQ(R(a), (Rect{300, 200, 100, 100}));
  EXPECT_EQ(R(c), (Rect{200, 300, 200, 100}));
}

TEST_F(Layouts, ControlledAndExpandedChildrenFillTheColumn) {
  auto* col = b.Column(canvas, Place::Pixels({0, 0, 400, 600}), 0);
  col->childControlWidth = col->childForceExpandWidth = true;
  col->childControlHeight = col->childForceExpandHeight = true;
  auto* a = Child(col, {10, 100});
  auto* c = Child(col, {10, 100});
  // These preferred heights replace the children's own 100. With 150 spare each they become 250
  // and 350.
  a->gameObject().AddComponent<LayoutElement>()->preferredHeight = 100;
  c->gameObject().AddComponent<LayoutElement>()->preferredHeight = 200;
  Frame(3);  // sizes the group set are not read back as preferred sizes
  // 300 spare shared equally on top of the preferred heights 100 and 200.
  EXPECT_EQ(R(a), (Rect{0, 0, 400, 250}));
  EXPECT_EQ(R(c), (Rect{0, 250, 400, 350}));
}

// From the right edge, the first child starts at 1000 - 100 = 900 and the second at 900 - 20 - 200
// = 680.
TEST_F(Layouts, RowReadsRightToLeftWhenReversed) {
  auto* row = b.Row(canvas, Place::Pixels({0, 0, 1000, 100}), 20);  // right to left by default
  auto* first = Child(row, {100, 100});
  auto* second = Child(row, {200, 100});
  Frame();
  EXPECT_EQ(R(first), (Rect{900, 0, 100, 100}));
  EXPECT_EQ(R(second), (Rect{680, 0, 200, 100}));
  row->reverseArrangement = false;
  row->childAlignment = TextAnchor::MiddleLeft;
  Frame();
  EXPECT_EQ(R(first), (Rect{0, 0, 100, 100}));
  EXPECT_EQ(R(second), (Rect{120, 0, 200, 100}));
}

// The last child lands at 100, not 300: neither the hidden nor the ignored one takes space, and
// the ignored one keeps the position it was given.
TEST_F(Layouts, InactiveAndIgnoredChildrenLeaveNoGap) {
  auto* col = b.Column(canvas, Place::Pixels({0, 0, 400, 1000}));
  col->childAlignment = TextAnchor::UpperLeft;
  auto* a = Child(col, {100, 100});
  auto* hidden = Child(col, {100, 100});
  auto* floating = Child(col, {100, 100});
  auto* d = Child(col, {100, 100});
  hidden->gameObject().SetActive(false);
  floating->gameObject().AddComponent<LayoutElement>()->ignoreLayout = true;
  floating->anchoredPosition = {500, 500};
  Frame();
  EXPECT_EQ(R(a).y, 0);
  EXPECT_EQ(R(d).y, 100);
  EXPECT_EQ(floating->anchoredPosition, (Vec2{500, 500}));
}

// Spacing counts only between visible children: 3 * 100 + 2 * 10 = 320, then 2 * 100 + 10 = 210
// once one is hidden.
TEST_F(Layouts, ContentSizeFitterFollowsChildrenAddedLater) {
  auto* sv = b.ScrollView(canvas, Place::Center({600, 800}), true, 10);
  Frame();
  EXPECT_FLOAT_EQ(sv->content->size().y, 0);
  for (int i = 0; i < 3; ++i) Child(sv->content.get(), {600, 100});
  RebuildLayout(sv->content->transform());  // read right after building, before any frame
  EXPECT_FLOAT_EQ(sv->content->size().y, 320);
  sv->content->transform().GetChild(0)->gameObject().SetActive(false);
  Frame();
  EXPECT_FLOAT_EQ(sv->content->size().y, 210);
}

TEST_F(Layouts, NestedGroupsReportTheirPreferredSize) {
  auto* col = b.Column(canvas, Place::Pixels({0, 0, 500, 1000}), 0);
  col->childControlHeight = true;
  col->childAlignment = TextAnchor::UpperLeft;
  // Built 10 tall on purpose; the column must replace that with the height the row reports.
  auto* inner = b.Row(col, Place::At({0, 0}, {500, 10}), 0, true);
  inner->padding = {0, 0, 5, 5};
  Child(inner, {50, 40});
  Child(inner, {50, 60});
  auto* after = Child(col, {100, 100});
  Frame();
  // The row is as tall as its tallest child plus padding: 70.
  EXPECT_FLOAT_EQ(inner->GetComponent<RectTransform>()->GetScreenRect().h, 70);
  EXPECT_FLOAT_EQ(R(after).y, 70);
}

}  // namespace
