#pragma once
// Fills a text object from the language table when it starts: the text of its key, the
// language's font and one of its materials.
//
// The shower talks to texts through ILanguageText, so it works with any text component without
// this library depending on the UI module: LanguageTextOf<engine::ui::Text> (screen space) and
// LanguageTextOf<engine::ui::TextMesh> (world space) adapt the UI module's texts; see
// LanguageUiText.h for the ready-made names.
#include <string>
#include <type_traits>

#include "engine/core/Object.h"
#include "game/presentation/LanguageData.h"
#include "game/presentation/LanguageKeys.h"

namespace Korvel::system::Language {

// A text the language layer can fill. A component, so that references to it survive
// Instantiate like any other component reference.
class ILanguageText : public engine::Component {
public:
  virtual void SetText(const std::string& text) = 0;
  virtual void SetFont(const std::string& font) = 0;
  virtual void SetMaterial(const TextMaterial& material) = 0;
};

// Adapts a text component with the fields of the UI module's texts (text, color, outline,
// outlineWidth, outlineColor, bold).
template <class T>
class LanguageTextOf final : public engine::Cloneable<LanguageTextOf<T>, ILanguageText> {
public:
  LanguageTextOf() = default;
  explicit LanguageTextOf(T* target_) : target(target_) {}

  engine::Ref<T> target;
  // The language's font. The UI's text layer draws with one shared font chain today, so the
  // family is only handed on when the text component has a font field of its own.
  std::string font;

  void SetText(const std::string& text) override {
    if (auto* t = target.get()) t->text = text;
  }
  void SetFont(const std::string& font_) override {
    font = font_;
    if constexpr (requires(T& t) { t.font = font_; }) {
      if (auto* t = target.get()) t->font = font_;
    }
  }
  void SetMaterial(const TextMaterial& m) override {
    auto* t = target.get();
    if (!t) return;
    t->color = m.color;
    t->outline = m.outlineWidth > 0;
    t->outlineWidth = m.outlineWidth;
    t->outlineColor = m.outlineColor;
    t->bold = m.bold;
  }
  void RemapReferences(const engine::CloneMap& map) override { map.Remap(target); }
};

class LanguageShower : public engine::Cloneable<LanguageShower> {
public:
  bool changeText = true;  // false: keep the text, only apply font and material
  SpecialData::Language::Default type = SpecialData::Language::Default::Play;
  SpecialData::MaterialLanguage material = SpecialData::MaterialLanguage::Normal;
  engine::Ref<ILanguageText> text;   // screen-space text, optional
  engine::Ref<ILanguageText> text2;  // world-space text, optional
  // Our screens' own additions: a text of the extra files ("Close" for ui.Close) instead of
  // `type`, a fixed ending ("!"), and labels that keep the look they were built with.
  std::string uiKey;
  std::string suffix;
  bool applyMaterial = true;

  // The text this shower puts on its labels ("" without a language controller).
  std::string Value() const;

  // Fills whichever of text and text2 is set from the current language.
  void ShowValue();

  void RemapReferences(const engine::CloneMap& map) override {
    map.Remap(text);
    map.Remap(text2);
  }

protected:
  void Start() override { ShowValue(); }
};

}  // namespace Korvel::system::Language
