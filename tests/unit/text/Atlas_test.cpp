// Glyph atlas: caching, packing, outlines, and the CPU compositing path.
#include "unit/text/TextFixture.h"

using namespace engine::text;
using engine::Rect;
using engine::Vec2;
using texttest::Glyphs;

namespace {

// The tests use text, style and Lay from the base class. Lay reads style when called, so a test
// sets the fields it needs first.
class Atlas : public texttest::TextTest {};

// The comparisons are strict, so regions that merely touch do not overlap: x 0 with width 10
// against x 10 fails on 10 < 10.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST_F(Atlas, EachGlyphIsRasterisedOnceAndCachedRegionsAreReused) {
  const auto first = Lay("سطح 12 از 30");
  const std::size_t rendered = text.atlas().rasterisedCount();
  EXPECT_GT(rendered, 0u);
  EXPECT_TRUE(text.atlas().anyDirty());
  // Clears the marks left by the first layout, so a dirty page after the second one could only
  // mean a new bitmap.
  text.atlas().MarkAllClean();

  const auto again = Lay("سطح 12 از 30");
  EXPECT_EQ(text.atlas().rasterisedCount(), rendered);
  EXPECT_FALSE(text.atlas().anyDirty());
  const auto a = Glyphs(first), b = Glyphs(again);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].fill.page, b[i].fill.page);
    EXPECT_EQ(a[i].fill.src, b[i].fill.src);
  }

  // Another size is another glyph bitmap, and it dirties the page again.
  style.pixelSize = 48;
  // This word was already part of the first text, so the count can only grow because of the new
  // size.
  Lay("سطح");
  EXPECT_GT(text.atlas().rasterisedCount(), rendered);
  EXPECT_TRUE(text.atlas().anyDirty());
}

TEST_F(Atlas, ShelvesSpillOntoNewPagesWithoutOverlap) {
  TextSystem small(128);
  {
    engine::log::Capture quiet;
    ASSERT_TRUE(small.LoadDefaultFonts(texttest::FontsDir()));
  }
  style.pixelSize = 40;
  // This call fills the pages. The same text is laid out again below just to learn where its
  // glyphs landed, by then served from the cache.
  small.Layout("سربازان خود را ادغام کنید تا سربازی قوی تر بسازید 0123456789 Lashkar", style);
  const auto& pages = small.atlas().pages();
  EXPECT_GT(pages.size(), 1u);

  // Collect every region handed out for the glyphs of that text, per page.
  const auto layout = small.Layout("سربازان خود را ادغام کنید تا سربازی قوی تر بسازید 0123456789 Lashkar", style);
  std::vector<AtlasRegion> regions;
  for (const auto& g : Glyphs(layout))
    if (g.fill.drawable()) regions.push_back(g.fill);
  // Guards the loops below, which would pass without checking anything if no regions were
  // collected.
  ASSERT_GT(regions.size(), 20u);
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const auto& r = regions[i];
    ASSERT_LT(r.page, static_cast<int>(pages.size()));
    EXPECT_GE(r.src.x, 0);
    EXPECT_GE(r.src.y, 0);
    EXPECT_LE(r.src.x + r.src.w, 128);
    EXPECT_LE(r.src.y + r.src.h, 128);
    // Starting at i + 1 compares each pair once. Equal rectangles on one page are skipped because
    // a repeated letter shares its cached region, which is not a packing error.
    for (std::size_t j = i + 1; j < regions.size(); ++j)
      if (regions[j].page == r.page && !(regions[j].src == r.src)) {
        EXPECT_FALSE(Overlap(r.src, regions[j].src)) << i << " and " << j;
      }
  }
}

TEST_F(Atlas, AGlyphLargerThanAPageIsSkippedWithAWarning) {
  TextSystem tiny(16);
  engine::log::Capture log;
  ASSERT_TRUE(tiny.LoadDefaultFonts(texttest::FontsDir()));
  // Drops whatever font loading logged, so the count below covers the layout alone.
  log.Clear();
  style.pixelSize = 64;
  const auto layout = tiny.Layout("سلام", style);
  ASSERT_GT(layout.glyphCount(), 0u);
  // The glyphs stay in the layout, as the count above shows, but have no region to draw, so no
  // quads come out of it.
  for (const auto& g : Glyphs(layout)) EXPECT_FALSE(g.fill.drawable());
  EXPECT_GE(log.Count("larger than an atlas page"), 1u);
  EXPECT_TRUE(layout.ScreenQuads().empty());
}

TEST_F(Atlas, OutlinesGrowTheGlyphAndAreDrawnBeneathTheFill) {
  style.outlineWidth = 3;
  style.color = {1, 0, 0, 1};
  style.outlineColor = {0, 0, 1, 1};
  const auto layout = Lay("سلام");
  // An outline of width 3 reaches 3 pixels out on every side: a fill 20 wide gets an outline about
  // 26 wide, starting 3 further left.
  for (const auto& g : Glyphs(layout)) {
    ASSERT_TRUE(g.outline.drawable());
    EXPECT_NEAR(g.outline.src.w, g.fill.src.w + 6, 1.5f);
    EXPECT_NEAR(g.outline.src.h, g.fill.src.h + 6, 1.5f);
    EXPECT_NEAR(g.outline.bearing.x, g.fill.bearing.x - 3, 1.f);
  }
  const auto quads = layout.ScreenQuads();
  const std::size_t n = layout.glyphCount();
  ASSERT_EQ(quads.size(), 2 * n);
  // All n outlines come first and then all n fills, not outline and fill per glyph. Paired up, the
  // outline of one letter could paint over the fill of the letter before it.
  for (std::size_t i = 0; i < quads.size(); ++i) EXPECT_EQ(quads[i].color, i < n ? style.outlineColor : style.color);

  // Composited: red inside the letters (an outline drawn on top would hide them all), blue
  // around them, and only blends of the two where they meet.
  const RgbaImage image = text.Render(layout);
  int red = 0, blue = 0, other = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.at(x, y);
      // Partly transparent edge pixels are left out; only nearly opaque ones are judged by colour.
      if (p[3] < 250) continue;
      if (p[0] > 250 && p[2] < 5) ++red;
      else if (p[2] > 250 && p[0] < 5) ++blue;
      // Neither colour has any green, so no blend of them does either, and green here would mean a
      // third colour got in.
      if (p[1] > 5) ++other;
    }
  EXPECT_GT(red, 50);
  EXPECT_GT(blue, 50);
  EXPECT_EQ(other, 0);
}

TEST_F(Atlas, CompositeCopiesTheAtlasCoverageToTheQuadPositions) {
  style.color = {0, 1, 0, 1};
  const auto layout = Lay("بازیکن 12");
  // The extra 20 pixels leave a margin of 10 on each side, matching the {10, 10} origin given to
  // Composite and ScreenQuads; the two origins must agree for quads and pixels to line up.
  RgbaImage image(static_cast<int>(layout.box.x) + 20, static_cast<int>(layout.box.y) + 20);
  Composite(layout, text.atlas(), image, {10, 10});
  const auto quads = layout.ScreenQuads({10, 10});
  ASSERT_FALSE(quads.empty());
  const auto& pages = text.atlas().pages();
  // Pixels outside every quad stay transparent; a pixel covered by one quad alone carries its coverage.
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      int covering = 0;
      const GlyphQuad* q0 = nullptr;
      // Half-open ranges, so a pixel on the edge shared by two adjoining quads counts for one of
      // them only. q0 ends up as the last quad that covers the pixel, which is why it is used only
      // when there is exactly one.
      for (const auto& q : quads)
        if (x >= q.dst.x && x < q.dst.x + q.dst.w && y >= q.dst.y && y < q.dst.y + q.dst.h) ++covering, q0 = &q;
      const std::uint8_t* p = image.at(x, y);
      if (covering == 0) {
        ASSERT_EQ(p[3], 0) << x << "," << y;
      } else if (covering == 1) {
        const auto& page = pages[q0->page];
        // Quads are drawn at atlas size, so the offset inside the quad is also the offset inside
        // the region: with src.x 40 and dst.x 12, image column 15 reads atlas column 43.
        const int sx = static_cast<int>(q0->src.x) + x - static_cast<int>(q0->dst.x);
        const int sy = static_cast<int>(q0->src.y) + y - static_cast<int>(q0->dst.y);
        ASSERT_NEAR(p[3], page.coverage[sy * page.width + sx], 1) << x << "," << y;
        if (p[3] > 0) {
          // Coverage goes into alpha alone; the green stays at 255 even on a faint edge pixel.
          ASSERT_EQ(p[1], 255);
        }
      }
    }
}

TEST_F(Atlas, WorldQuadsScaleFlipAndCentreOnThePivot) {
  const auto layout = Lay("سلام");
  const auto screen = layout.ScreenQuads();
  // At 100 pixels per world unit and a centre pivot, a box 200 pixels wide spans 2 units, from x 4
  // to 6 around the position 5.
  const auto world = layout.WorldQuads({5, 2}, 100, {0.5f, 0.5f});
  ASSERT_EQ(world.size(), screen.size());
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (std::size_t i = 0; i < world.size(); ++i) {
    // Corners run from top left to top right, bottom right and bottom left, which the comparisons
    // below rely on.
    const auto& c = world[i].corners;
    EXPECT_NEAR(c[1].x - c[0].x, screen[i].dst.w / 100, 1e-4f);
    EXPECT_NEAR(c[0].y - c[3].y, screen[i].dst.h / 100, 1e-4f);  // y up: the top edge is higher
    EXPECT_EQ(c[1].y, c[0].y);
    EXPECT_EQ(c[2].x, c[1].x);
    for (const auto& v : c) minX = std::min(minX, v.x), maxX = std::max(maxX, v.x), minY = std::min(minY, v.y),
                            maxY = std::max(maxY, v.y);
  }
  // The word sits around the position, within the box's half extents.
  EXPECT_LT(minX, 5.f);
  EXPECT_GT(maxX, 5.f);
  // Dividing by 200 gives half the box in world units; the 0.05 allows 5 pixels of overhang.
  EXPECT_GE(minX, 5 - layout.box.x / 200 - 0.05f);
  EXPECT_LE(maxX, 5 + layout.box.x / 200 + 0.05f);
  EXPECT_LT(minY, 2.f);
  EXPECT_GT(maxY, 2.f);
}

TEST_F(Atlas, RgbaPagesAreWhiteWithCoverageAsAlpha) {
  // The returned layout is not needed: laying out the text is what fills page 0, read next.
  Lay("سلام");
  const auto& page = text.atlas().pages().at(0);
  const auto rgba = page.ToRgba();
  ASSERT_EQ(rgba.size(), page.coverage.size() * 4);
  // Samples every 97th pixel instead of all of them. The odd step keeps the samples from falling
  // in one column when the page width is a power of two.
  for (std::size_t i = 0; i < page.coverage.size(); i += 97) {
    EXPECT_EQ(rgba[i * 4], 255);
    EXPECT_EQ(rgba[i * 4 + 3], page.coverage[i]);
  }
}

}  // namespace
