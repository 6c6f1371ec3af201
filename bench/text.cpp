// Text layout costs: a screen's worth of Persian labels with a warm atlas, and the first-time
// rasterisation of their glyphs into an empty one.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/text/TextSystem.h"

using namespace engine::text;

namespace {

// Lays out and renders generated Persian lines through one text system shared by all the
// benchmarks. The glyph atlas therefore keeps its contents from one to the next, and each
// benchmark first brings it to the state it needs: a layout pass before the loop to warm it, or a
// clear in every iteration to empty it.
const char* kWords[] = {"سربازان", "خود", "را", "ادغام", "کنید", "تا", "سربازی", "قوی", "تر", "بسازید",
                        "نبرد", "سطح", "از", "سکه", "الماس", "لیگ", "جایزه", "روزانه", "ارتقا", "بازیکن"};

// 50 different lines, each like a label of a menu: words, a number, now and then a Latin name.
std::vector<std::string> FiftyLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < 50; ++i) {
    std::string s;
    for (int w = 0; w < 6; ++w) s += std::string(kWords[(i * 7 + w * 3) % 20]) + " ";
    s += std::to_string(i * 37 + 12);
    if (i % 5 == 0) s += " Lashkar";
    lines.push_back(s);
  }
  return lines;
}

TextSystem& Text() {
  // Built with its fonts on the first call and never deleted, so font loading is paid once.
  static TextSystem* text = [] {
    auto* t = new TextSystem();
    engine::log::Capture quiet;
    t->LoadDefaultFonts(std::string(LASHKAR_BINARY_DIR) + "/fonts");
    return t;
  }();
  return *text;
}

TextStyle Style() {
  TextStyle style;
  style.pixelSize = 36;
  style.box = {900, 0};
  return style;
}

void BM_Layout50LinesWarmAtlas(benchmark::State& state) {
  auto& text = Text();
  const auto lines = FiftyLines();
  const auto style = Style();
  // Unmeasured pass that puts every glyph in the atlas; the count taken after it must not move
  // during the loop.
  for (const auto& l : lines) text.Layout(l, style);
  const std::size_t rasterised = text.atlas().rasterisedCount();
  std::size_t glyphs = 0;
  for (auto _ : state) {
    // Reset so that the counter holds the glyphs of one pass, not the sum of all iterations.
    glyphs = 0;
    for (const auto& l : lines) {
      auto layout = text.Layout(l, style);
      glyphs += layout.glyphCount();
      benchmark::DoNotOptimize(layout);
    }
  }
  if (text.atlas().rasterisedCount() != rasterised) state.SkipWithError("the warm atlas rasterised again");
  state.counters["glyphs"] = static_cast<double>(glyphs);
  // 50 lines per iteration over the measured time: 1000 iterations in 2 s give 25000 lines/s.
  state.counters["lines/s"] = benchmark::Counter(50.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Layout50LinesWarmAtlas)->Unit(benchmark::kMicrosecond);

void BM_Layout50LinesWrappedParagraph(benchmark::State& state) {
  auto& text = Text();
  std::string paragraph;
  for (const auto& l : FiftyLines()) paragraph += l + " ";
  auto style = Style();
  style.maxWidth = 900;
  // Warms the atlas, so the loop does not pay for first-time glyphs.
  text.Layout(paragraph, style);
  std::size_t lines = 0;
  for (auto _ : state) {
    auto layout = text.Layout(paragraph, style);
    lines = layout.lines.size();
    benchmark::DoNotOptimize(layout);
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_Layout50LinesWrappedParagraph)->Unit(benchmark::kMicrosecond);

void BM_FirstRasterisation50Lines(benchmark::State& state) {
  auto& text = Text();
  const auto lines = FiftyLines();
  auto style = Style();
  style.outlineWidth = static_cast<float>(state.range(0));
  std::size_t rendered = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Emptied with the timer paused in every iteration; otherwise only the first would rasterise.
    text.atlas().Clear();
    // The difference from this count gives the glyphs of this pass alone, whether or not clearing
    // resets the counter.
    const std::size_t before = text.atlas().rasterisedCount();
    state.ResumeTiming();
    for (const auto& l : lines) benchmark::DoNotOptimize(text.Layout(l, style));
    rendered = text.atlas().rasterisedCount() - before;
  }
  state.counters["rasterised"] = static_cast<double>(rendered);
  state.counters["pages"] = static_cast<double>(text.atlas().pages().size());
}
BENCHMARK(BM_FirstRasterisation50Lines)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_CompositeLineToRgba(benchmark::State& state) {
  auto& text = Text();
  const auto layout = text.Layout(FiftyLines()[0], Style());
  for (auto _ : state) benchmark::DoNotOptimize(text.Render(layout));
}
BENCHMARK(BM_CompositeLineToRgba)->Unit(benchmark::kMicrosecond);

}  // namespace
