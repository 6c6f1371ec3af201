#pragma once
// Glyph bitmaps rasterised with FreeType (outlines with FT_Stroker) into 8-bit coverage pages,
// packed on shelves and cached by (face, pixel size, glyph, outline width). A renderer uploads
// each dirty page as a texture (white, alpha = coverage, tinted per quad) and marks it clean.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/text/Font.h"

namespace engine::text {

// Where one glyph's bitmap lives. Drawn at (pen.x + bearing.x, pen.y + bearing.y), y down.
struct AtlasRegion {
  int page = -1;  // -1: nothing to draw (a space, or a glyph that could not be rasterised)
  Rect src;       // page pixels
  Vec2 bearing;   // offset of the bitmap's top-left corner from the pen position on the baseline
  bool drawable() const { return page >= 0 && src.w > 0 && src.h > 0; }
};

struct AtlasPage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> coverage;  // width * height, row-major, 0..255
  bool dirty = true;                   // changed since the renderer last uploaded it
  // White RGBA8 pixels (R, G, B, A bytes) with alpha = coverage, for renderers without alpha-only textures.
  std::vector<std::uint8_t> ToRgba() const;
};

class GlyphAtlas {
public:
  explicit GlyphAtlas(int pageSize = 1024);

  // The glyph's region, rasterised on first use. outlineWidth > 0 gives the glyph grown by that
  // many pixels (the outline drawn under the fill).
  const AtlasRegion& Get(const FontFace& face, int pixelSize, std::uint32_t glyph, float outlineWidth = 0);

  const std::vector<AtlasPage>& pages() const { return pages_; }
  bool anyDirty() const;
  void MarkClean(int page);
  void MarkAllClean();

  std::size_t glyphCount() const { return cache_.size(); }
  std::size_t rasterisedCount() const { return rasterised_; }  // total FreeType renders, for benchmarks
  // Drops every glyph and page (for example after a font change); regions handed out become stale.
  void Clear();

private:
  struct Key {
    const FontFace* face;
    int size;
    std::uint32_t glyph;
    int outline;  // 1/64 pixel
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Shelf {
    int y, height, x;
  };
  struct PageShelves {
    std::vector<Shelf> shelves;
    int bottom = 0;
  };
  AtlasRegion Rasterise(const Key& key);
  bool Place(int w, int h, int& page, int& x, int& y);

  int pageSize_;
  std::vector<AtlasPage> pages_;
  std::vector<PageShelves> packing_;
  std::unordered_map<Key, AtlasRegion, KeyHash> cache_;
  std::size_t rasterised_ = 0;
};

// Straight-alpha RGBA8 image, for tests and simple renderers.
struct RgbaImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4
  RgbaImage() = default;
  RgbaImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}
  std::uint8_t* at(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const std::uint8_t* at(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// Blends `coverage` of page region src, tinted with color, over image at integer position (x, y).
void BlendCoverage(RgbaImage& image, const AtlasPage& page, const Rect& src, int x, int y, Color color);

}  // namespace engine::text
