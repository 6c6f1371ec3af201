// Offscreen software rendering: the pixels a few commands give at chosen points.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;
using namespace engine::render;

namespace {

// Channels are int and not bytes, so a failed comparison prints numbers where a std::uint8_t would
// print as a character.
struct Rgba {
  int r, g, b, a;
  bool operator==(const Rgba&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Rgba& c) { return o << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")"; }

constexpr Rgba kClear{20, 40, 60, 255};
// The same colour as kClear in 0 to 1 form, for the renderer; the two must change together or
// every background check fails.
const Color kClearColor{20 / 255.f, 40 / 255.f, 60 / 255.f, 1};

// The output is a fifth of the reference screen: reference pixel (x, y) is output (x/5, y/5).
class DrawTest : public ::testing::Test {
protected:
  void SetUp() override {
    // 216 x 384 has the reference screen's 9:16 shape, so the picture fills the output without
    // bars and At() needs no offset.
    renderer = SdlRenderer::Offscreen(216, 384, textures);
    ASSERT_TRUE(renderer->ok()) << renderer->error();
  }

  // A flat-coloured texture of 8 x 8 (left and right halves may differ).
  TextureId SolidTexture(Rgba left, Rgba right) {
    Image img;
    img.width = img.height = 8;
    img.rgba.resize(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // Columns 0 to 3 take the left colour and columns 4 to 7 the right one.
        const Rgba& c = x < 4 ? left : right;
        std::uint8_t* p = img.At(x, y);
        p[0] = std::uint8_t(c.r), p[1] = std::uint8_t(c.g), p[2] = std::uint8_t(c.b), p[3] = std::uint8_t(c.a);
      }
    return textures.CreateTexture(std::move(img), "test");
  }

  // A screen-space command covering reference pixels [100, 600) x [200, 700).
  DrawCommand Square(TextureId tex = 0) {
    DrawCommand c;
    c.screenSpace = true;
    c.texture = tex;
    // The source is in texture pixels and fits SolidTexture; a test with a texture of another size
    // must set its own.
    c.src = {0, 0, 8, 8};
    // Centre and size: 350 - 250 = 100 to 600 across, 450 - 250 = 200 to 700 down.
    MakeQuad(c, {350, 450}, {500, 500});
    return c;
  }

  // Sorts first, because Capture is given the list as it stands. The list is not cleared, so a
  // test that draws several pictures clears it itself or redraws the same commands. The return
  // type is void because ASSERT_TRUE needs that.
  void Draw() {
    list.Sort();
    ASSERT_TRUE(renderer->Capture(list, camera, kClearColor, frame));
  }

  // The pixel at a reference-screen point.
  Rgba At(float rx, float ry) const {
    // The division is cut to a whole pixel: reference (350, 450) reads output pixel (70, 90).
    const std::uint8_t* p = frame.At(int(rx / 5), int(ry / 5));
    return {p[0], p[1], p[2], p[3]};
  }

  // Declared before the renderer, so it is destroyed after it: the renderer reads this registry
  // when it draws.
  TextureRegistry textures;
  std::unique_ptr<SdlRenderer> renderer;
  DrawList list;
  CameraView camera;
  Image frame;
};

TEST_F(DrawTest, ColouredQuadsInScreenAndWorldSpace) {
  DrawCommand red = Square();
  red.tint = {1, 0, 0, 1};
  list.Add(red);
  DrawCommand green;  // world: 2 x 2 units at the camera centre -> 384 x 384 reference pixels
  green.tint = {0, 1, 0, 1};
  MakeQuad(green, {0, 0}, {2, 2});
  list.Add(green);
  Draw();
  EXPECT_EQ(frame.width, 216);
  EXPECT_EQ(frame.height, 384);
  EXPECT_EQ(At(150, 250), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(At(540, 960), (Rgba{0, 255, 0, 255}));
  // The green square reaches 192 pixels from the centre, so an offset of 150 on both axes is still
  // inside and one of 230 is not.
  EXPECT_EQ(At(540 + 150, 960 - 150), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(At(540 + 230, 960), kClear);  // just outside the green square
  EXPECT_EQ(At(900, 1700), kClear);
}

TEST_F(DrawTest, LaterOrderDrawsOnTopAndAlphaBlends) {
  DrawCommand top = Square();
  top.tint = {0, 0, 1, 1};
  top.sortingOrder = 2;
  // The order 2 command goes in before the order 1 command, so the result is right only if the
  // list is sorted and not drawn as added.
  list.Add(top);
  DrawCommand bottom = Square();
  bottom.tint = {1, 1, 1, 1};
  bottom.sortingOrder = 1;
  // Enlarged to 0 to 700 across and 100 to 800 down, so a white margin shows around the blue
  // square, which ends at y = 700.
  MakeQuad(bottom, {350, 450}, {700, 700});
  list.Add(bottom);
  DrawCommand glass = Square();
  glass.tint = {1, 0, 0, 0.5f};
  glass.sortingOrder = 3;
  MakeQuad(glass, {150, 250}, {60, 60});
  list.Add(glass);
  Draw();
  EXPECT_EQ(At(350, 450), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(At(350, 750), (Rgba{255, 255, 255, 255}));  // only the larger white one reaches here
  const Rgba mixed = At(150, 250);
  // Half red over opaque blue gives 0.5 * 255 = 127.5 in both channels; the tolerance allows for
  // rounding either way.
  EXPECT_NEAR(mixed.r, 128, 2);
  EXPECT_NEAR(mixed.b, 127, 2);
}

TEST_F(DrawTest, TextureIsTintedByColor) {
  DrawCommand c = Square(SolidTexture({255, 255, 255, 255}, {255, 255, 255, 255}));
  c.tint = {1, 0.5f, 0, 1};
  list.Add(c);
  Draw();
  const Rgba p = At(350, 450);
  EXPECT_EQ(p.r, 255);
  // The tint multiplies the texture: 255 * 0.5 = 127.5.
  EXPECT_NEAR(p.g, 128, 1);
  EXPECT_EQ(p.b, 0);
}

TEST_F(DrawTest, FlashAmountBlendsTowardsWhite) {
  // lerp(colour, white, flash) on every channel, not white added on top.
  const Rgba colour{200, 100, 0, 255};
  const TextureId tex = SolidTexture(colour, colour);
  for (const float flash : {0.f, 0.25f, 0.5f, 1.f}) {
    // Without this the squares of earlier rounds would stay in the list and be drawn too.
    list.Clear();
    DrawCommand c = Square(tex);
    c.flash = flash;
    list.Add(c);
    Draw();
    const Rgba p = At(350, 450);
    // At flash 0.25 red is 200 + 13.75 = 213.75; adding a quarter of white instead would give
    // 263.75 and saturate at 255.
    EXPECT_NEAR(p.r, 200 + 55 * flash, 2) << "flash " << flash;
    EXPECT_NEAR(p.g, 100 + 155 * flash, 2) << "flash " << flash;
    EXPECT_NEAR(p.b, 255 * flash, 2) << "flash " << flash;
    EXPECT_EQ(At(800, 450), kClear) << "the flash stays inside the sprite";
  }
  // A plain quad flashes the same way.
  list.Clear();
  // No texture here, so the flash must work on the tint alone: black at one half gives 127.5.
  DrawCommand plain = Square();
  plain.tint = {0, 0, 0, 1};
  plain.flash = 0.5f;
  list.Add(plain);
  Draw();
  EXPECT_NEAR(At(350, 450).r, 128, 2);
}

TEST_F(DrawTest, FullFlashWhitensATintedSpriteButKeepsItsShape) {
  const TextureId tex = SolidTexture({200, 30, 30, 255}, {0, 0, 0, 0});  // right half transparent
  DrawCommand c = Square(tex);
  c.tint = {0, 1, 0, 1};
  c.flash = 1;
  list.Add(c);
  Draw();
  // At full flash neither the red texture nor the green tint may show through, while the
  // transparent half still lets the background through.
  EXPECT_EQ(At(200, 450), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(At(500, 450), kClear);
}

// The white pass samples a copy of the flashed region alone: the page around it stays out.
TEST_F(DrawTest, AFlashedRegionOfAPageKeepsItsOwnShape) {
  const TextureId page = SolidTexture({200, 30, 30, 255}, {0, 0, 0, 0});
  for (const float flash : {0.5f, 1.f}) {
    list.Clear();
    DrawCommand right = Square(page);
    // These four columns are stretched over the whole square, so its centre samples column 6 of
    // the page; white there would have leaked from the opaque half.
    right.src = {4, 0, 4, 8};  // the transparent half: nothing to whiten
    right.flash = flash;
    list.Add(right);
    Draw();
    EXPECT_EQ(At(350, 450), kClear) << flash;
    list.Clear();
    DrawCommand left = Square(page);
    left.src = {0, 0, 4, 8};
    left.flash = flash;
    list.Add(left);
    Draw();
    const Rgba p = At(350, 450);
    EXPECT_NEAR(p.r, 200 + 55 * flash, 2) << flash;
    // At flash 0.5 this is 30 + 112.5 = 142.5, the same blend as for a whole texture.
    EXPECT_NEAR(p.g, 30 + 225 * flash, 2) << flash;
  }
}

TEST(Downscale2x, HalvesWithAlphaWeightedMeans) {
  struct Case {
    const char* what;
    int w, h;
    std::vector<std::uint8_t> in;
    int ow, oh;
    std::vector<std::uint8_t> out;  // the first output pixel
  };
  // The third case, worked out: red has weight 255 and blue 85, so red is 255 * 255 / 340 =
  // 191.25, blue 255 * 85 / 340 = 63.75, and alpha the plain mean (255 + 85) / 2 = 170. In the
  // first case alpha is 255 / 4, rounded to 64, while the colour stays whole because clear pixels
  // weigh nothing. With all alphas 0 the weights sum to 0, and the result must still be defined.
  const std::vector<Case> cases = {
      {"a transparent neighbour does not darken", 2, 2, {200, 100, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 1, {200, 100, 0, 64}},
      {"all transparent stays transparent black", 2, 2, std::vector<std::uint8_t>(16, 0), 1, 1, {0, 0, 0, 0}},
      {"colours mix by their alpha", 2, 1, {255, 0, 0, 255, 0, 0, 255, 85}, 1, 1, {191, 0, 64, 170}},
      {"odd sizes round up", 3, 3, std::vector<std::uint8_t>(36, 255), 2, 2, {255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    Image img;
    img.width = c.w;
    img.height = c.h;
    img.rgba = c.in;
    const Image half = Downscale2x(img);
    ASSERT_EQ(half.width, c.ow) << c.what;
    ASSERT_EQ(half.height, c.oh) << c.what;
    EXPECT_EQ(std::vector<std::uint8_t>(half.rgba.begin(), half.rgba.begin() + 4), c.out) << c.what;
  }
}

// Drawn at a fifth of the reference size, a downscalable page is drawn from a half-size copy:
// the picture is the same to within filtering; a page that may not shrink is drawn as it is.
TEST_F(DrawTest, APageDrawnSmallComesFromAHalfSizeCopy) {
  SdlRendererOptions o;
  o.mode = SdlRendererOptions::Mode::Offscreen;
  o.width = 216;
  o.height = 384;
  o.shrinkTextures = true;
  // Shares the fixture's registry, so one texture id and one draw list serve both renderers.
  SdlRenderer shrinking(o, textures);
  ASSERT_TRUE(shrinking.ok());
  Image img;
  img.width = img.height = 64;
  img.rgba.resize(64 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      std::uint8_t* p = img.At(x, y);
      // A checkerboard of 8-pixel squares with strong contrast, so that filtering from a smaller
      // copy leaves a measurable trace at the edges.
      const bool a = ((x / 8) + (y / 8)) % 2 == 0;
      p[0] = a ? 240 : 20, p[1] = 90, p[2] = a ? 10 : 200, p[3] = 255;
    }
  const TextureId page = textures.CreateTexture(img, "page");
  DrawCommand c = Square(page);
  c.src = {0, 0, 64, 64};
  list.Add(c);
  list.Sort();
  Image full, small;
  ASSERT_TRUE(renderer->Capture(list, camera, kClearColor, full));
  ASSERT_TRUE(shrinking.Capture(list, camera, kClearColor, small));
  EXPECT_EQ(full.rgba, small.rgba) << "not downscalable: drawn as it is";
  // The flag changes after this renderer has already drawn the page, so it must take effect on a
  // texture already in use.
  textures.SetDownscalable(page, true);
  ASSERT_TRUE(shrinking.Capture(list, camera, kClearColor, small));
  // The loop below indexes both pictures by the size of the first, so unequal sizes must stop the
  // test here.
  ASSERT_EQ(full.rgba.size(), small.rgba.size());
  long long diff = 0;
  for (size_t i = 0; i < full.rgba.size(); ++i) diff += std::abs(int(full.rgba[i]) - int(small.rgba[i]));
  EXPECT_LT(double(diff) / double(full.rgba.size()), 12.0);
  // The upper bound alone would also pass for identical pictures; this shows that the other path
  // was really taken.
  EXPECT_NE(full.rgba, small.rgba) << "the half-size copy was not used";
}

TEST_F(DrawTest, ClipAngleHidesTheRadialWedge) {
  const TextureId white = SolidTexture({255, 255, 255, 255}, {255, 255, 255, 255});
  struct Case {
    float clip;
    // The hidden wedge grows counter-clockwise from the top as the angle rises: at 180 it covers
    // the left half and at 360 the whole square.
    bool left, right;
  } cases[] = {{0, true, true}, {180, false, true}, {360, false, false}};
  for (const Case& k : cases) {
    list.Clear();
    DrawCommand c = Square(white);
    c.clipAngle = k.clip;
    list.Add(c);
    Draw();
    const Rgba w{255, 255, 255, 255};
    // Each side is a bool, so the check covers both cases: the point must be white where the case
    // says visible and must not be where it says hidden.
    EXPECT_EQ(At(200, 450) == w, k.left) << "clip " << k.clip << " left half";
    EXPECT_EQ(At(500, 450) == w, k.right) << "clip " << k.clip << " right half";
    EXPECT_EQ(At(200, 650) == w, k.left) << "clip " << k.clip << " bottom left";
  }
}

TEST_F(DrawTest, ClipAngle90HidesTheTopLeftQuarter) {
  DrawCommand c = Square();
  c.clipAngle = 90;  // clockwise from the top: the last quarter, top left, is hidden
  list.Add(c);
  Draw();
  const Rgba w{255, 255, 255, 255};
  // The four points lie 150 pixels from the centre on both axes, in the middle of each quarter and
  // far from the wedge's edges.
  EXPECT_EQ(At(200, 300), kClear);
  EXPECT_EQ(At(500, 300), w);
  EXPECT_EQ(At(500, 600), w);
  EXPECT_EQ(At(200, 600), w);
}

TEST_F(DrawTest, AxisFillsShowTheFilledPart) {
  struct Case {
    Fill::Mode mode;
    bool reverse;
    bool topLeft, bottomRight;
  } cases[] = {
      {Fill::Mode::Horizontal, false, true, false},  // left half
      {Fill::Mode::Horizontal, true, false, true},   // right half
      {Fill::Mode::Vertical, false, false, true},    // bottom half
      {Fill::Mode::Vertical, true, true, false},     // top half
  };
  const TextureId tex = SolidTexture({255, 0, 0, 255}, {0, 0, 255, 255});
  for (const Case& k : cases) {
    list.Clear();
    DrawCommand c = Square(tex);
    c.fill.mode = k.mode;
    c.fill.reverse = k.reverse;
    c.fill.amount = 0.5f;
    list.Add(c);
    Draw();
    // The two points are in opposite corners, so one pair of answers tells all four fills apart.
    // Both halves of the texture differ from the clear colour, so any drawn pixel counts as
    // filled.
    EXPECT_EQ(At(200, 300) != kClear, k.topLeft);
    EXPECT_EQ(At(500, 600) != kClear, k.bottomRight);
  }
  // The left half keeps the texture's left half: the picture is cut, not squeezed.
  list.Clear();
  DrawCommand c = Square(tex);
  c.fill.mode = Fill::Mode::Horizontal;
  c.fill.amount = 0.5f;
  list.Add(c);
  Draw();
  EXPECT_EQ(At(150, 450), (Rgba{255, 0, 0, 255}));
  // The fill ends at x = 350. Here a cut picture samples column 220 / 500 * 8 = 3.5, still red,
  // while one squeezed into the half would sample column 7, blue.
  EXPECT_EQ(At(320, 450), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(At(380, 450), kClear);
}

TEST_F(DrawTest, FlipAndRotationMoveTheTexture) {
  const TextureId tex = SolidTexture({255, 0, 0, 255}, {0, 0, 255, 255});
  DrawCommand c = Square(tex);
  c.flipX = true;
  list.Add(c);
  Draw();
  EXPECT_EQ(At(200, 450), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(At(500, 450), (Rgba{255, 0, 0, 255}));

  list.Clear();
  DrawCommand w;  // world space, rotated a quarter turn counter-clockwise: the left half goes down
  w.texture = tex;
  w.src = {0, 0, 8, 8};
  MakeQuad(w, {0, 0}, {2, 2}, 90);
  list.Add(w);
  Draw();
  // The quad reaches 192 pixels from the centre, so 100 is well inside it; down in the world is a
  // larger y on the screen.
  EXPECT_EQ(At(540, 960 + 100), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(At(540, 960 - 100), (Rgba{0, 0, 255, 255}));
}

TEST_F(DrawTest, NegativeScaleMirrorsAnUprightSprite) {
  // Units face left by a negative horizontal scale; the picture must mirror, not vanish.
  const TextureId tex = SolidTexture({255, 0, 0, 255}, {0, 0, 255, 255});
  Scene scene;
  for (const float sx : {1.f, -1.f}) {
    GameObject* unit = scene.CreateObject("unit");
    unit->transform.localScale = {sx, 1, 1};
    auto* r = unit->AddComponent<SpriteRenderer>();
    r->sprite.texture = tex;
    r->sprite.region = {0, 0, 8, 8};
    r->size = {2, 2};
    list.Clear();
    // Goes from component to draw list as a frame does, so the sign of the scale is tested through
    // the sprite's own quad and not one made by hand.
    RenderSystem::CollectSprites(scene, list);
    Draw();
    const Rgba left = sx > 0 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
    const Rgba right = sx > 0 ? Rgba{0, 0, 255, 255} : Rgba{255, 0, 0, 255};
    EXPECT_EQ(At(540 - 100, 960), left) << "scale " << sx;
    EXPECT_EQ(At(540 + 100, 960), right) << "scale " << sx;
    // Removed at once, since no scene frame runs here; a unit left over would be collected again
    // in the next round and overlap the new one.
    scene.DestroyImmediate(unit);
  }
}

TEST_F(DrawTest, CameraPositionMovesTheWorld) {
  DrawCommand c;
  c.tint = {1, 1, 0, 1};
  MakeQuad(c, {10, 0}, {1, 1});
  list.Add(c);
  // The quad lies 10 * 192 = 1920 pixels right of the world origin, outside the default view, so
  // it can only reach the centre if the camera's position is applied. Setting it after Add works
  // because world commands are converted at capture.
  camera.position = {10, 0};
  Draw();
  EXPECT_EQ(At(540, 960), (Rgba{255, 255, 0, 255}));
}

TEST_F(DrawTest, TextureUpdatesReachTheNextFrame) {
  const TextureId tex = textures.CreateTexture(2, 2, "glyphs");
  list.Add(Square(tex));
  // Square() assumes an 8 x 8 texture; the stored command is narrowed to this one's 2 x 2 pixels.
  list.commands()[0].src = {0, 0, 2, 2};
  Draw();
  EXPECT_EQ(At(350, 450), kClear);  // a new texture is transparent
  // One byte of alpha per pixel, 2 x 2 = 4; the colour comes out white.
  const std::uint8_t coverage[4] = {255, 255, 255, 255};
  ASSERT_TRUE(textures.UpdateTextureAlpha(tex, coverage));
  // The list is the same as before, so any change in the picture comes from the texture.
  Draw();
  EXPECT_EQ(At(350, 450), (Rgba{255, 255, 255, 255}));
  // Three bytes fit a 2 x 2 texture neither at one nor at four bytes per pixel; the update must be
  // refused.
  std::uint8_t wrongSize[3] = {};
  EXPECT_FALSE(textures.UpdateTexture(tex, wrongSize));
  textures.DestroyTexture(tex);
  Draw();  // a command naming a texture that is gone draws nothing
  EXPECT_EQ(At(350, 450), kClear);
}

TEST(DrawLetterbox, BarsStayBlackAroundThePicture) {
  TextureRegistry textures;
  auto r = SdlRenderer::Offscreen(400, 400, textures);  // square: bars left and right
  ASSERT_TRUE(r->ok());
  DrawList list;
  DrawCommand everywhere;
  everywhere.screenSpace = true;
  everywhere.tint = {1, 1, 1, 1};
  // It spans x -1460 to 2540 in reference pixels, which is past both window edges at this scale,
  // so the bars stay black only if drawing is clipped to the picture.
  MakeQuad(everywhere, {540, 960}, {4000, 4000});  // far larger than the screen
  list.Add(everywhere);
  Image img;
  ASSERT_TRUE(r->Capture(list, CameraView{}, kClearColor, img));
  // Takes output pixels directly, unlike At(): the scale here is 400 / 1920, with the picture
  // about 225 pixels wide from x = 87 to 312.
  auto px = [&](int x, int y) { return Rgba{img.At(x, y)[0], img.At(x, y)[1], img.At(x, y)[2], img.At(x, y)[3]}; };
  EXPECT_EQ(px(10, 200), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(px(390, 200), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(px(200, 200), (Rgba{255, 255, 255, 255}));
  // The left offset 87.5 is cut to 87, so window x 200 maps to 113 / 0.2083 = 542.4, within the
  // tolerance of 3.
  EXPECT_NEAR(r->letterbox().ToReference({200, 200}).x, 540, 3);
  EXPECT_NEAR(r->letterbox().ToReference({200, 200}).y, 960, 3);
}

TEST(RenderSystemScreenshot, NullRunWritesTheSoftwarePicture) {
  TextureRegistry textures;
  NullRenderer null(textures);
  RenderSystem rs(null);
  rs.clearColor = kClearColor;
  Scene scene;
  scene.AddSystem(&rs);
  GameObject* camObj = scene.CreateObject("Main Camera");
  camObj->tag = "MainCamera";
  camObj->AddComponent<Camera>()->orthographicSize = 5;
  // Were this position ignored, the quad would span x 252 to 444 and the centre pixel would show
  // the clear colour.
  camObj->transform.localPosition = {-1, 0, 0};
  rs.AddProducer([](DrawList& list) {
    DrawCommand c;
    c.tint = {1, 0, 1, 1};
    MakeQuad(c, {-1, 0}, {1, 1});  // at the camera's centre
    list.Add(c);
  });
  // The producers run during a frame, so one must pass before there are commands to picture.
  scene.Frame(1.f / 60);
  // The process id keeps test processes running at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("lashkar-shot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "shot.png").string();
  std::string error;
  ASSERT_TRUE(rs.Screenshot(path, &error)) << error;
  Image img;
  ASSERT_TRUE(LoadPng(path, img, &error)) << error;
  EXPECT_EQ(img.width, kReferenceWidth);
  EXPECT_EQ(img.height, kReferenceHeight);
  const std::uint8_t* centre = img.At(540, 960);
  EXPECT_EQ((Rgba{centre[0], centre[1], centre[2], centre[3]}), (Rgba{255, 0, 255, 255}));
  const std::uint8_t* corner = img.At(10, 10);
  EXPECT_EQ((Rgba{corner[0], corner[1], corner[2], corner[3]}), kClear);
  // The folder does not exist: the call must fail without creating it and name the path in the
  // error.
  EXPECT_FALSE(rs.Screenshot((dir / "no-such-folder" / "x.png").string(), &error));
  EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
  scene.RemoveSystem(&rs);
  std::filesystem::remove_all(dir);
}

// A still frame is told from a changed one field by field: any field of any command that differs
// presents the frame; the same values (0 and -0 are one value) do not.
TEST(RenderSystemStill, AFrameIsPresentedExactlyWhenAFieldOfACommandDiffers) {
  struct Case {
    const char* what;
    void (*change)(DrawCommand&);
    bool presented;
  };
  // Every change marked true must differ from the command's default or from the values set below;
  // fill start uses 0 for that reason, as the default is another value. Negative zero differs in
  // its bits but compares equal, so a comparison of raw memory would fail that case.
  const Case cases[] = {
      {"texture", [](DrawCommand& c) { c.texture = 7; }, true},
      {"source", [](DrawCommand& c) { c.src.h = 3; }, true},
      {"corner", [](DrawCommand& c) { c.quad[2].x += 0.001f; }, true},
      {"tint", [](DrawCommand& c) { c.tint.a = 0.5f; }, true},
      {"flash", [](DrawCommand& c) { c.flash = 0.2f; }, true},
      {"clip angle", [](DrawCommand& c) { c.clipAngle = 10; }, true},
      {"fill mode", [](DrawCommand& c) { c.fill.mode = Fill::Mode::Vertical; }, true},
      {"fill amount", [](DrawCommand& c) { c.fill.amount = 0.5f; }, true},
      {"fill reverse", [](DrawCommand& c) { c.fill.reverse = true; }, true},
      {"fill start", [](DrawCommand& c) { c.fill.startAngle = 0; }, true},
      {"flip x", [](DrawCommand& c) { c.flipX = true; }, true},
      {"flip y", [](DrawCommand& c) { c.flipY = true; }, true},
      {"screen space", [](DrawCommand& c) { c.screenSpace = true; }, true},
      {"layer", [](DrawCommand& c) { c.sortingLayer = 2; }, true},
      {"order", [](DrawCommand& c) { c.sortingOrder = -1; }, true},
      {"negative zero", [](DrawCommand& c) { c.flash = -0.f; }, false},
      {"nothing", [](DrawCommand&) {}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Everything is built anew for each case, so no frame remembered from an earlier one can
    // affect the result.
    TextureRegistry textures;
    NullRenderer null(textures);
    RenderSystem rs(null);
    Scene scene;
    scene.AddSystem(&rs);
    DrawCommand shown;
    shown.tint = {1, 0, 1, 1};
    MakeQuad(shown, {0, 0}, {1, 1});
    // Captures by reference, so a change made to the command between frames is in the next list.
    rs.AddProducer([&](DrawList& list) {
      list.Add(shown);
      DrawCommand other;  // a second command, so that the changed one is not the only one
      MakeQuad(other, {2, 0}, {1, 1});
      list.Add(other);
    });
    scene.Frame(1.f / 60);
    // The second frame repeats the first, which sets the baseline: still before the change.
    scene.Frame(1.f / 60);
    EXPECT_FALSE(rs.lastFramePresented());
    k.change(shown);
    scene.Frame(1.f / 60);
    EXPECT_EQ(rs.lastFramePresented(), k.presented);
    // The changed value stays in place, so the frame after it equals the last one and must count
    // as still again.
    scene.Frame(1.f / 60);
    EXPECT_FALSE(rs.lastFramePresented());
    // The scene was given a pointer to this local system, so it is taken out before either is
    // destroyed.
    scene.RemoveSystem(&rs);
  }
}

}  // namespace
