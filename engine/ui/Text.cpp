/*
 * Draws screen and world text through TextService, redoing only the steps whose inputs changed. A
 * screen text goes from Shown through FittedSize, Style and Cached to quads in DrawNow; Draw
 * records the resulting commands and replays them while the text and LooksNow stay equal. A world
 * text keeps its digits, layout and pivot placement in cache_, where a new layout discards the old
 * placement. Kept layouts and commands are tied to the service's generation, because clearing the
 * glyph atlas leaves their regions and textures stale.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/ui/TextService.h"

namespace engine::ui {
namespace {

// Colours count here, since a cached layout carries them to its quads. A style field left out of
// this comparison would let a cache hand back a layout made with the old value.
bool SameStyle(const text::TextStyle& a, const text::TextStyle& b) {
  return a.pixelSize == b.pixelSize && a.bold == b.bold && a.color == b.color && a.align == b.align &&
         a.verticalAlign == b.verticalAlign && a.box == b.box && a.maxWidth == b.maxWidth && a.lineSpacing == b.lineSpacing &&
         a.outlineWidth == b.outlineWidth && a.outlineColor == b.outlineColor && a.direction == b.direction &&
         a.language == b.language;
}

text::HAlign HorizontalOf(TextAnchor a) {
  const float x = AnchorX(a);
  return x < 0.25f ? text::HAlign::Left : x > 0.75f ? text::HAlign::Right : text::HAlign::Center;
}
text::VAlign VerticalOf(TextAnchor a) {
  const float y = AnchorY(a);
  return y < 0.25f ? text::VAlign::Top : y > 0.75f ? text::VAlign::Bottom : text::VAlign::Middle;
}

// Where a caret before byte `index` stands: x in layout pixels and the line it is on.
bool CaretPlace(const text::TextLayout& l, int index, float& x, size_t& lineIndex) {
  if (l.lines.empty()) return false;
  const auto at = static_cast<std::uint32_t>(std::max(0, index));
  // An index beyond the end of the text falls on the last line.
  lineIndex = l.lines.size() - 1;
  // An index equal to a line's end stays on that line: with ends 5 and 11, index 5 is on the first
  // line and 6 on the second.
  for (size_t i = 0; i < l.lines.size(); ++i)
    if (at <= l.lines[i].end) {
      lineIndex = i;
      break;
    }
  const text::TextLine& line = l.lines[lineIndex];
  // The logical end of a right-to-left line is its left edge.
  x = line.rtl ? line.x : line.x + line.width;
  // If no glyph starts at this byte, as in the middle of a multi-byte character, x keeps the
  // line's logical end from above.
  if (at < line.end)
    for (const auto& g : line.glyphs)
      if (g.cluster == at) {
        // On a right-to-left line, the place before a character is its right edge.
        x = line.rtl ? g.x + g.advance : g.x;
        break;
      }
  return true;
}

}  // namespace

// A tag is an opening bracket, an optional slash, letters, then '=' or the closing bracket. Bold
// tags around "Hi" leave "Hi", while the sign in "HP < 5" is copied because a space follows it.
std::string StripTags(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '<') {
      size_t j = i + 1;
      if (j < s.size() && s[j] == '/') ++j;
      const size_t nameStart = j;
      while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
      if (j > nameStart) {
        const size_t close = s.find('>', j);
        const size_t nextOpen = s.find('<', j);
        // The closing bracket must lie within 63 bytes and before the next opening one, so a stray
        // bracket cannot swallow a long stretch of text. Finding it also proves that j is inside
        // the string, which makes reading s[j] valid.
        if (close != std::string::npos && close - i < 64 && (nextOpen == std::string::npos || nextOpen > close) &&
            (s[j] == '>' || s[j] == '=')) {
          i = close;
          continue;
        }
      }
    }
    out += s[i];
  }
  return out;
}

std::string RichText::DisplayText() const { return StripTags(text); }

std::string Text::Shown() const {
  return text::ShapeDigits(DisplayText(), digits.value_or(TextService::Shared().digits));
}

text::TextStyle Text::Style(Vec2 box, int size) const {
  text::TextStyle st;
  st.pixelSize = std::max(1, size);
  st.bold = bold;
  st.color = DrawColor();
  st.align = HorizontalOf(alignment);
  st.verticalAlign = VerticalOf(alignment);
  st.box = box;
  // Zero turns wrapping off.
  st.maxWidth = wrap ? box.x : 0.f;
  st.lineSpacing = lineSpacing;
  st.outlineWidth = outline ? outlineWidth : 0.f;
  st.outlineColor = outlineColor;
  // The outline fades with the fill: an opaque outline on text of alpha 0.5 is drawn at 0.5.
  st.outlineColor.a *= st.color.a;
  st.direction = rtl ? text::BaseDirection::RightToLeft : text::BaseDirection::LeftToRight;
  return st;
}

const text::TextLayout& Text::Cached(Cache& c, const std::string& shown, const text::TextStyle& style) const {
  auto& svc = TextService::Shared();
  // The returned reference points into the cache, so the next call with the same cache and other
  // inputs overwrites what it refers to.
  if (!c.valid || c.generation != svc.generation() || c.shown != shown || !SameStyle(c.style, style)) {
    c.layout = svc.Layout(shown, style);
    c.shown = shown;
    c.style = style;
    c.generation = svc.generation();
    c.valid = true;
  }
  return c.layout;
}

int Text::FittedSize(Vec2 box) const {
  if (!bestFit) return fontSize;
  const std::string shown = Shown();
  // A minSize above fontSize is lowered to fontSize, so fitting only ever shrinks.
  const int floor = std::max(1, std::min(minSize, fontSize));
  // The fit holds for this box, text, look (the starting size among it) and smallest size.
  const text::TextStyle look = Style(box, fontSize);
  if (box == fitBox_ && shown == fitText_ && fitSize_ > 0 && floor == fitFloor_ && SameStyle(look, fitLook_))
    return fitSize_;
  auto& svc = TextService::Shared();
  int size = fontSize;
  while (size > floor) {
    text::TextStyle st = Style(box, size);
    // Only the box is cleared; maxWidth keeps the box's width when wrap is on, so the height
    // measured is that of the wrapped text.
    st.box = {};
    const Vec2 s = svc.Measure(shown, st).size;
    if (s.x <= box.x + 0.5f && s.y <= box.y + 0.5f) break;
    // Steps of a tenth, at least one pixel: 40, 36, 33, 30, 27 and so on. The first size that fits
    // is taken, so a slightly larger one between two steps may be passed over. The smallest size
    // is accepted without measuring, even if the text still overflows.
    size = std::max(floor, size - std::max(1, size / 10));
  }
  fitBox_ = box;
  fitText_ = shown;
  fitLook_ = look;
  fitFloor_ = floor;
  fitSize_ = size;
  // Tells Draw that its recorded commands may belong to another fit.
  ++fitStamp_;
  return size;
}

// Shares draw_ with DrawNow, so asking about a different box makes the next real draw lay the text
// out again.
const text::TextLayout& Text::LayoutIn(Vec2 box) const { return Cached(draw_, Shown(), Style(box, FittedSize(box))); }

Vec2 Text::GetPreferredSize(float maxWidth) const {
  // Uses the full fontSize even with bestFit, as there is no box to fit.
  text::TextStyle st = Style({}, fontSize);
  st.maxWidth = maxWidth;
  const std::string shown = Shown();
  // Measuring has a cache of its own, so it does not push out the drawn layout. No generation is
  // compared, because measuring touches no atlas region.
  if (!measure_.valid || measure_.shown != shown || !SameStyle(measure_.style, st)) {
    measure_.layout = TextService::Shared().Measure(shown, st);
    measure_.shown = shown;
    measure_.style = st;
    measure_.valid = true;
  }
  Vec2 s = measure_.layout.size;
  // The outline adds its width on both sides: 3 pixels make the size 6 larger each way.
  if (outline) s = s + Vec2{2 * outlineWidth, 2 * outlineWidth};
  return s;
}

Text::DrawnLooks Text::LooksNow(const Painter& painter, const NodeGeometry& g) const {
  // Everything DrawNow depends on, apart from the text itself, has to be copied here; a missing
  // input would leave the old picture on screen after it changes.
  DrawnLooks k{};
  k.digits = digits;
  k.serviceDigits = TextService::Shared().digits;
  k.fontSize = fontSize;
  k.minSize = minSize;
  k.caretIndex = caretIndex;
  k.layer = painter.sortingLayer();
  k.bold = bold;
  k.wrap = wrap;
  k.outline = outline;
  k.rtl = rtl;
  k.bestFit = bestFit;
  k.alignment = alignment;
  k.lineSpacing = lineSpacing;
  k.outlineWidth = outlineWidth;
  k.caretWidth = caretWidth;
  k.alpha = painter.alpha;
  k.color = color;
  k.stateTint = stateTint;
  k.outlineColor = outlineColor;
  k.caretColor = caretColor;
  k.layout = g.layout;
  k.frameOffset = g.frame.offset;
  k.frameScale = g.frame.scale;
  k.clip = painter.clip;
  k.generation = TextService::Shared().generation();
  // The fitted size is kept for one box and text: a fit worked out again in between (another
  // box asked for) is not taken on trust.
  k.fitStamp = fitStamp_;
  return k;
}

void Text::Draw(Painter& painter, const NodeGeometry& g) {
  render::DrawList& list = painter.list();
  DrawnLooks looks = LooksNow(painter, g);
  if (drawn_.valid && drawn_.text == text && drawn_.looks == looks) {
    for (const render::DrawCommand& c : drawn_.commands) list.Add(c);
    return;
  }
  // The list is shared with other graphics, so only the commands from this index on belong to this
  // text.
  const size_t from = list.commands().size();
  DrawNow(painter, g);
  drawn_.commands.assign(list.commands().begin() + static_cast<std::ptrdiff_t>(from), list.commands().end());
  drawn_.text = text;
  // The looks were taken before DrawNow, whose fit may have bumped the stamp; keeping the older
  // stamp would force one needless redraw.
  looks.fitStamp = fitStamp_;  // as this draw left it
  drawn_.looks = looks;
  drawn_.valid = true;
}

void Text::DrawNow(Painter& painter, const NodeGeometry& g) {
  const std::string shown = Shown();
  // An empty text goes on when it has a caret, so an empty input field can still show one.
  if (shown.empty() && caretIndex < 0) return;
  const Vec2 box{g.layout.w, g.layout.h};
  const int size = FittedSize(box);
  const text::TextLayout& l = Cached(draw_, shown, Style(box, size));
  if (!l.ok()) return;
  auto& svc = TextService::Shared();
  for (const text::GlyphQuad& q : l.ScreenQuads({g.layout.x, g.layout.y}))
    painter.Quad(svc.PageTexture(q.page), q.src, g.frame.Apply(q.dst), q.color);
  float x = 0;
  size_t line = 0;
  if (caretIndex >= 0 && CaretPlace(l, caretIndex, x, line)) {
    const text::FontMetrics m = svc.Metrics(size, bold);
    // The descender is negative below the baseline, so the caret's height is a sum: ascender 36
    // and descender -12 give 48 pixels, starting 36 above the baseline.
    const float top = l.lines[line].baseline - m.ascender;
    const Rect caret{g.layout.x + x - caretWidth / 2, g.layout.y + top, caretWidth, m.ascender - m.descender};
    painter.Quad(0, {}, g.frame.Apply(caret), caretColor * Color{1, 1, 1, color.a});
  }
}

void TextMesh::Draw(render::DrawList& list) {
  if (text.empty()) return;
  const Vec3 scale = transform().lossyScale();
  // Both tests guard the division further down: a scale near zero or a non-positive pixelsPerUnit
  // draws nothing.
  const float s = std::fabs(scale.x);
  if (s <= 1e-6f || pixelsPerUnit <= 0) return;
  text::TextStyle st;
  st.pixelSize = std::max(1, fontSize);
  st.bold = bold;
  st.color = color;
  st.align = HorizontalOf(alignment);
  st.outlineWidth = outline ? outlineWidth : 0.f;
  st.outlineColor = outlineColor;
  st.outlineColor.a *= color.a;
  st.direction = rtl ? text::BaseDirection::RightToLeft : text::BaseDirection::LeftToRight;
  auto& svc = TextService::Shared();
  const text::DigitShape shape = digits.value_or(svc.digits);
  if (!cache_.inputValid || cache_.inputShape != shape || cache_.input != text) {
    cache_.input = text;
    cache_.inputShape = shape;
    cache_.inputValid = true;
    const std::string shown = text::ShapeDigits(text, shape);
    // A new digit shape leaves a text without digits as it was, and then the layout survives.
    if (cache_.shown != shown) {
      cache_.shown = shown;
      cache_.valid = false;
    }
  }
  // A colour change also lands here, but the service answers it from its kept layouts with only
  // the colours replaced.
  if (!cache_.valid || cache_.generation != svc.generation() || !SameStyle(cache_.style, st)) {
    cache_.layout = svc.Layout(cache_.shown, st);
    cache_.style = st;
    cache_.generation = svc.generation();
    cache_.valid = true;
    cache_.placedValid = false;
  }
  if (!cache_.layout.ok()) return;
  const Vec2 pivot{AnchorX(anchor), AnchorY(anchor)};
  // The pivot is not part of the style, so moving the anchor places the quads again without a new
  // layout.
  if (!cache_.placedValid || !(cache_.pivot == pivot)) {
    cache_.placed = cache_.layout.ScreenQuads(cache_.layout.PivotOrigin(pivot));
    cache_.pivot = pivot;
    cache_.placedValid = true;
  }
  // Mirrored parents (a unit facing left) still show readable text: only the size of the scale counts.
  const Vec3 p = transform().position();
  // Scale divides the pixel density: 100 pixels per unit at scale 2 become 50, so a text 100
  // pixels wide spans 2 units. Only the x scale counts, for both directions.
  text::TextLayout::PlaceInWorld(cache_.placed, {p.x, p.y}, pixelsPerUnit / s, cache_.world);
  for (const text::WorldGlyphQuad& q : cache_.world) {
    render::DrawCommand c;
    c.texture = svc.PageTexture(q.page);
    c.src = q.src;
    for (int i = 0; i < 4; ++i) c.quad[i] = q.corners[i];
    c.tint = q.color;
    c.sortingLayer = sortingLayer;
    c.sortingOrder = sortingOrder;
    list.Add(c);
  }
}

}  // namespace engine::ui
