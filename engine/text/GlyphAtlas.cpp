/*
 * Rasterises glyphs on first use, packs them into square coverage pages and remembers where each
 * one went. Get looks up the face, size, glyph and outline; on a miss Rasterise renders the glyph
 * with FreeType, Place finds room, and the page is marked dirty until MarkClean or MarkAllClean.
 * Pages and their packing state are parallel lists joined by index, and cached regions carry the
 * same index, so the three must change together. BlendCoverage is separate from that path and
 * composites a page rectangle onto an RGBA image on the CPU.
 */
#include "engine/text/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace engine::text {
namespace {
constexpr int kPadding = 1;  // empty pixels between glyphs so bilinear sampling never bleeds
}

std::vector<std::uint8_t> AtlasPage::ToRgba() const {
  std::vector<std::uint8_t> rgba(coverage.size() * 4);
  for (std::size_t i = 0; i < coverage.size(); ++i) {
    rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
    rgba[i * 4 + 3] = coverage[i];
  }
  return rgba;
}

std::size_t GlyphAtlas::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<const void*>()(k.face);
  // Folding in the shifted running hash makes order matter, so a size and a glyph index that swap
  // values do not simply cancel out.
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(static_cast<std::size_t>(k.size));
  mix(k.glyph);
  mix(static_cast<std::size_t>(k.outline));
  return h;
}

GlyphAtlas::GlyphAtlas(int pageSize) : pageSize_(std::max(16, pageSize)) {}

bool GlyphAtlas::anyDirty() const {
  return std::any_of(pages_.begin(), pages_.end(), [](const AtlasPage& p) { return p.dirty; });
}

void GlyphAtlas::MarkClean(int page) {
  if (page >= 0 && page < static_cast<int>(pages_.size())) pages_[page].dirty = false;
}

void GlyphAtlas::MarkAllClean() {
  for (auto& p : pages_) p.dirty = false;
}

void GlyphAtlas::Clear() {
  // Cached regions name pages by index, so dropping pages without the cache would leave them
  // pointing at missing or unrelated pages.
  pages_.clear();
  packing_.clear();
  cache_.clear();
}

const AtlasRegion& GlyphAtlas::Get(const FontFace& face, int pixelSize, std::uint32_t glyph, float outlineWidth) {
  // The outline is keyed in 1/64 pixel: 1.5 becomes 96, and widths that round to the same step
  // share one entry. Negative widths count as no outline.
  const Key key{&face, pixelSize, glyph, static_cast<int>(std::lround(std::max(0.f, outlineWidth) * 64))};
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  // Failed and empty results are cached as well, so a bad glyph is tried, and its warning logged,
  // once until Clear.
  return cache_.emplace(key, Rasterise(key)).first->second;
}

bool GlyphAtlas::Place(int w, int h, int& page, int& x, int& y) {
  const int pw = w + kPadding, ph = h + kPadding;
  // Padding counts towards the limit: a 256 pixel page takes glyphs up to 255 on a side. This is
  // the only way Place fails.
  if (pw > pageSize_ || ph > pageSize_) return false;
  // Shelves fill left to right; a glyph takes the lowest shelf it fits without wasting most of it.
  for (std::size_t p = 0; p < packing_.size(); ++p) {
    auto& pk = packing_[p];
    for (auto& shelf : pk.shelves) {
      // The first match wins. A shelf 20 high accepts padded heights 10 to 20; a height of 9 would
      // leave more than half of it empty and moves on.
      if (ph <= shelf.height && ph * 2 >= shelf.height && shelf.x + pw <= pageSize_) {
        page = static_cast<int>(p), x = shelf.x, y = shelf.y;
        shelf.x += pw;
        return true;
      }
    }
    if (pk.bottom + ph <= pageSize_) {
      // The new shelf is exactly as tall as this glyph, and its cursor already stands past it.
      pk.shelves.push_back({pk.bottom, ph, pw});
      page = static_cast<int>(p), x = 0, y = pk.bottom;
      pk.bottom += ph;
      return true;
    }
  }
  AtlasPage fresh;
  fresh.width = fresh.height = pageSize_;
  fresh.coverage.assign(static_cast<std::size_t>(pageSize_) * pageSize_, 0);
  pages_.push_back(std::move(fresh));
  packing_.push_back({{{0, ph, pw}}, ph});
  page = static_cast<int>(pages_.size()) - 1, x = 0, y = 0;
  return true;
}

AtlasRegion GlyphAtlas::Rasterise(const Key& key) {
  AtlasRegion region;
  FT_Face face = key.face->ftFace(key.size);
  // Light hinting keeps the unhinted advances HarfBuzz positions with, and still snaps vertically.
  if (FT_Load_Glyph(face, key.glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) {
    log::Warning("text: glyph " + std::to_string(key.glyph) + " of " + key.face->path() + " could not be loaded");
    return region;
  }
  FT_Glyph glyph = nullptr;
  // Takes a copy out of the face's glyph slot, which the next load overwrites. From here on each
  // exit must call FT_Done_Glyph.
  if (FT_Get_Glyph(face->glyph, &glyph) != 0) return region;
  if (key.outline > 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Stroker stroker = nullptr;
    FT_Stroker_New(face->glyph->library, &stroker);
    // The stroker radius is in 1/64 pixel like the key, so it passes through unconverted: 96 adds
    // a rim of 1.5 pixels.
    FT_Stroker_Set(stroker, key.outline, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    // The outer border filled covers the glyph and its rim, so the fill drawn on top completes it.
    FT_Glyph_StrokeBorder(&glyph, stroker, false, true);
    FT_Stroker_Done(stroker);
  }
  // On success the outline glyph is destroyed and replaced by a bitmap glyph, which makes the cast
  // below valid. On failure the old glyph remains and is freed here.
  if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, true) != 0) {
    FT_Done_Glyph(glyph);
    return region;
  }
  ++rasterised_;
  auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
  const FT_Bitmap& bm = bg->bitmap;
  const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  // FreeType measures the top upwards from the baseline while y grows downwards here, so a top of
  // 12 becomes -12.
  region.bearing = {static_cast<float>(bg->left), static_cast<float>(-bg->top)};
  // A blank glyph such as a space has no pixels: it takes no page room and its region keeps the
  // default page and src.
  if (w > 0 && h > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
    int page = 0, x = 0, y = 0;
    if (Place(w, h, page, x, y)) {
      AtlasPage& pg = pages_[page];
      for (int row = 0; row < h; ++row) {
        // Rows are stepped by the bitmap's pitch, which may exceed its width, and only w bytes are
        // copied.
        const unsigned char* srcRow = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
        std::copy(srcRow, srcRow + w, pg.coverage.begin() + static_cast<std::ptrdiff_t>(y + row) * pg.width + x);
      }
      pg.dirty = true;
      region.page = page;
      region.src = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
    } else {
      log::Warning("text: glyph " + std::to_string(key.glyph) + " (" + std::to_string(w) + "x" + std::to_string(h) +
                   " px) is larger than an atlas page");
    }
  }
  FT_Done_Glyph(glyph);
  return region;
}

void BlendCoverage(RgbaImage& image, const AtlasPage& page, const Rect& src, int x, int y, Color color) {
  const int sx = static_cast<int>(src.x), sy = static_cast<int>(src.y);
  const int w = static_cast<int>(src.w), h = static_cast<int>(src.h);
  const float cr = Clamp01(color.r), cg = Clamp01(color.g), cb = Clamp01(color.b), ca = Clamp01(color.a);
  for (int row = 0; row < h; ++row) {
    const int ty = y + row;
    // The target is clipped pixel by pixel, so x and y may be negative. The source is not clipped:
    // src must lie inside the page.
    if (ty < 0 || ty >= image.height) continue;
    for (int col = 0; col < w; ++col) {
      const int tx = x + col;
      if (tx < 0 || tx >= image.width) continue;
      const float a = page.coverage[static_cast<std::size_t>(sy + row) * page.width + sx + col] / 255.f * ca;
      // Besides saving work, this keeps oa above zero for the division below.
      if (a <= 0) continue;
      std::uint8_t* d = image.at(tx, ty);
      // "Over" on straight alpha.
      const float da = d[3] / 255.f;
      const float oa = a + da * (1 - a);
      auto mixc = [&](float s, std::uint8_t dc) {
        // Colours are weighted by alpha and divided by the result's alpha to stay straight. White
        // at coverage 128 over opaque black gives 128 with alpha 255; over a transparent pixel it
        // gives 255 with alpha 128.
        return static_cast<std::uint8_t>(std::lround((s * a + dc / 255.f * da * (1 - a)) / oa * 255.f));
      };
      d[0] = mixc(cr, d[0]);
      d[1] = mixc(cg, d[1]);
      d[2] = mixc(cb, d[2]);
      d[3] = static_cast<std::uint8_t>(std::lround(oa * 255.f));
    }
  }
}

}  // namespace engine::text
