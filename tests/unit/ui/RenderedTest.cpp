// The UI drawn by the real renderer (offscreen software picture), read back pixel by pixel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Builder.h"
#include "engine/ui/TextService.h"
#include "engine/ui/UISystem.h"

using namespace engine;
using namespace engine::ui;

namespace {

struct Px {
  int r, g, b;
};

// The members are declared in dependency order: rs draws through null, and the scene must exist
// before the builder that fills it.
class Rendered : public ::testing::Test {
protected:
  Scene scene;
  render::NullRenderer null{render::TextureRegistry::Global()};
  render::RenderSystem rs{null};
  std::unique_ptr<UISystem> ui;
  Builder b{scene};
  render::Image shot;

  void SetUp() override {
    scene.AddSystem(&rs);
    ui = std::make_unique<UISystem>(scene);
    ui->AttachTo(rs);
  }
  // The UI is attached to rs, so it goes first. The scene holds a pointer to rs, which is
  // destroyed before the scene, so it must be taken out here.
  void TearDown() override {
    ui.reset();
    scene.RemoveSystem(&rs);
  }
  void Shoot() {
    scene.Frame(1 / 60.f);
    // The process id keeps test processes running side by side from overwriting each other's
    // picture.
    const auto dir = std::filesystem::temp_directory_path() / ("lashkar-ui-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "ui.png").string();
    std::string error;
    ASSERT_TRUE(rs.Screenshot(path, &error)) << error;
    ASSERT_TRUE(render::LoadPng(path, shot, &error)) << error;
    std::filesystem::remove_all(dir);
  }
  Px At(int x, int y) const {
    const auto* p = shot.At(x, y);
    return {p[0], p[1], p[2]};
  }
};

TEST_F(Rendered, PanelsFillsAndTextReachThePicture) {
  GameObject* canvas = b.Canvas("Canvas");
  b.Image(canvas, Place::Pixels({100, 100, 400, 200}), {}, Color{1, 0, 0, 1});
  b.FilledImage(canvas, Place::Pixels({100, 400, 400, 50}), {}, Image::FillMethod::Horizontal, 0.5f)->color = {0, 1, 0, 1};
  const bool haveFont = TextService::Shared().Measure("ب", {}).ok();
  auto* label = b.Label(canvas, Place::Pixels({100, 600, 800, 200}), "سلام", 120, TextAnchor::MiddleCenter);
  label->color = Color::White();
  // An ASSERT inside Shoot only returns from Shoot; this wrapper stops the test too, before it
  // reads pixels from an empty picture.
  ASSERT_NO_FATAL_FAILURE(Shoot());

  const Px red = At(300, 200);
  EXPECT_GT(red.r, 200);
  EXPECT_LT(red.g, 30);
  // The bar spans x 100..500 and is half full, so its fill ends at 300: 200 lies in the filled
  // part and 450 in the empty part.
  const Px green = At(200, 425), empty = At(450, 425);
  EXPECT_GT(green.g, 200);
  EXPECT_LT(empty.g, 30);

  // The skip comes after the panel and fill checks, so those still count on a machine without
  // fonts.
  if (!haveFont) GTEST_SKIP() << "no font installed";
  int lit = 0, litOutside = 0;
  for (int y = 600; y < 800; y += 2)
    for (int x = 100; x < 900; x += 2)
      if (At(x, y).r > 128 && At(x, y).g > 128 && At(x, y).b > 128) ++lit;
  // This band starts 50 below the label's box, so bright pixels here would mean text drawn in the
  // wrong place.
  for (int y = 850; y < 1000; y += 2)
    for (int x = 100; x < 900; x += 2)
      if (At(x, y).r > 128) ++litOutside;
  EXPECT_GT(lit, 200);  // glyph coverage made it through the page upload
  EXPECT_EQ(litOutside, 0);
}

}  // namespace
