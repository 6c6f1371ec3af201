#pragma once
// The language tables. One LanguageData per language (its font, text materials and the keyed
// texts), and LanguageMainData, the whole localization with the saved choice of language.
// Tables are content: they are checked against the key enumerations when loaded, so a missing
// or misplaced key stops the start-up instead of showing a wrong text later.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/text/Digits.h"
#include "game/online/SaveNumber.h"
#include "game/presentation/LanguageKeys.h"

namespace Korvel::system::Language {

// One text entry.
struct Data {
  std::string name;
  std::string value;
};

// How a text is drawn. Our text layer draws plain and outlined text; bold picks the font's
// bold face.
struct TextMaterial {
  engine::Color color = engine::Color::White();
  float outlineWidth = 0;  // pixels; 0 = plain text
  engine::Color outlineColor = engine::Color::Black();
  bool bold = false;
};

class LanguageData {
public:
  struct Font {
    std::string name;
    TextMaterial material;
  };
  struct Category {
    std::string name;
    std::vector<Data> words;  // word index = entry of the key
  };

  std::string font;                // font family file name, e.g. "Vazirmatn"
  // How the language writes numbers on screen ("digits": "persian" or "latin"; latin when absent).
  engine::text::DigitShape digits = engine::text::DigitShape::Latin;
  std::vector<Font> materials;     // indexed by SpecialData::MaterialLanguage
  std::vector<Category> categories;  // indexed by SpecialData::Language::Category

  // Texts outside the keyed table: merge-arena soldier names ("Melee_1") and UI texts ("ui.Sell").
  std::unordered_map<std::string, std::string> extras;

  // The entry of a key, or null when the table has no such category or entry.
  Data* Find(std::int32_t key);
  const Data* Find(std::int32_t key) const;

  // Reads a table; `file` names it in errors. Every key of every enumeration must be present,
  // in order, with a text.
  static LanguageData FromJson(const nlohmann::json& json, const std::string& file);
  // Adds one file of extra texts to `extras` (merge names and "ui." texts); a key that an earlier
  // file gave is an error.
  void ReadExtras(const nlohmann::json& json, const std::string& file);
  // After every extra file: Melee/Range/Heavy levels 1..kMergeLevels and the UI texts of
  // RequiredUiKeys() must be present.
  void CheckExtras(const std::string& file) const;

  static constexpr int kMergeLevels = 10;
  static const std::vector<std::string>& MergeCategories();  // "Melee", "Range", "Heavy"
  static const std::vector<std::string>& RequiredUiKeys();     // without the "ui." prefix
};

class LanguageMainData {
public:
  // Authoring lists (filled from the enumerations; lookups do not read them).
  struct Category {
    std::string name;
    std::vector<std::string> words;
  };
  std::vector<std::string> materials;
  std::vector<Category> categories;

  std::vector<LanguageData> datas;  // one per language
  Korvel::Tool::Number::SaveNumber index;  // "Language": the chosen language
  std::int32_t value = 0;          // the key of the last lookup
  std::int32_t indexCategory = 0;  // its category
  std::int32_t indexItem = 0;      // its entry

  // Reads the saved language index ("Language_Value"; the configured default when absent).
  void Init();
  // The current language: datas[index]; null when there is none. An index that names no
  // language falls back to the first one (logged once per Init).
  LanguageData* nowData();
  const LanguageData* nowData() const;

  // Reads lang/main.json and the tables it lists, relative to the content directory.
  static LanguageMainData Load(const std::filesystem::path& contentDir);
  // Fills the authoring lists from the key enumerations.
  void FillAuthoringLists();

private:
  int current_ = 0;
};

}  // namespace Korvel::system::Language
