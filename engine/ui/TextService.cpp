/*
 * Lays out text for the UI and the world and mirrors the glyph atlas pages into renderer textures.
 * Layout rasterises into the atlas and keeps recent results, while Measure works from the fonts
 * alone. PageTexture creates a page's texture on first use, and Upload refreshes those whose pages
 * changed later, so it has to run after a frame's layouts and before rendering. ClearAtlas starts
 * a new generation, which outdates layouts held here and by callers.
 */
#include "engine/ui/TextService.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace engine::ui {

TextService& TextService::Shared() {
  static TextService service;
  return service;
}

// system_ is read from owned_, so owned_ must stay declared first in the class.
TextService::TextService() : owned_(std::make_unique<text::TextSystem>()), system_(owned_.get()) {}
// Nothing is owned here: the external system must outlive the service.
TextService::TextService(text::TextSystem& external) : system_(&external) {}

// Page textures are left to the registry: at exit it may already be gone.
TextService::~TextService() = default;

bool TextService::LoadDefaultFonts(const std::string& fontsDir) {
  kept_.clear();  // laid out with the fonts before
  // Keeps EnsureFonts from loading its own choice over this one, even if this load fails.
  fontsTried_ = true;
  reported_ = false;
  return system_->LoadDefaultFonts(fontsDir);
}

void TextService::EnsureFonts() {
  if (fontsTried_ || system_->fonts().ok()) return;
  // Set before loading, so a failed attempt is not repeated at every layout.
  fontsTried_ = true;
  std::string dir = "fonts";
  // A variable that is set but empty counts as unset.
  if (const char* d = std::getenv("LASHKAR_FONTS_DIR"); d && *d)
    dir = d;
  else if (const char* b = std::getenv("LASHKAR_BINARY_DIR"); b && *b)
    dir = std::string(b) + "/fonts";
  system_->LoadDefaultFonts(dir);
}

namespace {
// Everything of a style but its two colours: a layout only carries those along to its quads
// (a floating number fades by its colour every frame and keeps its layout).
bool SameShape(const text::TextStyle& a, const text::TextStyle& b) {
  return a.pixelSize == b.pixelSize && a.bold == b.bold && a.align == b.align && a.verticalAlign == b.verticalAlign &&
         a.box == b.box && a.maxWidth == b.maxWidth && a.lineSpacing == b.lineSpacing &&
         a.outlineWidth == b.outlineWidth && a.direction == b.direction && a.language == b.language;
}
}  // namespace

text::TextLayout TextService::Layout(const std::string& utf8, const text::TextStyle& style) {
  EnsureFonts();
  // Glyph regions stay where they are until the atlas is cleared (the generation), so a kept
  // layout is the one a new layout would give.
  Kept* oldest = nullptr;
  for (Kept& k : kept_) {
    if (k.generation == generation_ && k.text == utf8 && SameShape(k.style, style)) {
      k.used = ++uses_;
      text::TextLayout l = k.layout;
      // The colours are replaced in the copy, so the kept layout serves every fade step.
      l.color = style.color;
      l.outlineColor = style.outlineColor;
      return l;
    }
    // The same pass finds the least recently used entry, the one to overwrite if nothing matches.
    if (!oldest || k.used < oldest->used) oldest = &k;
  }
  text::TextLayout l = system_->Layout(utf8, style);
  if (!l.ok() && !reported_) {
    reported_ = true;
    log::Error("ui: text cannot be drawn: " + l.error);
  }
  // Failed layouts are not kept, so a later call tries again.
  if (!l.ok()) return l;
  // Once 64 are kept, the oldest is replaced. Entries of a past generation no longer match, so
  // they age out this way.
  if (kept_.size() < kKeptLayouts) {
    kept_.emplace_back();
    oldest = &kept_.back();
  }
  *oldest = {utf8, style, generation_, ++uses_, l};
  return l;
}

text::TextLayout TextService::Measure(const std::string& utf8, const text::TextStyle& style) {
  EnsureFonts();
  // The null stands in the atlas's place, so no glyph is rasterised.
  return text::LayoutText(system_->fonts(), nullptr, utf8, style);
}

text::FontMetrics TextService::Metrics(int pixelSize, bool bold) {
  EnsureFonts();
  const auto& chain = system_->fonts().chain(bold ? text::FontWeight::Bold : text::FontWeight::Regular);
  if (const auto* f = chain.primary()) return f->Metrics(pixelSize);
  // Without a font the metrics are estimated from the size: 40 gives 36 above the baseline and 12
  // below.
  return {pixelSize * 0.9f, -pixelSize * 0.3f, 0};
}

render::TextureId TextService::PageTexture(int page) {
  const auto& pages = system_->atlas().pages();
  if (page < 0 || page >= static_cast<int>(pages.size())) return 0;
  if (static_cast<int>(pages_.size()) <= page) pages_.resize(page + 1, 0);
  if (!pages_[page]) {
    pages_[page] = render::TextureRegistry::Global().CreateTexture(pages[page].width, pages[page].height,
                                                                 "glyphs-" + std::to_string(page));
    system_->atlas().MarkClean(page);
    render::TextureRegistry::Global().UpdateTextureAlpha(pages_[page], pages[page].coverage);
  }
  return pages_[page];
}

void TextService::Upload() {
  auto& atlas = system_->atlas();
  if (!atlas.anyDirty()) return;
  const auto& pages = atlas.pages();
  for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
    if (!pages[i].dirty) continue;
    if (static_cast<int>(pages_.size()) <= i || !pages_[i]) {
      // The first upload happens inside PageTexture, which also marks the page clean.
      PageTexture(i);
      continue;
    }
    render::TextureRegistry::Global().UpdateTextureAlpha(pages_[i], pages[i].coverage);
    atlas.MarkClean(i);
  }
}

void TextService::ClearAtlas() {
  system_->atlas().Clear();
  ++generation_;
  auto& reg = render::TextureRegistry::Global();
  for (auto id : pages_)
    if (id) reg.DestroyTexture(id);
  // Dropping the ids makes PageTexture create new textures instead of returning destroyed ones.
  pages_.clear();
}

}  // namespace engine::ui
