/*
 * Opens font files once each and hands them out as ordered fallback chains per weight. Open reads
 * a whole file into memory and builds both a FreeType and a HarfBuzz face over that one buffer.
 * SetChain collects the faces that open, and chain picks the list for a weight. FontLibrary owns
 * the faces and chains hold plain pointers, so neither a face nor a chain may be used after the
 * library is gone.
 */
#include "engine/text/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

namespace engine::text {

FontFace::~FontFace() {
  // All of these go before data_, which FreeType and the blob read from; as a member it is
  // destroyed only after this body ends.
  for (auto& [size, font] : hbFonts_) hb_font_destroy(font);
  if (hbFace_) hb_face_destroy(hbFace_);
  if (blob_) hb_blob_destroy(blob_);
  if (ft_) FT_Done_Face(ft_);
}

std::string FontFace::familyName() const {
  std::string name = ft_->family_name ? ft_->family_name : "";
  if (ft_->style_name) name += std::string(" ") + ft_->style_name;
  return name;
}

bool FontFace::HasGlyphFor(char32_t codepoint) const { return FT_Get_Char_Index(ft_, codepoint) != 0; }

hb_font_t* FontFace::hbFont(int pixelSize) const {
  auto it = hbFonts_.find(pixelSize);
  if (it != hbFonts_.end()) return it->second;
  hb_font_t* font = hb_font_create(hbFace_);
  hb_ot_font_set_funcs(font);
  // 64 units per pixel: at size 20 the em is 1280 units, and Metrics divides by 64 to get pixels
  // back.
  hb_font_set_scale(font, pixelSize * 64, pixelSize * 64);
  hbFonts_.emplace(pixelSize, font);
  return font;
}

FT_Face FontFace::ftFace(int pixelSize) const {
  // There is one FreeType face for all sizes, so a call with another size changes the face an
  // earlier caller still holds. Finish with one size before asking for the next.
  if (ftSize_ != pixelSize) {
    FT_Set_Pixel_Sizes(ft_, 0, static_cast<FT_UInt>(pixelSize));
    ftSize_ = pixelSize;
  }
  return ft_;
}

FontMetrics FontFace::Metrics(int pixelSize) const {
  hb_font_extents_t e{};
  hb_font_get_h_extents(hbFont(pixelSize), &e);
  return {e.ascender / 64.f, e.descender / 64.f, e.line_gap / 64.f};
}

FontLibrary::FontLibrary() {
  if (FT_Init_FreeType(&ft_) != 0) {
    ft_ = nullptr;
    error_ = "text: FreeType could not be initialised";
    log::Error(error_);
  }
}

FontLibrary::~FontLibrary() {
  // Faces must close first: FT_Done_FreeType also discards the library's remaining faces, and the
  // FontFace destructors would then release them a second time.
  faces_.clear();
  if (ft_) FT_Done_FreeType(ft_);
}

const FontFace* FontLibrary::Open(const std::string& path) {
  for (auto& f : faces_)
    if (f->path_ == path) return f.get();
  if (!ft_) return nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A sentence fragment on purpose: SetChain puts it after the font's path in its warning.
    error_ = "was not found";
    return nullptr;
  }
  auto face = std::unique_ptr<FontFace>(new FontFace());
  face->path_ = path;
  face->data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  FT_Face ft = nullptr;
  if (face->data_.empty() ||
      FT_New_Memory_Face(ft_, face->data_.data(), static_cast<FT_Long>(face->data_.size()), 0, &ft) != 0) {
    error_ = "is not a font file";
    return nullptr;
  }
  // Stored before the scalability check so that the early return below closes the face through the
  // destructor.
  face->ft_ = ft;
  if (!FT_IS_SCALABLE(ft)) {
    error_ = "is not a scalable font";
    return nullptr;
  }
  // HarfBuzz gets no copy and no destroy callback, so data_ must not be resized or reassigned
  // while the face lives.
  face->blob_ = hb_blob_create(reinterpret_cast<const char*>(face->data_.data()),
                               static_cast<unsigned>(face->data_.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  face->hbFace_ = hb_face_create(face->blob_, 0);
  faces_.push_back(std::move(face));
  return faces_.back().get();
}

bool FontLibrary::SetChain(FontWeight weight, const std::vector<std::string>& paths) {
  FontChain chain;
  for (const auto& path : paths) {
    if (const FontFace* f = Open(path)) {
      chain.faces.push_back(f);
    } else {
      log::Warning("text: font " + path + " " + error_ + ", falling back to the next font");
    }
  }
  const char* name = weight == FontWeight::Bold ? "bold" : "regular";
  (weight == FontWeight::Bold ? bold_ : regular_) = chain;
  if (chain.empty()) {
    std::string tried;
    for (const auto& p : paths) tried += (tried.empty() ? "" : ", ") + p;
    error_ = std::string("text: no ") + name + " font could be loaded (tried: " + (tried.empty() ? "nothing" : tried) +
             ")";
    log::Error(error_);
    return false;
  }
  error_.clear();
  return true;
}

const FontChain& FontLibrary::chain(FontWeight weight) const {
  // The fallback works both ways: regular also borrows the bold chain when it has no face of its
  // own. With both empty the result is an empty chain.
  if (weight == FontWeight::Bold && !bold_.empty()) return bold_;
  return regular_.empty() ? bold_ : regular_;
}

std::vector<std::string> FontLibrary::DefaultPaths(FontWeight weight, const std::string& fontsDir) {
  const std::string noto = "/usr/share/fonts/truetype/noto/";
  if (weight == FontWeight::Bold)
    return {fontsDir + "/Vazirmatn-Bold.ttf", noto + "NotoSansArabic-Bold.ttf", noto + "NotoSans-Bold.ttf"};
  return {fontsDir + "/Vazirmatn-Regular.ttf", noto + "NotoSansArabic-Regular.ttf", noto + "NotoSans-Regular.ttf"};
}

bool FontLibrary::LoadDefaults(const std::string& fontsDir) {
  // Two separate statements, so the bold chain is still loaded when the regular one fails; joining
  // the calls with && would skip it.
  const bool regular = SetChain(FontWeight::Regular, DefaultPaths(FontWeight::Regular, fontsDir));
  const bool bold = SetChain(FontWeight::Bold, DefaultPaths(FontWeight::Bold, fontsDir));
  return regular && bold;
}

}  // namespace engine::text
