// 200 sprites a frame through the whole render path (collect, sort, draw) with the offscreen
// software renderer at the reference size, and the same with the null backend (CPU side only).
// Arguments: sprite size on screen in reference pixels (0 = the sprite's own size, about 250 px),
// and the percentage of sprites drawn rotated (SDL's software renderer blits upright quads as
// rectangles but rasterises rotated ones triangle by triangle, which costs far more per pixel).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;
using namespace engine::render;

namespace {

constexpr int kSprites = 200;

struct Setup {
  float pixels = 0;       // on-screen size, reference pixels; 0 = natural
  int rotatedPercent = 0;
  bool effects = false;   // a quarter flash, a quarter radially clipped
};

void Populate(Scene& scene, const SpriteAtlas& atlas, const Setup& setup) {
  const auto names = atlas.names();
  GameObject* cam = scene.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>()->orthographicSize = 5;
  for (int i = 0; i < kSprites; ++i) {
    GameObject* o = scene.CreateObject("sprite");
    o->transform.localPosition = {-2.5f + float(i % 10) * 0.55f, -4.5f + float(i / 10) * 0.45f, 0};
    if (i % 100 < setup.rotatedPercent) o->transform.localRotation = float(15 + i * 17 % 330);
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = atlas.Get(names[size_t(i) % names.size()]);
    if (setup.pixels > 0) r->size = {setup.pixels / 192, setup.pixels / 192};  // 192 px per unit
    r->sortingOrder = -100 * int(o->transform.localPosition.y);
    if (setup.effects && i % 4 == 0) r->flashAmount = 0.5f;
    if (setup.effects && i % 4 == 1) r->clipAngle = 120;
  }
}

void RunFrames(benchmark::State& state, std::unique_ptr<IRenderer> renderer, const Setup& setup) {
  TextureRegistry& textures = renderer->textures();
  SpriteAtlas atlas;
  std::string error;
  if (!atlas.Load(std::string(LASHKAR_BINARY_DIR) + "/atlas", &error, textures) || atlas.size() == 0) {
    state.SkipWithError(("no sprite atlas: " + error).c_str());
    return;
  }
  RenderSystem rs(std::move(renderer));
  Scene scene;
  scene.AddSystem(&rs);
  Populate(scene, atlas, setup);
  scene.Frame(1.f / 60);  // uploads the atlas pages once
  for (auto _ : state) scene.Frame(1.f / 60);
  state.counters["triangles"] = double(rs.renderer().stats().triangles);
  state.counters["batches"] = double(rs.renderer().stats().batches);
  scene.RemoveSystem(&rs);
}

void BM_Software200Sprites(benchmark::State& state) {
  TextureRegistry textures;
  RunFrames(state, SdlRenderer::Offscreen(kReferenceWidth, kReferenceHeight, textures),
            {float(state.range(0)), int(state.range(1)), false});
}
BENCHMARK(BM_Software200Sprites)
    ->ArgNames({"px", "rotated%"})
    ->Args({120, 0})
    ->Args({120, 25})
    ->Args({120, 100})
    ->Args({0, 0})
    ->Args({0, 100})
    ->Unit(benchmark::kMillisecond);

void BM_Software200SpritesFlashAndClip(benchmark::State& state) {
  TextureRegistry textures;
  RunFrames(state, SdlRenderer::Offscreen(kReferenceWidth, kReferenceHeight, textures), {120, 25, true});
}
BENCHMARK(BM_Software200SpritesFlashAndClip)->Unit(benchmark::kMillisecond);

void BM_Null200Sprites(benchmark::State& state) {
  TextureRegistry textures;
  RunFrames(state, std::make_unique<NullRenderer>(textures), {120, 25, false});
}
BENCHMARK(BM_Null200Sprites)->Unit(benchmark::kMicrosecond);

}  // namespace
