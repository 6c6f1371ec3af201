#include "game/presentation/LanguageShower.h"

#include "engine/core/Log.h"
#include "game/presentation/LanguageController.h"

namespace Korvel::system::Language {

void LanguageShower::ShowValue() {
  auto* language = LanguageController::Instance();
  if (!language) {
    engine::log::Error("LanguageShower: no LanguageController in the scene; " + gameObject().name + " keeps its text");
    return;
  }
  for (auto* target : {text.get(), text2.get()}) {
    if (!target) continue;
    if (changeText) target->SetText(language->GetString(type));
    target->SetFont(language->GetFont(type));
    target->SetMaterial(language->GetMaterial(material));
  }
}

}  // namespace Korvel::system::Language
