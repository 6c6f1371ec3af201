#pragma once
// Fonts: TTF files opened with FreeType (for rasterising) and HarfBuzz (for shaping), and the
// ordered fallback chains the game asks for by weight. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace engine::text {

// Line metrics at one pixel size, in pixels; descender is negative (below the baseline).
struct FontMetrics {
  float ascender = 0, descender = 0, lineGap = 0;
  float lineHeight() const { return ascender - descender + lineGap; }
};

// One font file. Sizes are pixel sizes (the em square in pixels).
class FontFace {
public:
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const std::string& path() const { return path_; }
  std::string familyName() const;
  bool HasGlyphFor(char32_t codepoint) const;
  FontMetrics Metrics(int pixelSize) const;

  // For the shaper and the atlas: a HarfBuzz font scaled to 64 units per pixel (26.6, like
  // FreeType), and the FreeType face switched to the given pixel size.
  hb_font_t* hbFont(int pixelSize) const;
  FT_Face ftFace(int pixelSize) const;

private:
  friend class FontLibrary;
  FontFace() = default;
  std::string path_;
  std::vector<unsigned char> data_;  // both FreeType and HarfBuzz read from this copy
  FT_Face ft_ = nullptr;
  hb_blob_t* blob_ = nullptr;
  hb_face_t* hbFace_ = nullptr;
  mutable std::map<int, hb_font_t*> hbFonts_;
  mutable int ftSize_ = 0;
};

enum class FontWeight { Regular, Bold };

// Faces in fallback order: the first is the primary face, later ones supply glyphs it lacks.
struct FontChain {
  std::vector<const FontFace*> faces;
  bool empty() const { return faces.empty(); }
  const FontFace* primary() const { return faces.empty() ? nullptr : faces.front(); }
};

class FontLibrary {
public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Opens each path in order; the first that loads is the primary face and the later ones that
  // load become glyph fallbacks. Every path that cannot be loaded logs one warning line. When
  // none loads, the chain stays empty, an error line is logged and false is returned (error()).
  bool SetChain(FontWeight weight, const std::vector<std::string>& paths);

  // The chain for a weight; bold falls back to the regular chain when it has no face.
  const FontChain& chain(FontWeight weight) const;
  bool ok() const { return !regular_.empty() || !bold_.empty(); }
  const std::string& error() const { return error_; }

  // Vazirmatn from fontsDir (installed at set-up), then Noto Sans Arabic and Noto Sans (Latin).
  static std::vector<std::string> DefaultPaths(FontWeight weight, const std::string& fontsDir);
  // Both default chains; false only when a weight could load no face at all.
  bool LoadDefaults(const std::string& fontsDir);

  // Opens (or returns the already open) face for one file; null with error() set on failure.
  const FontFace* Open(const std::string& path);

private:
  FT_Library ft_ = nullptr;
  std::vector<std::unique_ptr<FontFace>> faces_;
  FontChain regular_, bold_;
  std::string error_;
};

}  // namespace engine::text
