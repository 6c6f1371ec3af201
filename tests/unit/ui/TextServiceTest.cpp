// Layouts the text service keeps: a text laid out again in the same shape comes back exactly as a
// new layout would, in the colours asked for now, and nothing kept outlives the atlas it points at.
#include <gtest/gtest.h>

#include "engine/ui/TextService.h"

using namespace engine;

namespace {

class KeptLayouts : public ::testing::Test {
protected:
  void SetUp() override {
    if (!svc.LoadDefaultFonts(LASHKAR_BINARY_DIR "/fonts") || !svc.Measure("234", {}).ok()) GTEST_SKIP() << "no font";
    style.pixelSize = 40;
    style.outlineWidth = 3;
    style.color = {1, 0, 0, 1};
    style.outlineColor = {0, 0, 0, 1};
  }
  static void ExpectSamePlaces(const text::TextLayout& a, const text::TextLayout& b) {
    const auto qa = a.ScreenQuads(), qb = b.ScreenQuads();
    ASSERT_EQ(qa.size(), qb.size());
    ASSERT_FALSE(qa.empty());
    for (size_t i = 0; i < qa.size(); ++i) {
      EXPECT_EQ(qa[i].page, qb[i].page);
      EXPECT_EQ(qa[i].src, qb[i].src);
      EXPECT_EQ(qa[i].dst, qb[i].dst);
    }
  }
  ui::TextService svc;
  text::TextStyle style;
};

TEST_F(KeptLayouts, AFadingTextKeepsItsGlyphsAndTakesItsNewColours) {
  const text::TextLayout first = svc.Layout("234", style);
  text::TextStyle faded = style;
  faded.color = {1, 0, 0, 0.25f};
  faded.outlineColor = {0, 0, 0, 0.25f};
  const text::TextLayout again = svc.Layout("234", faded);
  ExpectSamePlaces(first, again);
  EXPECT_EQ(again.color, faded.color);
  EXPECT_EQ(again.outlineColor, faded.outlineColor);
  // Outline quads come first, then the fill: each in its own new colour.
  const auto quads = again.ScreenQuads();
  EXPECT_EQ(quads.front().color, faded.outlineColor);
  EXPECT_EQ(quads.back().color, faded.color);
  // And the first one is not changed by the second.
  EXPECT_EQ(svc.Layout("234", style).color, style.color);
}

TEST_F(KeptLayouts, AnotherShapeOrTextIsLaidOutAfresh) {
  const text::TextLayout base = svc.Layout("234", style);
  text::TextStyle bigger = style;
  bigger.pixelSize = 80;
  EXPECT_GT(svc.Layout("234", bigger).size.x, base.size.x * 1.5f);
  text::TextStyle plain = style;
  plain.outlineWidth = 0;
  EXPECT_LT(svc.Layout("234", plain).ScreenQuads().size(), base.ScreenQuads().size());
  EXPECT_NE(svc.Layout("2345", style).size.x, base.size.x);
}

TEST_F(KeptLayouts, AClearedAtlasLaysOutAgainIntoItsNewPages) {
  svc.Layout("234", style);
  svc.ClearAtlas();
  // A kept layout would point at regions of pages that are gone; a new one rasterises again.
  const text::TextLayout after = svc.Layout("234", style);
  ASSERT_TRUE(after.ok());
  ExpectSamePlaces(after, svc.Layout("234", style));
  const auto& pages = svc.system().atlas().pages();
  ASSERT_FALSE(pages.empty());
  for (const auto& q : after.ScreenQuads()) EXPECT_LT(q.page, static_cast<int>(pages.size()));
}

}  // namespace
