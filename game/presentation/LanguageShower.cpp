/*
 * Puts a language text, its font and a material on up to two labels, asking the LanguageController
 * for each; Value builds the text and ShowValue applies it.
 */
#include "game/presentation/LanguageShower.h"

#include "engine/core/Log.h"
#include "game/presentation/LanguageController.h"

namespace Korvel::system::Language {

std::string LanguageShower::Value() const {
  auto* language = LanguageController::instance.get();
  if (!language) return {};
  // A non-empty uiKey wins over type.
  return (uiKey.empty() ? language->GetString(type) : language->GetUiText(uiKey)) + suffix;
}

void LanguageShower::ShowValue() {
  auto* language = LanguageController::Instance();
  if (!language) {
    engine::log::Error("LanguageShower: no LanguageController in the scene; " + gameObject().name + " keeps its text");
    return;
  }
  const std::string value = changeText ? Value() : std::string();
  for (auto* target : {text.get(), text2.get()}) {
    if (!target) continue;
    if (changeText) target->SetText(value);
    // The font is looked up by type even when the text came from uiKey.
    target->SetFont(language->GetFont(type));
    if (applyMaterial) target->SetMaterial(language->GetMaterial(material));
  }
}

}  // namespace Korvel::system::Language
