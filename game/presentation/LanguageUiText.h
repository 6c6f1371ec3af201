#pragma once
// The UI module's texts as targets of LanguageShower. Include where the UI module is linked:
//   auto* label = obj->AddComponent<engine::ui::Text>();
//   shower->text = obj->AddComponent<LanguageScreenText>(label);
#include "engine/ui/Text.h"
#include "game/presentation/LanguageShower.h"

namespace Korvel::system::Language {

using LanguageScreenText = LanguageTextOf<engine::ui::Text>;     // screen space
using LanguageWorldText = LanguageTextOf<engine::ui::TextMesh>;  // world space

}  // namespace Korvel::system::Language
