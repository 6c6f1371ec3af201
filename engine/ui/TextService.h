#pragma once
// The one text path of the UI and of world-space text: layouts from engine/text, and the glyph
// atlas pages kept as textures of the renderer's registry (re-uploaded when they change).
#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/text/Digits.h"
#include "engine/text/TextSystem.h"

namespace engine::ui {

class TextService {
public:
  // The service every Text and TextMesh draws through.
  static TextService& Shared();

  TextService();
  explicit TextService(text::TextSystem& external);  // draws with a text system owned elsewhere
  ~TextService();
  TextService(const TextService&) = delete;
  TextService& operator=(const TextService&) = delete;

  // Loads the default fonts (Vazirmatn from fontsDir, Noto as fallback). Without a call, the
  // first layout loads them from $LASHKAR_FONTS_DIR, else $LASHKAR_BINARY_DIR/fonts, else "fonts".
  bool LoadDefaultFonts(const std::string& fontsDir);

  // Lays out with the shared atlas. A failed layout (no font) logs one error line and is empty.
  // The last layouts are kept by text and style (colours apart: a layout only carries them to its
  // quads): a battle shows the same few damage numbers over and over, fading, and shaping one
  // costs far more than the look-up.
  text::TextLayout Layout(const std::string& utf8, const text::TextStyle& style);
  // Positions only: nothing is rasterised (for measuring and fitting).
  text::TextLayout Measure(const std::string& utf8, const text::TextStyle& style);
  text::FontMetrics Metrics(int pixelSize, bool bold);

  // The texture of an atlas page (made on first use).
  render::TextureId PageTexture(int page);
  // Uploads the pages rasterised into since the last call.
  void Upload();
  // Bumped when the atlas is cleared: layouts cached before it point at stale regions.
  unsigned generation() const { return generation_; }
  void ClearAtlas();

  text::TextSystem& system() { return *system_; }

  // How texts without a shape of their own show digits (the language's numbers).
  text::DigitShape digits = text::DigitShape::Latin;

private:
  void EnsureFonts();
  std::unique_ptr<text::TextSystem> owned_;
  text::TextSystem* system_;
  std::vector<render::TextureId> pages_;
  struct Kept {
    std::string text;
    text::TextStyle style;
    unsigned generation = 0;
    unsigned long long used = 0;
    text::TextLayout layout;
  };
  static constexpr size_t kKeptLayouts = 64;
  std::vector<Kept> kept_;
  unsigned long long uses_ = 0;
  unsigned generation_ = 1;
  bool fontsTried_ = false;
  bool reported_ = false;
};

}  // namespace engine::ui
