/*
 * Checks what the UI system puts into its draw list, from plain images to labels and world text.
 * Each test builds a small scene through the base fixture's builder, runs a frame and compares the
 * resulting commands: corner points, source rectangle, tint and order. Draw supplies the canvas
 * and the sprite, Fills runs one test body over a table of cuts, and TextDraw adds a font check.
 * Tests of kept state run further frames after a change, so what they hold from an earlier frame
 * has to be taken before the next one runs.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiFixture.h"
#include "engine/render/Texture.h"
#include "engine/ui/TextService.h"
#include "support/CaseNames.h"

using namespace engine;
using namespace engine::ui;
using render::DrawCommand;

namespace {

// The base fixture is constructed before these members, so its builder b is ready when the
// initialiser of canvas uses it. The sprite is a 40 by 80 region at (100, 200) of texture 7; the
// off-zero origin makes a source rectangle that forgets the region's offset fail.
class Draw : public uitest::UiTest {
protected:
  GameObject* canvas = b.Canvas("Canvas");
  render::Sprite sprite{7, {100, 200, 40, 80}, {0.5f, 0.5f}, 100, "bar"};

  // Runs a frame and hands out the list by reference, not as a copy. A test comparing two frames
  // must save the size or copy the vector before calling this again.
  const std::vector<DrawCommand>& Frame1() {
    Frame();
    return ui.drawList().commands();
  }
  // Uses corner 0 as the origin and the opposite corner 2 for the extent, which describes the
  // whole quad only while it is axis-aligned.
  static Rect Bounds(const DrawCommand& c) { return {c.quad[0].x, c.quad[0].y, c.quad[2].x - c.quad[0].x, c.quad[2].y - c.quad[0].y}; }
};

// The 40 by 80 sprite is stretched to 300 by 150: without preserveAspect the rect alone decides
// the quad, and the source region passes through uncut.
TEST_F(Draw, SimpleImageIsOneScreenQuadInItsRect) {
  auto* img = b.Image(canvas, Place::Pixels({10, 20, 300, 150}), sprite, Color{1, 0, 0, 1});
  (void)img;
  const auto& cmds = Frame1();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_TRUE(cmds[0].screenSpace);
  EXPECT_EQ(cmds[0].texture, 7u);
  EXPECT_EQ(cmds[0].src, sprite.region);
  EXPECT_EQ(Bounds(cmds[0]), (Rect{10, 20, 300, 150}));
  EXPECT_EQ(cmds[0].tint, (Color{1, 0, 0, 1}));
}

// One row of the fill table: how to cut, and the screen and source rectangles that must remain.
// The full quad is 400 by 200 and the full source 40 by 80.
struct FillCase {
  const char* name;
  Image::FillMethod method;
  int origin;
  float amount;
  Rect dst, src;
};

// GoogleTest finds this by its name and argument types and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class Fills : public Draw, public ::testing::WithParamInterface<FillCase> {};

// Quad and source must shrink by the same share, or the picture would be squeezed instead of cut.
// From the right at 0.25, the quad keeps 100 of 400 and starts at 300, while the source keeps 10
// of 40 and starts at 100 + 30 = 130.
TEST_P(Fills, CutsQuadAndSourceTogether) {
  const FillCase& c = GetParam();
  auto* img = b.FilledImage(canvas, Place::Pixels({0, 0, 400, 200}), sprite, c.method, c.amount);
  img->fillOrigin = c.origin;
  const auto& cmds = Frame1();
  ASSERT_EQ(cmds.size(), 1u) << c.name;
  EXPECT_EQ(Bounds(cmds[0]), c.dst) << c.name;
  EXPECT_EQ(cmds[0].src, c.src) << c.name;
  // A straight fill is already settled by the cut rectangles, so the command must not ask the
  // renderer to fill again.
  EXPECT_EQ(cmds[0].fill.mode, render::Fill::Mode::None) << c.name;
}

// The origins cover both ends of each axis, since only the far ends move the start of the
// rectangles. The last row asks for 1.5 and must give the full image, not a quad 600 wide.
INSTANTIATE_TEST_SUITE_P(Table, Fills,
                         ::testing::Values(FillCase{"left quarter", Image::FillMethod::Horizontal, Image::Left, 0.25f,
                                                    {0, 0, 100, 200}, {100, 200, 10, 80}},
                                           FillCase{"from the right", Image::FillMethod::Horizontal, Image::Right, 0.25f,
                                                    {300, 0, 100, 200}, {130, 200, 10, 80}},
                                           FillCase{"from the bottom", Image::FillMethod::Vertical, Image::Bottom, 0.5f,
                                                    {0, 100, 400, 100}, {100, 240, 40, 40}},
                                           FillCase{"from the top", Image::FillMethod::Vertical, Image::Top, 0.5f,
                                                    {0, 0, 400, 100}, {100, 200, 40, 40}},
                                           FillCase{"over-full clamps", Image::FillMethod::Horizontal, Image::Left, 1.5f,
                                                    {0, 0, 400, 200}, {100, 200, 40, 80}}),
                         CaseNames::ByName());

// Both images share one rect, so the single command left has to be the radial one: an amount of 0
// yields no command, not a quad of no height. A radial fill is not cut; its amount and start angle
// travel with the command.
TEST_F(Draw, EmptyFillDrawsNothingAndRadialFillGoesToTheRenderer) {
  auto* empty = b.FilledImage(canvas, Place::Pixels({0, 0, 100, 100}), sprite, Image::FillMethod::Vertical, 0);
  (void)empty;
  auto* radial = b.FilledImage(canvas, Place::Pixels({0, 0, 100, 100}), sprite, Image::FillMethod::Radial360, 0.3f);
  radial->fillOrigin = Image::Radial360Top;
  const auto& cmds = Frame1();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].fill.mode, render::Fill::Mode::Radial360);
  EXPECT_FLOAT_EQ(cmds[0].fill.amount, 0.3f);
  EXPECT_FLOAT_EQ(cmds[0].fill.startAngle, 90);
}

// The rect spans x 340 to 740 and y 760 to 1160. At 1:2 the sprite fills the height of 400 and
// needs a width of 200, leaving 200 spare. The pivot's x shares that out: 0.5 gives 340 + 100 =
// 440, and 1 gives 340 + 200 = 540.
TEST_F(Draw, PreserveAspectFitsTheSpriteInsideItsRect) {
  auto* img = b.Image(canvas, Place::Center({400, 400}), sprite);  // sprite is 1:2
  img->preserveAspect = true;
  EXPECT_EQ(Bounds(Frame1().at(0)), (Rect{440, 760, 200, 400}));
  img->rectTransform()->pivot = {1, 0};  // kept at the pivot's side
  // Moves the pivot point to the rect's lower right corner, so the rect itself stays where it was
  // and only the fitted sprite shifts inside it.
  img->rectTransform()->anchoredPosition = {200, -200};
  EXPECT_EQ(Bounds(Frame1().at(0)), (Rect{540, 760, 200, 400}));
}

// The overlay is built first but must come last, which shows that sorting order outranks build
// order. Within the lower canvas the parent comes before its child, so the child covers it.
TEST_F(Draw, CanvasesDrawBySortingOrderAndChildrenAfterParents) {
  GameObject* top = b.Canvas("Top", 10);
  auto* overlay = b.Image(top, Place::Fill(), {}, Color{0, 0, 1, 1}, "overlay");
  auto* parent = b.Image(canvas, Place::Fill(), {}, Color{1, 0, 0, 1}, "parent");
  b.Image(parent, Place::Fill(), {}, Color{0, 1, 0, 1}, "child");
  (void)overlay;
  const auto& cmds = Frame1();
  ASSERT_EQ(cmds.size(), 3u);
  EXPECT_EQ(cmds[0].tint, (Color{1, 0, 0, 1}));
  EXPECT_EQ(cmds[1].tint, (Color{0, 1, 0, 1}));
  EXPECT_EQ(cmds[2].tint, (Color{0, 0, 1, 1}));
  EXPECT_LT(cmds[1].sortingLayer, cmds[2].sortingLayer);
}

// The popup hangs under the lowest canvas and is built before its green sibling, yet has to be
// drawn after the middle canvas: its own order of 20 beats 10. The sibling stays behind in the
// lower canvas and comes first.
TEST_F(Draw, NestedCanvasWithOverrideSortingDrawsInItsOwnLayer) {
  GameObject* middle = b.Canvas("Middle", 10);
  b.Image(middle, Place::Fill(), {}, Color{0, 0, 1, 1});
  GameObject* popup = b.Object(canvas, "popup");
  auto* nested = popup->AddComponent<Canvas>();
  nested->overrideSorting = true;
  nested->sortingOrder = 20;
  b.Image(popup, Place::Fill(), {}, Color{1, 0, 0, 1});
  b.Image(canvas, Place::Fill(), {}, Color{0, 1, 0, 1});  // the rest of the lower canvas
  const auto& cmds = Frame1();
  ASSERT_EQ(cmds.size(), 3u);
  EXPECT_EQ(cmds[0].tint, (Color{0, 1, 0, 1}));
  EXPECT_EQ(cmds[1].tint, (Color{0, 0, 1, 1}));
  EXPECT_EQ(cmds[2].tint, (Color{1, 0, 0, 1}));
}

// Three separate reasons to draw nothing: a fully clear colour, a disabled component and an
// inactive object. The last two have a sprite, so it is the switch that keeps them out.
TEST_F(Draw, HiddenObjectsDisabledGraphicsAndClearColoursDrawNothing) {
  b.Image(canvas, Place::Fill(), {}, Color::Clear());
  b.Image(canvas, Place::Fill(), sprite)->SetEnabled(false);
  b.Image(canvas, Place::Fill(), sprite)->gameObject().SetActive(false);
  EXPECT_TRUE(Frame1().empty());
}

// The group's alpha multiplies the image's own: 0.5 * 0.8 = 0.4. It reaches the image although the
// group object has no graphic itself.
TEST_F(Draw, CanvasGroupAlphaFadesTheBranch) {
  GameObject* group = b.Object(canvas, "group");
  group->AddComponent<CanvasGroup>()->alpha = 0.5f;
  b.Image(group, Place::Fill(), sprite, Color{1, 1, 1, 0.8f});
  const auto& cmds = Frame1();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_FLOAT_EQ(cmds[0].tint.a, 0.4f);
}

// The view is clear and gives no command, but its mask still clips. The first child covers x 100
// to 300 and y 150 to 250 against a view ending at 200, so half of each side remains: 100 by 50 on
// screen and 20 by 40 of the source.
TEST_F(Draw, MaskCutsChildrenAndTheirSource) {
  auto* view = b.Image(canvas, Place::Pixels({0, 0, 200, 200}), {}, Color::Clear(), "view");
  view->gameObject().AddComponent<RectMask2D>();
  b.Image(view, Place::Pixels({100, 150, 200, 100}), sprite);  // sticks out right and down
  b.Image(view, Place::Pixels({300, 300, 50, 50}), sprite);    // wholly outside
  const auto& cmds = Frame1();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(Bounds(cmds[0]), (Rect{100, 150, 100, 50}));
  EXPECT_EQ(cmds[0].src, (Rect{100, 200, 20, 40}));
}

// The window runs from 0.75 to 1.75 of the texture's width, and the part past 1 needs a second
// quad starting at source x 0. The first quarter of the window takes 100 of the 400 screen pixels
// and source 75 to 100; the rest takes 300 pixels and source 0 to 75.
TEST_F(Draw, RawImageWindowPastTheEdgeWrapsAround) {
  auto& reg = render::TextureRegistry::Global();
  const render::TextureId tex = reg.CreateTexture(100, 50, "stripes");
  auto* raw = b.RawImage(canvas, Place::Pixels({0, 0, 400, 100}), tex);
  raw->uvRect = {0.75f, 0, 1, 1};  // the last quarter, then the first three quarters again
  const auto& cmds = Frame1();
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(Bounds(cmds[0]), (Rect{0, 0, 100, 100}));
  EXPECT_EQ(cmds[0].src, (Rect{75, 0, 25, 50}));
  EXPECT_EQ(Bounds(cmds[1]), (Rect{100, 0, 300, 100}));
  EXPECT_EQ(cmds[1].src, (Rect{0, 0, 75, 50}));
  // The registry is global and outlives this test, so the texture is removed by hand.
  reg.DestroyTexture(tex);
}

// Scaling works about the centre (540, 960): 200 * 1.5 = 300 wide starts at 540 - 150 = 390, and
// 100 * 0.5 = 50 tall starts at 960 - 25 = 935.
TEST_F(Draw, ScaledObjectsDrawScaled) {
  auto* img = b.Image(canvas, Place::Center({200, 100}), sprite);
  img->transform().localScale = {1.5f, 0.5f, 1};
  const auto& cmds = Frame1();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(Bounds(cmds[0]), (Rect{390, 935, 300, 50}));
}

// Text needs a font: Noto Sans Arabic comes with the system, Vazirmatn with the build.
class TextDraw : public Draw {
protected:
  // Measures one Arabic letter and skips when that fails. A skip raised in SetUp keeps the test
  // body from running, so the tests below can rely on text being measurable.
  void SetUp() override {
    text::TextStyle probe;
    if (!TextService::Shared().Measure("ب", probe).ok()) GTEST_SKIP() << "no font installed";
  }
};

TEST_F(TextDraw, PersianLabelDrawsGlyphsFromAnUploadedPage) {
  auto* label = b.Label(canvas, Place::Pixels({0, 0, 600, 100}), "سلام دنیا", 48, TextAnchor::MiddleRight);
  label->color = Color{1, 1, 0, 1};
  const auto& cmds = Frame1();
  ASSERT_GE(cmds.size(), 7u);  // eight letters; joined forms may merge a few
  auto& reg = render::TextureRegistry::Global();
  float right = 0;
  // Each glyph must name a page the registry knows. The largest right edge is gathered on the way,
  // because the order of glyphs in the list need not follow their place on the line.
  for (const auto& c : cmds) {
    ASSERT_NE(c.texture, 0u);
    const auto* data = reg.Find(c.texture);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(c.tint, (Color{1, 1, 0, 1}));
    right = std::max(right, c.quad[1].x);
  }
  EXPECT_GT(right, 560);  // right aligned
  EXPECT_LE(right, 605);
}

TEST_F(TextDraw, OutlineAddsAQuadUnderEachGlyph) {
  auto* label = b.Label(canvas, Place::Pixels({0, 0, 600, 100}), "12", 48);
  // Keeps the number, not the list, since the next frame refills what Frame1 refers to.
  const size_t plain = Frame1().size();
  label->outline = true;
  const auto& cmds = Frame1();
  EXPECT_EQ(cmds.size(), plain * 2);
  EXPECT_EQ(cmds[0].tint, label->outlineColor);
}

// The width passed in sets the limit here, even with wrap off: 0 measures one unbroken line and
// 300 breaks the text to fit. The factor 1.8 asks for about two lines or more without fixing the
// exact line spacing.
TEST_F(TextDraw, WrappingBreaksLongTextIntoLines) {
  auto* label = b.Label(canvas, Place::Pixels({0, 0, 300, 600}), "این یک متن بلند است که باید شکسته شود", 40);
  label->wrap = false;
  const Vec2 one = label->GetPreferredSize(0);
  const Vec2 wrapped = label->GetPreferredSize(300);
  EXPECT_GT(one.x, 300);
  EXPECT_LE(wrapped.x, 300);
  EXPECT_GT(wrapped.y, one.y * 1.8f);
}

// With wrap off the text has to fit 200 pixels on one line, so the size must drop below the
// starting 60, but never under minSize.
TEST_F(TextDraw, BestFitShrinksUntilTheTextFits) {
  auto* label = b.Label(canvas, Place::Pixels({0, 0, 200, 60}), "دریافت جایزه روزانه", 60);
  label->wrap = false;
  label->bestFit = true;
  const int size = label->FittedSize({200, 60});
  EXPECT_LT(size, 60);
  EXPECT_GE(size, label->minSize);
}

// The fit is kept between frames; a label whose size limits or look change is fitted again, as a
// label made with those settings would be.
TEST_F(TextDraw, BestFitFollowsChangesOfSizeLimitsAndLook) {
  const Vec2 box{200, 60};
  auto* label = b.Label(canvas, Place::Pixels({0, 0, 200, 60}), "دریافت جایزه روزانه", 60);
  label->wrap = false;
  label->bestFit = true;
  // The result is dropped on purpose: this call leaves a fit in place, so that the first change
  // meets a kept one.
  label->FittedSize(box);
  struct Change {
    const char* name;
    std::function<void(Text*)> apply;
  };
  const std::vector<Change> changes = {
      {"smaller start", [](Text* t) { t->fontSize = 20; }},
      {"bigger start", [](Text* t) { t->fontSize = 90; }},
      {"higher floor", [](Text* t) { t->minSize = 40; }},
      {"bold", [](Text* t) { t->bold = true; }},
  };
  std::vector<std::function<void(Text*)>> applied;
  for (const Change& c : changes) {
    c.apply(label);
    applied.push_back(c.apply);
    auto* fresh = b.Label(canvas, Place::Pixels({0, 0, 200, 60}), "دریافت جایزه روزانه", 60);
    fresh->wrap = false;
    fresh->bestFit = true;
    // Changes pile up on the kept label, so the fresh one replays them all in order. In the third
    // round it gets 20, then 90, then the floor of 40, and ends with the same settings.
    for (auto& a : applied) a(fresh);
    EXPECT_EQ(label->FittedSize(box), fresh->FittedSize(box)) << c.name;
  }
}

TEST_F(TextDraw, WorldTextDrawsInWorldSpaceAtItsPosition) {
  GameObject* unit = scene.CreateObject("unit");
  unit->transform.localPosition = {3, 2, 0};
  unit->transform.localScale = {-1, 1, 1};  // facing left: the number must stay readable
  auto* tm = unit->AddComponent<TextMesh>();
  tm->text = "125";
  tm->sortingOrder = 50;
  const auto& cmds = Frame1();
  ASSERT_GE(cmds.size(), 3u);
  float minX = 1e9f, maxX = -1e9f;
  for (const auto& c : cmds) {
    EXPECT_FALSE(c.screenSpace);
    // The order set on the component must reach every glyph, or parts of one number could sort
    // apart.
    EXPECT_EQ(c.sortingOrder, 50);
    EXPECT_LT(c.quad[0].x, c.quad[1].x);  // not mirrored
    minX = std::min(minX, c.quad[0].x);
    maxX = std::max(maxX, c.quad[1].x);
  }
  EXPECT_NEAR((minX + maxX) / 2, 3, 0.15);  // centred on the unit
}

// A world label keeps its shaping and placed glyphs between frames; after each change it must draw
// exactly what a label made afresh with the same settings draws.
TEST_F(TextDraw, AKeptWorldLabelDrawsWhatAFreshOneDrawsAfterEachChange) {
  GameObject* unit = scene.CreateObject("unit");
  auto* kept = unit->AddComponent<TextMesh>();
  kept->text = "12";
  // Lets the label shape and place its glyphs once, so the first change acts on kept ones.
  Frame1();
  struct Change {
    const char* name;
    std::function<void(GameObject*, TextMesh*)> apply;
  };
  // The order matters, as each change acts on the result of those before it. Doubling the font
  // size is relative: both labels must go through it exactly once per replay.
  const std::vector<Change> changes = {
      {"moved", [](GameObject* o, TextMesh*) { o->transform.localPosition = {2.5f, -1, 0}; }},
      {"new text", [](GameObject*, TextMesh* t) { t->text = "7"; }},
      {"persian digits", [](GameObject*, TextMesh* t) { t->digits = text::DigitShape::Persian; }},
      {"anchor", [](GameObject*, TextMesh* t) { t->anchor = TextAnchor::UpperLeft; }},
      {"bigger", [](GameObject*, TextMesh* t) { t->fontSize *= 2; }},
      {"scaled and moved", [](GameObject* o, TextMesh*) {
         o->transform.localScale = {-2, 2, 1};
         o->transform.localPosition = {-1, 3, 0};
       }},
      {"latin digits again", [](GameObject*, TextMesh* t) { t->digits = text::DigitShape::Latin; }},
  };
  std::vector<std::function<void(GameObject*, TextMesh*)>> applied;
  for (const Change& c : changes) {
    c.apply(unit, kept);
    applied.push_back(c.apply);
    // A copy, because the frame drawn for the fresh label below replaces the list.
    const std::vector<DrawCommand> got = Frame1();
    // Hides the kept label so that the next frame holds the fresh one's glyphs alone.
    unit->SetActive(false);
    GameObject* other = scene.CreateObject("fresh");
    auto* fresh = other->AddComponent<TextMesh>();
    fresh->text = "12";
    for (auto& a : applied) a(other, fresh);
    const std::vector<DrawCommand> want = Frame1();
    // Removed at once: an ordinary destroy waits for the end of a frame, and the fresh label would
    // show up in the next round's list.
    scene.DestroyImmediate(other);
    unit->SetActive(true);
    ASSERT_EQ(got.size(), want.size()) << c.name;
    // Two empty lists would match each other and prove nothing.
    ASSERT_FALSE(got.empty()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].texture, want[i].texture) << c.name;
      EXPECT_EQ(got[i].src, want[i].src) << c.name;
      for (int k = 0; k < 4; ++k) EXPECT_EQ(got[i].quad[k], want[i].quad[k]) << c.name << " glyph " << i;
    }
  }
}

TEST_F(TextDraw, InputFieldCaretIsDrawnWhileFocused) {
  auto* field = b.InputField(canvas, Place::Center({800, 120}), "نام");
  field->caretBlinkRate = 0;  // steady caret
  // Runs a frame and counts untextured quads at most 5 wide and over 20 tall. Glyphs are out
  // because they carry a texture, and a plain quad as wide as the 800 pixel field fails the width
  // limit.
  auto carets = [&] {
    int n = 0;
    for (const auto& c : Frame1())
      if (c.texture == 0 && Bounds(c).w <= 5 && Bounds(c).h > 20) ++n;
    return n;
  };
  EXPECT_EQ(carets(), 0);
  Tap({540, 960});
  EXPECT_EQ(carets(), 1);
  Key("return");
  EXPECT_EQ(carets(), 0);
}

}  // namespace
