#pragma once
// Bidi and shaping of one paragraph (text without line breaks):
//   FriBidi embedding levels  ->  runs of one level and one script (logical order)
//   ->  HarfBuzz per run, falling back face by face for glyphs the primary face lacks
//   ->  runs reordered for display (rule L2), glyphs inside each run already in visual order.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/Font.h"

namespace engine::text {

enum class BaseDirection {
  RightToLeft,  // our Persian UI: a line runs right to left even when it starts with digits
  LeftToRight,
  Auto,         // first strong letter decides; right to left when there is none
};

struct ShapedGlyph {
  const FontFace* face = nullptr;
  std::uint32_t glyph = 0;    // glyph index in face (0 = the face's missing-glyph box)
  std::uint32_t cluster = 0;  // index of the first code point of its cluster in the paragraph
  float advance = 0;          // pixels, along the line
  float offsetX = 0, offsetY = 0;  // pixels, y up (HarfBuzz convention)
};

struct ShapedRun {
  std::uint32_t begin = 0, end = 0;  // code point range in the paragraph
  std::uint8_t level = 0;            // bidi embedding level; odd = right to left
  std::vector<ShapedGlyph> glyphs;   // visual order, left to right
  float advance = 0;                 // pixels
  bool rtl() const { return (level & 1) != 0; }
};

class Paragraph {
public:
  Paragraph(std::vector<char32_t> text, BaseDirection direction);

  const std::vector<char32_t>& text() const { return text_; }
  const std::vector<std::uint8_t>& levels() const { return levels_; }
  bool rtl() const { return (baseLevel_ & 1) != 0; }

  // Shapes the code points [begin, end) (the whole paragraph or one wrapped line of it) into
  // runs in logical order. `language` (a BCP 47 tag such as "fa") applies to Arabic-script runs.
  std::vector<ShapedRun> Shape(const FontChain& chain, int pixelSize, const std::string& language,
                               std::uint32_t begin, std::uint32_t end) const;

private:
  std::vector<char32_t> text_;
  std::vector<std::uint8_t> levels_;
  std::uint8_t baseLevel_ = 1;
};

// Display order of one line's runs (Unicode bidi rule L2).
std::vector<ShapedRun> VisualOrder(std::vector<ShapedRun> logicalRuns);

}  // namespace engine::text
