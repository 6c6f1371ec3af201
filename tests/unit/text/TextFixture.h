#pragma once
// Fonts as the game finds them: Vazirmatn in <build>/fonts when the set-up installed it,
// Noto from the system otherwise. Tests that need Vazirmatn itself skip without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/text/TextSystem.h"

namespace texttest {

inline std::string FontsDir() { return std::string(LASHKAR_BINARY_DIR) + "/fonts"; }
inline std::string NotoArabic() { return "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"; }
inline std::string NotoLatin() { return "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"; }
inline bool HaveVazirmatn() { return std::filesystem::exists(FontsDir() + "/Vazirmatn-Regular.ttf"); }

class TextTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine::log::Capture quiet;  // a missing Vazirmatn is expected on some machines
    ASSERT_TRUE(text.LoadDefaultFonts(FontsDir())) << text.fonts().error();
  }
  engine::text::TextLayout Lay(const std::string& s) { return text.Layout(s, style); }

  engine::text::TextSystem text;
  engine::text::TextStyle style;
};

// All glyphs of a layout in drawing order, left to right, line by line.
inline std::vector<engine::text::PositionedGlyph> Glyphs(const engine::text::TextLayout& l) {
  std::vector<engine::text::PositionedGlyph> out;
  for (const auto& line : l.lines) out.insert(out.end(), line.glyphs.begin(), line.glyphs.end());
  return out;
}

// Glyphs showing the character that starts at byte `offset`.
inline std::vector<engine::text::PositionedGlyph> AtCluster(const engine::text::TextLayout& l, std::size_t offset) {
  std::vector<engine::text::PositionedGlyph> out;
  for (const auto& g : Glyphs(l))
    if (g.cluster == offset) out.push_back(g);
  return out;
}

}  // namespace texttest
