/*
 * Turns a UTF-8 string into positioned glyphs and then into quads or pixels. LayoutText decodes
 * the string, shapes one paragraph at a time, wraps those wider than maxWidth, and aligns the
 * lines once their widths are known. Positions inside a layout are relative to its box;
 * ScreenQuads adds an origin, and WorldQuads, InkBounds and Composite build on its result. The
 * quads hold atlas regions copied during layout, so a layout made without an atlas has positions
 * but yields no quads.
 */
#include "engine/text/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/text/Utf8.h"

namespace engine::text {
namespace {

bool IsBreakSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }
bool IsParagraphEnd(char32_t c) { return c == U'\n' || c == 0x2029; }

// Greedy breaking in logical order: a line takes whole words while they fit; a word wider than
// maxWidth gets a line of its own rather than being cut.
std::vector<std::pair<std::uint32_t, std::uint32_t>> BreakLines(const std::vector<char32_t>& text,
                                                                const std::vector<ShapedRun>& runs, float maxWidth) {
  // Indexed by code point: a cluster's whole advance sits on its first code point and the rest
  // stay 0, so a ligature counts once. The runs must therefore come from shaping this same text
  // from index 0.
  std::vector<float> advance(text.size(), 0.f);
  for (const auto& run : runs)
    for (const auto& g : run.glyphs) advance[g.cluster] += g.advance;

  std::vector<std::pair<std::uint32_t, std::uint32_t>> lines;
  const auto n = static_cast<std::uint32_t>(text.size());
  std::uint32_t pos = 0, lineStart = 0, lineEnd = 0;
  float width = 0;
  bool lineHasWord = false;
  while (pos < n) {
    float spaces = 0, word = 0;
    for (; pos < n && IsBreakSpace(text[pos]); ++pos) spaces += advance[pos];
    const std::uint32_t wordStart = pos;
    for (; pos < n && !IsBreakSpace(text[pos]); ++pos) word += advance[pos];
    if (wordStart == pos) break;  // only trailing spaces left
    // The gap counts only if the word stays: with maxWidth 100, width 60, a space of 5 and a word
    // of 40 make 105, so the word opens a new line with width 40 and the space belongs to neither
    // line. Without lineHasWord, an over-wide first word would emit an empty line before it.
    if (lineHasWord && width + spaces + word > maxWidth) {
      lines.emplace_back(lineStart, lineEnd);
      lineStart = wordStart;
      width = word;
    } else {
      width += spaces + word;
    }
    lineEnd = pos;
    lineHasWord = true;
  }
  // Trailing spaces are left out because lineEnd stops at the last word. Text made only of spaces
  // has no word and keeps its full range, so there is at least one line.
  lines.emplace_back(lineStart, lineHasWord ? lineEnd : n);
  return lines;
}

// Rounds the pen before adding the bearing, so a glyph's fill and outline, which share a pen but
// differ in bearing, cannot round apart. A pen at 10.4 with bearing 2 gives 12.
Vec2 Snap(Vec2 pen, Vec2 bearing) { return {std::round(pen.x) + bearing.x, std::round(pen.y) + bearing.y}; }

}  // namespace

// Includes glyphs with nothing to draw, such as spaces, so it is an upper bound when reserving
// quads.
std::size_t TextLayout::glyphCount() const {
  std::size_t n = 0;
  for (const auto& line : lines) n += line.glyphs.size();
  return n;
}

std::vector<GlyphQuad> TextLayout::ScreenQuads(Vec2 origin) const {
  std::vector<GlyphQuad> quads;
  quads.reserve(glyphCount() * (outlineWidth > 0 ? 2 : 1));
  auto add = [&](const AtlasRegion& r, Vec2 pen, Color c) {
    if (!r.drawable()) return;
    const Vec2 p = Snap(pen + origin, r.bearing);
    quads.push_back({r.page, r.src, {p.x, p.y, r.src.w, r.src.h}, c});
  };
  // Outlines of the whole layout go before any fill; interleaving them would let one glyph's
  // outline cover its neighbour's fill.
  if (outlineWidth > 0)
    for (const auto& line : lines)
      for (const auto& g : line.glyphs) add(g.outline, {g.x, g.y}, outlineColor);
  for (const auto& line : lines)
    for (const auto& g : line.glyphs) add(g.fill, {g.x, g.y}, color);
  return quads;
}

std::vector<WorldGlyphQuad> TextLayout::WorldQuads(Vec2 position, float pixelsPerUnit, Vec2 pivot) const {
  std::vector<WorldGlyphQuad> out;
  // The negative origin puts the pivot at (0, 0) before scaling: a 200 by 40 box with pivot (0.5,
  // 0.5) starts at (-100, -20). Glyphs are snapped in layout pixels here, not in world units.
  PlaceInWorld(ScreenQuads(PivotOrigin(pivot)), position, pixelsPerUnit, out);
  return out;
}

void TextLayout::PlaceInWorld(const std::vector<GlyphQuad>& placed, Vec2 position, float pixelsPerUnit,
                              std::vector<WorldGlyphQuad>& out) {
  const float s = pixelsPerUnit > 0 ? 1.f / pixelsPerUnit : 1.f;
  // With 100 pixels per unit and position (2, 3), the pixel (50, -20) lands at (2.5, 3.2);
  // subtracting y does the flip.
  auto toWorld = [&](float x, float y) { return Vec2{position.x + x * s, position.y - y * s}; };
  out.clear();
  for (const auto& q : placed) {
    WorldGlyphQuad w{q.page, q.src, {}, q.color};
    w.corners[0] = toWorld(q.dst.x, q.dst.y);
    w.corners[1] = toWorld(q.dst.x + q.dst.w, q.dst.y);
    w.corners[2] = toWorld(q.dst.x + q.dst.w, q.dst.y + q.dst.h);
    w.corners[3] = toWorld(q.dst.x, q.dst.y + q.dst.h);
    out.push_back(w);
  }
}

Rect TextLayout::InkBounds() const {
  const auto quads = ScreenQuads();
  if (quads.empty()) return {};
  // Seeded from the first quad rather than from zero, which would stretch the bounds to the layout
  // origin.
  float x0 = quads[0].dst.x, y0 = quads[0].dst.y, x1 = x0, y1 = y0;
  for (const auto& q : quads) {
    x0 = std::min(x0, q.dst.x), y0 = std::min(y0, q.dst.y);
    x1 = std::max(x1, q.dst.x + q.dst.w), y1 = std::max(y1, q.dst.y + q.dst.h);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

TextLayout LayoutText(const FontLibrary& fonts, GlyphAtlas* atlas, const std::string& utf8, const TextStyle& style) {
  TextLayout out;
  out.pixelSize = std::max(1, style.pixelSize);
  out.outlineWidth = std::max(0.f, style.outlineWidth);
  out.color = style.color;
  out.outlineColor = style.outlineColor;
  const FontChain& chain = fonts.chain(style.bold ? FontWeight::Bold : FontWeight::Regular);
  if (chain.empty()) {
    out.error = fonts.error().empty() ? "text: no font is loaded" : fonts.error();
    return out;
  }
  const int px = out.pixelSize;
  const FontMetrics metrics = chain.primary()->Metrics(px);
  // A negative spacing is clamped to 0, which puts the lines on one baseline. The primary face
  // sets the pitch even where fallback faces supply glyphs.
  const float pitch = metrics.lineHeight() * std::max(0.f, style.lineSpacing);

  const DecodedText decoded = DecodeUtf8(utf8);
  const auto& cps = decoded.codepoints;
  const auto total = static_cast<std::uint32_t>(cps.size());
  // The test is <= so that an empty string still gives one empty line, and "a\n" gives two: pb
  // goes 0, then 2, which equals total.
  for (std::uint32_t pb = 0; pb <= total;) {
    std::uint32_t pe = pb;
    while (pe < total && !IsParagraphEnd(cps[pe])) ++pe;
    std::uint32_t textEnd = pe;
    if (textEnd > pb && cps[textEnd - 1] == U'\r') --textEnd;
    std::vector<char32_t> text(cps.begin() + pb, cps.begin() + textEnd);
    // One code point replaces another, so paragraph indexes still match decoded.byteOffsets.
    std::replace(text.begin(), text.end(), U'\t', U' ');
    const Paragraph para(std::move(text), style.direction);
    const auto n = static_cast<std::uint32_t>(para.text().size());
    const auto runs = para.Shape(chain, px, style.language, 0, n);
    float width = 0;
    for (const auto& r : runs) width += r.advance;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges{{0, n}};
    if (style.maxWidth > 0 && width > style.maxWidth) ranges = BreakLines(para.text(), runs, style.maxWidth);

    for (const auto& [a, b] : ranges) {
      // An unbroken paragraph reuses the runs already shaped for measuring.
      const bool whole = a == 0 && b == n;
      // A wrapped line is shaped on its own so that its edges take line-final forms and kerning.
      const auto visual = VisualOrder(whole ? runs : para.Shape(chain, px, style.language, a, b));
      TextLine line;
      line.rtl = para.rtl();
      line.begin = decoded.byteOffsets[pb + a];
      line.end = decoded.byteOffsets[pb + b];
      float pen = 0;
      for (const auto& run : visual) {
        for (const auto& g : run.glyphs) {
          PositionedGlyph pg;
          pg.face = g.face;
          pg.glyph = g.glyph;
          // Clusters count from the paragraph's start even for a wrapped line, so only pb is
          // added: pb 5 and cluster 2 read byteOffsets[7].
          pg.cluster = decoded.byteOffsets[pb + g.cluster];
          pg.x = pen + g.offsetX;
          // Shaping offsets point up while layout y points down.
          pg.y = -g.offsetY;
          pg.advance = g.advance;
          if (atlas) {
            pg.fill = atlas->Get(*g.face, px, g.glyph);
            if (out.outlineWidth > 0) pg.outline = atlas->Get(*g.face, px, g.glyph, out.outlineWidth);
          }
          line.glyphs.push_back(pg);
          pen += g.advance;
        }
      }
      line.width = pen;
      out.lines.push_back(std::move(line));
    }
    pb = pe + 1;
  }

  const auto count = static_cast<float>(out.lines.size());
  for (const auto& line : out.lines) out.size.x = std::max(out.size.x, line.width);
  // The descender is subtracted as a negative value: ascender 30, descender -10, pitch 45 and
  // three lines give 40 + 90 = 130.
  out.size.y = metrics.ascender - metrics.descender + (count - 1) * pitch;
  out.box = {style.box.x > 0 ? style.box.x : out.size.x, style.box.y > 0 ? style.box.y : out.size.y};

  const float top = style.verticalAlign == VAlign::Top      ? 0.f
                    : style.verticalAlign == VAlign::Middle ? (out.box.y - out.size.y) / 2
                                                            : out.box.y - out.size.y;
  // A second pass, since alignment needs the box, which may depend on the widest line. Text larger
  // than the box gets negative offsets and overflows: height 40 centred in 20 starts at -10.
  for (std::size_t i = 0; i < out.lines.size(); ++i) {
    TextLine& line = out.lines[i];
    line.x = style.align == HAlign::Left     ? 0.f
             : style.align == HAlign::Center ? (out.box.x - line.width) / 2
                                             : out.box.x - line.width;
    line.baseline = top + metrics.ascender + static_cast<float>(i) * pitch;
    for (auto& g : line.glyphs) {
      g.x += line.x;
      g.y += line.baseline;
    }
  }
  return out;
}

void Composite(const TextLayout& layout, const GlyphAtlas& atlas, RgbaImage& image, Vec2 origin) {
  const auto& pages = atlas.pages();
  for (const auto& q : layout.ScreenQuads(origin)) {
    // Skips quads whose page this atlas no longer has, as after Clear.
    if (q.page < 0 || q.page >= static_cast<int>(pages.size())) continue;
    BlendCoverage(image, pages[q.page], q.src, static_cast<int>(q.dst.x), static_cast<int>(q.dst.y), q.color);
  }
}

}  // namespace engine::text
