#pragma once
// Layout of a UTF-8 text into positioned glyphs: paragraphs split at "\n", wrapped at spaces in
// logical order, each line reordered right to left by FriBidi and shaped by HarfBuzz, then
// aligned inside a box. Coordinates are pixels, origin at the box's top-left, y down.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/text/Font.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/Shaper.h"

namespace engine::text {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
  int pixelSize = 32;
  bool bold = false;
  Color color = Color::White();
  HAlign align = HAlign::Right;  // our UI reads right to left
  VAlign verticalAlign = VAlign::Top;
  Vec2 box;                      // area aligned in; a zero side takes the text's own extent
  float maxWidth = 0;            // wrap lines longer than this at spaces; 0 = no wrapping
  float lineSpacing = 1;         // multiple of the font's line height
  float outlineWidth = 0;        // pixels; 0 = no outline
  Color outlineColor = Color::Black();
  BaseDirection direction = BaseDirection::RightToLeft;
  std::string language = "fa";   // for Arabic-script runs
};

struct PositionedGlyph {
  const FontFace* face = nullptr;
  std::uint32_t glyph = 0;
  std::uint32_t cluster = 0;  // byte offset in the laid-out string of the first character it shows
  float x = 0, y = 0;         // pen position on the baseline, offsets applied
  float advance = 0;
  AtlasRegion fill;           // set when laid out with an atlas
  AtlasRegion outline;        // set when laid out with an atlas and an outline width
};

struct TextLine {
  std::vector<PositionedGlyph> glyphs;  // visual order, left to right
  float x = 0;         // left edge of the line's advance box
  float baseline = 0;
  float width = 0;
  std::uint32_t begin = 0, end = 0;  // byte range of the string shown on this line (trailing spaces excluded)
  bool rtl = true;     // paragraph direction
};

// A glyph bitmap to draw: the source rectangle in an atlas page, where it goes, and its colour.
struct GlyphQuad {
  int page = 0;
  Rect src;   // page pixels
  Rect dst;   // pixels, y down
  Color color;
};

// The same for world space: corners top-left, top-right, bottom-right, bottom-left in world
// units, y up (the order of render::DrawCommand::quad).
struct WorldGlyphQuad {
  int page = 0;
  Rect src;
  Vec2 corners[4];
  Color color;
};

struct TextLayout {
  std::vector<TextLine> lines;
  Vec2 size;          // the laid-out text: widest line by the lines' height
  Vec2 box;           // the alignment box (style.box with its zero sides filled from size)
  int pixelSize = 0;
  float outlineWidth = 0;
  Color color, outlineColor;
  std::string error;  // set when nothing could be laid out (no font)
  bool ok() const { return error.empty(); }
  std::size_t glyphCount() const;

  // Outline quads first, then fill quads, each at origin + its layout position.
  std::vector<GlyphQuad> ScreenQuads(Vec2 origin = {}) const;
  // Scaled by 1 / pixelsPerUnit, y flipped; the point `pivot` (0..1 of the box, 0,0 = top-left)
  // lands on `position`.
  std::vector<WorldGlyphQuad> WorldQuads(Vec2 position, float pixelsPerUnit, Vec2 pivot = {0.5f, 0.5f}) const;
  // WorldQuads' second half, for quads already placed by ScreenQuads(PivotOrigin(pivot)): a label
  // that only moves keeps its placed quads and works out just these.
  Vec2 PivotOrigin(Vec2 pivot) const { return {-pivot.x * box.x, -pivot.y * box.y}; }
  static void PlaceInWorld(const std::vector<GlyphQuad>& placed, Vec2 position, float pixelsPerUnit,
                           std::vector<WorldGlyphQuad>& out);
  // Smallest rectangle holding every quad, in layout pixels (outlines included).
  Rect InkBounds() const;
};

// Lays out utf8 with the chain of style's weight. With an atlas, every glyph's regions are
// filled (rasterising what is new); without one, only positions are computed.
TextLayout LayoutText(const FontLibrary& fonts, GlyphAtlas* atlas, const std::string& utf8, const TextStyle& style);

// Draws a layout (laid out with this atlas) into image with its box's top-left at origin.
void Composite(const TextLayout& layout, const GlyphAtlas& atlas, RgbaImage& image, Vec2 origin = {});

}  // namespace engine::text
