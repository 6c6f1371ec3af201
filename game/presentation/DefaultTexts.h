#pragma once
// The texts screens show, all from the language table: looked up when a screen sets a text, or
// bound to a label through a LanguageShower so that the label is filled from the table when it
// starts. No screen keeps a copy of a table text: a corrected table reaches every screen.
#include <string>

#include "engine/ui/Text.h"
#include "game/presentation/LanguageKeys.h"
#include "game/presentation/LanguageShower.h"

// The text of a key of any category; without a language controller (or for a key the table
// lacks) the key's name, so a missing text shows as what it is.
std::string DefaultText(int key);
inline std::string DefaultText(SpecialData::Language::Default key) { return DefaultText(static_cast<int>(key)); }
// The text with the soldier slots S1, S2 and S3 (words of their own) replaced by the slots'
// texts: the names of the current stage's soldiers once the upgrade screen has set them.
std::string NameSoldierSlots(const std::string& text);
// A text of the extra files by its key without "ui." ("Close"); the key itself when missing.
std::string UiText(const std::string& key);

// Binds a label to a table text: the text now, and a LanguageShower that fills it again when it
// starts. The label keeps its own colours, outline and boldness.
Korvel::system::Language::LanguageShower* ShowTableText(engine::ui::Text* label, SpecialData::Language::Default key,
                                                        const std::string& suffix = "");
Korvel::system::Language::LanguageShower* ShowUiText(engine::ui::Text* label, const std::string& uiKey,
                                                     const std::string& suffix = "");
