// A frame that shows nothing new is not drawn again, and a frame that changes anything, however
// little, is: the offscreen picture the last presented frame left must always be the picture of
// the scene as it stands, never a stale one.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Builder.h"
#include "engine/ui/TextService.h"
#include "engine/ui/UISystem.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Half the canvas's 1080 x 1920 reference units. Widget places below are in those units, which is
// why a bar at y 1600 still shows in a picture 960 high.
constexpr int kW = 540, kH = 960;  // the desktop window's size

// The members are public because the Change functions further down are plain lambdas, outside the
// class, that modify the scene through a reference to it.
class StillFrames : public ::testing::Test {
public:
  Scene scene;
  // Declared before rs, which keeps a reference to it and so has to be destroyed first.
  std::unique_ptr<render::SdlRenderer> out = render::SdlRenderer::Offscreen(kW, kH);
  render::RenderSystem rs{*out};
  std::unique_ptr<UISystem> ui;
  Builder b{scene};
  render::TextureId checker = 0;
  GameObject* cameraObj = nullptr;
  render::SpriteRenderer* sprite = nullptr;
  Text* label = nullptr;
  ui::Image* gauge = nullptr;
  ui::Image* panel = nullptr;

protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on with a
    // broken renderer.
    ASSERT_TRUE(out->ok()) << out->error();
    scene.AddSystem(&rs);
    ui = std::make_unique<UISystem>(scene);
    ui->AttachTo(rs);
    rs.clearColor = Color::FromHex("#20303a");

    cameraObj = scene.CreateObject("Camera");
    cameraObj->AddComponent<render::Camera>()->orthographicSize = 8;

    // A small two-tone texture drawn as a world sprite.
    render::Image img;
    img.width = img.height = 16;
    img.rgba.resize(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        auto* p = img.At(x, y);
        p[0] = x < 8 ? 250 : 30;
        p[1] = 120;
        p[2] = y < 8 ? 200 : 40;
        p[3] = 255;
      }
    // The registry is global and outlives the test, so TearDown has to remove this texture again.
    checker = render::TextureRegistry::Global().CreateTexture(img, "checker");
    GameObject* unit = scene.CreateObject("Unit");
    unit->transform.SetPosition({-2, 1, 0});
    sprite = unit->AddComponent<render::SpriteRenderer>();
    sprite->sprite.texture = checker;
    sprite->sprite.region = {0, 0, 16, 16};
    // 16 pixels at 8 per unit make the sprite 2 x 2 world units.
    sprite->sprite.pixelsPerUnit = 8;

    GameObject* canvas = b.Canvas("Canvas");
    panel = b.Image(canvas, Place::Pixels({80, 1300, 400, 200}), {}, Color{0.8f, 0.2f, 0.2f, 1});
    gauge = b.FilledImage(canvas, Place::Pixels({80, 1600, 900, 80}), {}, ui::Image::FillMethod::Horizontal, 0.5f);
    gauge->color = {0.2f, 0.9f, 0.3f, 1};
    label = b.Label(canvas, Place::Pixels({80, 200, 900, 200}), "1234", 120);
  }
  void TearDown() override {
    ui.reset();
    scene.RemoveSystem(&rs);
    // AGoneTextureIsAChangeToo has already destroyed this id by now, so the registry has to accept
    // a second call for it.
    render::TextureRegistry::Global().DestroyTexture(checker);
  }

public:
  void Frame() { scene.Frame(1 / 60.f); }
  render::Image Shown() {
    render::Image img;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // On failure the caller gets an empty image.
    EXPECT_TRUE(out->ReadShown(img));
    return img;
  }
  // The scene as it stands, drawn from nothing by a renderer of its own.
  render::Image Fresh() {
    // It has no earlier picture to reuse, so it cannot be stale. The draw list, camera and clear
    // colour still come from rs, so a match proves that the list was presented, not that the list
    // was built correctly.
    auto other = render::SdlRenderer::Offscreen(kW, kH);
    render::Image img;
    EXPECT_TRUE(other->Capture(rs.drawList(), rs.lastCamera(), rs.clearColor, img));
    return img;
  }
};

TEST_F(StillFrames, AStillSceneIsDrawnOnceThenLeftAlone) {
  Frame();
  const long long presented = rs.framesPresented();
  EXPECT_EQ(presented, 1);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(rs.framesPresented(), presented);
  EXPECT_EQ(rs.framesSkipped(), 30);
  EXPECT_FALSE(rs.lastFramePresented());
  // What stays on the screen is the scene's picture.
  EXPECT_EQ(Shown().rgba, Fresh().rgba);
  // Forces one more present although nothing in the scene has changed.
  rs.Invalidate();
  Frame();
  EXPECT_EQ(rs.framesPresented(), presented + 1);
}

// The text serves as failure message, as the source of the test's name and as the key for the font
// skip, so rewording "one digit of a text" means changing the comparison in the test too.
struct Change {
  const char* what;
  std::function<void(StillFrames&)> apply;
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.what; }

// StillFrames is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class EverySubtleChangeIsPresented : public StillFrames, public ::testing::WithParamInterface<Change> {};

TEST_P(EverySubtleChangeIsPresented, AndThePictureShowsIt) {
  const bool haveFont = TextService::Shared().Measure("1", {}).ok();
  if (std::string(GetParam().what) == "one digit of a text" && !haveFont) GTEST_SKIP() << "no font";
  // The first frame presents and the second must be skipped. Only from that settled state does a
  // later present prove that the change caused it.
  Frame();
  Frame();
  ASSERT_FALSE(rs.lastFramePresented());
  const render::Image before = Shown();
  const long long presented = rs.framesPresented();

  GetParam().apply(*this);
  Frame();
  EXPECT_TRUE(rs.lastFramePresented()) << GetParam().what;
  EXPECT_EQ(rs.framesPresented(), presented + 1);
  const render::Image after = Shown();
  // Both comparisons are needed: this one catches a present that drew the old picture again, and
  // the next one catches a picture that changed but not into the scene's.
  EXPECT_NE(after.rgba, before.rgba) << GetParam().what << " did not reach the picture";
  EXPECT_EQ(after.rgba, Fresh().rgba) << GetParam().what << ": the picture is not the scene's";
  // And the frame after it, unchanged again, is left alone.
  Frame();
  EXPECT_FALSE(rs.lastFramePresented()) << GetParam().what;
}

// The steps are kept small on purpose: the clear colour's red moves by one, from 0x20 to 0x21, and
// the fill goes from 0.5 to 0.53, which is 27 units of a 900-wide bar. A comparison with a coarse
// tolerance would miss them.
INSTANTIATE_TEST_SUITE_P(
    Changes, EverySubtleChangeIsPresented,
    ::testing::Values(
        Change{"one digit of a text", [](StillFrames& t) { t.label->text = "1235"; }},
        Change{"a fill amount", [](StillFrames& t) { t.gauge->fillAmount = 0.53f; }},
        Change{"a colour", [](StillFrames& t) { t.panel->color = {0.8f, 0.25f, 0.2f, 1}; }},
        Change{"a sprite's tint", [](StillFrames& t) { t.sprite->color = {1, 1, 0.9f, 1}; }},
        Change{"a sprite's flash", [](StillFrames& t) { t.sprite->flashAmount = 0.3f; }},
        Change{"a sprite moving a little", [](StillFrames& t) { t.sprite->transform().SetPosition({-1.9f, 1, 0}); }},
        Change{"the camera moving", [](StillFrames& t) { t.cameraObj->transform.SetPosition({0.2f, 0, 0}); }},
        Change{"the clear colour", [](StillFrames& t) { t.rs.clearColor = Color::FromHex("#21303a"); }},
        Change{"a texture's pixels with the same commands",
               [](StillFrames& t) {
                 const auto* data = render::TextureRegistry::Global().Find(t.checker);
                 // Works on a copy, so the registry's pixels change only through UpdateTexture.
                 std::vector<std::uint8_t> px = data->image.rgba;
                 px[0] = 10;  // the top-left pixel only
                 // Lowers green from 120 to 90 in each pixel. Texture id, region and tint stay the
                 // same, so comparing draw commands alone would find nothing new.
                 for (size_t i = 0; i < px.size(); i += 4) px[i + 1] = 90;
                 render::TextureRegistry::Global().UpdateTexture(t.checker, px);
               }}),
    [](const ::testing::TestParamInfo<Change>& info) {
      // gtest accepts only letters, digits and underscores in these names, and they must be
      // unique: "a fill amount" becomes "afillamount". The cast is needed because isalnum is
      // undefined for negative char values.
      std::string n;
      for (const char* c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
      return n;
    });

TEST_F(StillFrames, AGoneTextureIsAChangeToo) {
  Frame();
  Frame();
  ASSERT_FALSE(rs.lastFramePresented());
  // The sprite still names this id, so the scene's objects are unchanged and only the registry
  // differs.
  render::TextureRegistry::Global().DestroyTexture(checker);
  Frame();
  EXPECT_TRUE(rs.lastFramePresented());
  EXPECT_EQ(Shown().rgba, Fresh().rgba);
}

}  // namespace
