/*
 * Finds the text for a key and puts it on labels. DefaultText falls back to the key's name and
 * passes texts of category 0 through NameSoldierSlots; UiText falls back to the key itself.
 * ShowTableText and ShowUiText share Bind, which sets the label at once and leaves a
 * LanguageShower with the same key and suffix on its object.
 */
#include "game/presentation/DefaultTexts.h"

#include <cctype>

#include "game/presentation/LanguageController.h"
#include "game/presentation/LanguageUiText.h"

using Korvel::system::Language::LanguageController;
using Korvel::system::Language::LanguageScreenText;
using Korvel::system::Language::LanguageShower;

namespace {

// Bytes from 0x80 up belong to multi-byte UTF-8 characters, so an S1 joined to a Persian letter is
// not a word of its own.
bool WordByte(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

}  // namespace

std::string NameSoldierSlots(const std::string& text) {
  auto* lang = LanguageController::instance.get();
  if (!lang || text.find('S') == std::string::npos) return text;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // "S1".."S3" standing as a word of their own: the soldier slots' texts (their names).
    const bool slot = text[i] == 'S' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '3' &&
                      (i == 0 || !WordByte(static_cast<unsigned char>(text[i - 1]))) &&
                      (i + 2 >= text.size() || !WordByte(static_cast<unsigned char>(text[i + 2])));
    if (!slot) {
      out += text[i];
      continue;
    }
    const int n = text[i + 1] - '1';
    // The slot's text goes straight to out and is not searched again; "S3" gives n = 2, two keys
    // after S1.
    out += lang->GetString(static_cast<int>(SpecialData::Language::Soldiers::S1) + n);
    ++i;
  }
  return out;
}

std::string DefaultText(int key) {
  if (auto* lang = LanguageController::instance.get()) {
    std::string s = lang->GetString(key);
    if (!s.empty()) return key / 1000 == 0 ? NameSoldierSlots(s) : s;
  }
  return std::string(SpecialData::Language::KeyName(key));
}

std::string UiText(const std::string& key) {
  if (auto* lang = LanguageController::instance.get()) return lang->GetUiText(key);
  return key;
}

namespace {

LanguageShower* Bind(engine::ui::Text* label, SpecialData::Language::Default key, const std::string& uiKey,
                     const std::string& suffix) {
  if (!label) return nullptr;
  auto& obj = label->gameObject();
  auto* shower = obj.AddComponent<LanguageShower>();
  shower->type = key;
  shower->uiKey = uiKey;
  shower->suffix = suffix;
  shower->applyMaterial = false;
  shower->text = obj.AddComponent<LanguageScreenText>(label);
  label->text = (uiKey.empty() ? DefaultText(key) : UiText(uiKey)) + suffix;
  return shower;
}

}  // namespace

LanguageShower* ShowTableText(engine::ui::Text* label, SpecialData::Language::Default key, const std::string& suffix) {
  return Bind(label, key, "", suffix);
}

LanguageShower* ShowUiText(engine::ui::Text* label, const std::string& uiKey, const std::string& suffix) {
  // Play just fills the key parameter: Bind takes the text from uiKey when that is not empty.
  return Bind(label, SpecialData::Language::Default::Play, uiKey, suffix);
}
