#pragma once
// Text lookups of the current language. Keys are values of the SpecialData::Language
// enumerations (or their plain integers): key / 1000 is the category, key % 1000 the entry.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "game/base/tools/Singleton.h"
#include "game/presentation/LanguageData.h"
#include "game/presentation/LanguageKeys.h"

namespace Korvel::system::Language {

class LanguageController : public Korvel::Helper::Singleton::Singleton<LanguageController> {
public:
  explicit LanguageController(LanguageMainData data = {});

  LanguageMainData languageMainData;

  // The text of a key, every "_" shown as a space. A key the table lacks gives "" (logged once).
  std::string GetString(std::int32_t _data);
  template <SpecialData::Language::Key K>
  std::string GetString(K _data) {
    return GetString(SpecialData::Language::ToInt(_data));
  }

  // Replaces the text of a key in the current language, in memory only, as given.
  void SetString(std::int32_t _data, const std::string& _value);
  template <SpecialData::Language::Key K>
  void SetString(K _data, const std::string& _value) {
    SetString(SpecialData::Language::ToInt(_data), _value);
  }

  // The current language's font (the same for every key).
  const std::string& GetFont(std::int32_t _data = 0) const;
  template <SpecialData::Language::Key K>
  const std::string& GetFont(K _data) const {
    return GetFont(SpecialData::Language::ToInt(_data));
  }

  // The current language's material at that index; Normal for an index it lacks (logged).
  const TextMaterial& GetMaterial(std::int32_t _data) const;
  const TextMaterial& GetMaterial(SpecialData::MaterialLanguage _data) const {
    return GetMaterial(static_cast<std::int32_t>(_data));
  }

  // Name of a merge-arena soldier ("Melee_3", or category and level); the key itself when
  // the table lacks it (logged once per key).
  std::string GetMergeName(const std::string& key);
  std::string GetMergeName(const std::string& category, int level);
  // A UI text by its key without the "ui." prefix ("Sell"); the key itself when missing.
  std::string GetUiText(const std::string& key);

protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

private:
  void ApplyDigits();
  std::string Extra(const std::string& key, const std::string& shownWhenMissing);
  void ReportOnce(const std::string& what, const std::string& line);
  std::set<std::string> reported_;
};

}  // namespace Korvel::system::Language

// Loads the language tables from contentDir (lang/main.json and the tables it lists) and adds
// the controller to the scene on an object named "LanguageController". A bad table throws
// ContentError naming the file and the key, before any object is made.
Korvel::system::Language::LanguageController* CreateLanguageController(engine::Scene& scene,
                                                                       const std::filesystem::path& contentDir);
