#pragma once
// The text service the UI and the renderer share: the game's fonts and one glyph atlas.
//   TextSystem text;  text.LoadDefaultFonts(fontsDir);
//   TextLayout l = text.Layout("سطح 12 از 30", style);
//   for (const GlyphQuad& q : l.ScreenQuads(pos)) draw q.src of text.atlas().pages()[q.page] at q.dst in q.color
#include <string>

#include "engine/text/Font.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextLayout.h"

namespace engine::text {

class TextSystem {
public:
  explicit TextSystem(int atlasPageSize = 1024) : atlas_(atlasPageSize) {}

  // Vazirmatn from fontsDir, Noto from the system as fallback (see FontLibrary::DefaultPaths).
  bool LoadDefaultFonts(const std::string& fontsDir) { return fonts_.LoadDefaults(fontsDir); }

  TextLayout Layout(const std::string& utf8, const TextStyle& style) { return LayoutText(fonts_, &atlas_, utf8, style); }
  // The layout drawn alone into an image just big enough for its box and its ink.
  RgbaImage Render(const TextLayout& layout) const;

  FontLibrary& fonts() { return fonts_; }
  GlyphAtlas& atlas() { return atlas_; }
  const GlyphAtlas& atlas() const { return atlas_; }

private:
  FontLibrary fonts_;
  GlyphAtlas atlas_;
};

}  // namespace engine::text
