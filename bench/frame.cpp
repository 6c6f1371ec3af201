// One frame of what a busy screen draws: 200 sprites and 50 lines of Persian text (UI labels),
// laid out, collected, sorted and drawn by the offscreen software renderer at 1080 x 1920.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Builder.h"
#include "engine/ui/TextService.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

// The lines mix right-to-left Persian with Latin letters and both Persian and Latin digits, so
// layout has to handle runs of both directions.
const char* kLines[] = {"سربازها را ادغام کن تا قوی‌تر شوند", "نبرد ۱۲ از 30", "طلا کافی نداری",
                        "ظرفیت تکمیله", "حریف: Ali با 120 جام"};

void BM_Frame200SpritesAnd50TextLines(benchmark::State& state) {
  auto renderer = render::SdlRenderer::Offscreen();
  // A missing renderer or atlas skips the benchmark with a message instead of timing an empty
  // screen.
  if (!renderer || !renderer->ok()) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  auto& atlas = render::SpriteAtlas::Shared();
  std::string error;
  if (!atlas.Load(std::string(LASHKAR_BINARY_DIR) + "/atlas", &error)) {
    state.SkipWithError(("no sprite atlas: " + error).c_str());
    return;
  }
  ui::TextService::Shared().LoadDefaultFonts(std::string(LASHKAR_BINARY_DIR) + "/fonts");
  Scene scene;
  // Takes over the renderer; the local pointer is empty from here on.
  render::RenderSystem rs(std::move(renderer));
  scene.AddSystem(&rs);
  ui::UISystem uis(scene);
  uis.AttachTo(rs);
  auto* cam = scene.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<render::Camera>()->orthographicSize = 8;
  const auto names = atlas.names();
  for (int i = 0; i < 200; ++i) {
    auto* o = scene.CreateObject("unit");
    // A grid of 20 columns and 10 rows: sprite 25 is in column 5 of row 1, at x = -1.9 and y =
    // -4.8.
    o->transform.localPosition = {-4.f + float(i % 20) * 0.42f, -6.f + float(i / 20) * 1.2f, 0};
    auto* r = o->AddComponent<render::SpriteRenderer>();
    r->sprite = atlas.Get(names[size_t(i * 7) % names.size()]);
    r->size = {0.9f, 0.9f};
    // A lower sprite gets a higher order and so covers those above it. The cast drops the fraction
    // first: y = -4.8 gives 400, y = 4.8 gives -400.
    r->sortingOrder = -100 * int(o->transform.localPosition.y);
  }
  ui::Builder b(scene);
  auto* canvas = b.Canvas("Canvas", 10);
  // Two columns of 25 labels that fit 1080 x 1920: the last starts at (560, 1816) and ends at
  // (1060, 1886).
  for (int i = 0; i < 50; ++i)
    b.Label(canvas, ui::Place::Pixels({40.f + float(i % 2) * 520, 40.f + float(i / 2) * 74, 500, 70}),
            kLines[i % 5], 34);
  // One frame before the timing starts keeps first-time work out of the figure.
  scene.Frame(1.f / 60);
  int frame = 0;
  std::vector<ui::Text*> texts = scene.FindObjectsOfType<ui::Text>();
  for (auto _ : state) {
    // A changing number in every label, so each frame lays text out again.
    for (size_t k = 0; k < texts.size(); ++k) texts[k]->text = std::string(kLines[k % 5]) + " " + std::to_string(frame + int(k));
    scene.Frame(1.f / 60);
    ++frame;
  }
  // `rs` and `uis` are destroyed before `scene`, so they are unhooked here; otherwise the scene
  // would be left with a pointer to a dead system.
  uis.Detach();
  scene.RemoveSystem(&rs);
}
BENCHMARK(BM_Frame200SpritesAnd50TextLines)->Unit(benchmark::kMillisecond);

}  // namespace
