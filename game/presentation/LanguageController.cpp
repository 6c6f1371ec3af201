/*
 * Answers text, font and material lookups from the language that languageMainData has selected.
 * Keyed texts come from LanguageData::Find and the others from the extras map through Extra; both
 * turn underscores into spaces and log a missing text through ReportOnce. Awake and OnEnable
 * select the language and then set the digit shape shared by all texts, so ApplyDigits has to
 * follow Init.
 */
#include "game/presentation/LanguageController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/TextService.h"

namespace Korvel::system::Language {

namespace {
// These outlive each call, so GetFont and GetMaterial can return a reference even when there is no
// language.
const std::string kNoFont;
const TextMaterial kPlain;

std::string SpacesForUnderscores(std::string s) {
  std::replace(s.begin(), s.end(), '_', ' ');
  return s;
}
}  // namespace

LanguageController::LanguageController(LanguageMainData data) : languageMainData(std::move(data)) {}

void LanguageController::Awake() {
  Singleton::Awake();
  // A controller that is not the instance must not change the shared digits.
  if (instance == this) {
    languageMainData.Init();
    ApplyDigits();
  }
}

void LanguageController::OnEnable() {
  languageMainData.Init();
  ApplyDigits();
}

void LanguageController::OnDestroy() {
  // Texts drawn after the game has gone (tests, a next game) start from the plain digits again.
  if (instance == this) engine::ui::TextService::Shared().digits = engine::text::DigitShape::Latin;
  Singleton::OnDestroy();
}

void LanguageController::ApplyDigits() {
  // Every text on screen shows numbers the way the current language writes them.
  if (auto* lang = languageMainData.nowData()) engine::ui::TextService::Shared().digits = lang->digits;
}

void LanguageController::ReportOnce(const std::string& what, const std::string& line) {
  // insert().second is true just the first time. The callers' "key " and "extra " prefixes keep
  // the two kinds of lookup apart in the set.
  if (reported_.insert(what).second) engine::log::Error(line);
}

std::string LanguageController::GetString(std::int32_t _data) {
  auto& m = languageMainData;
  m.value = _data;
  // Key 2005 gives category 2 and entry 5. These fields are set before the lookup, so they
  // describe the last key asked for even when it has no text.
  m.indexCategory = _data / 1000;
  m.indexItem = _data % 1000;
  auto* lang = m.nowData();
  const Data* d = lang ? lang->Find(_data) : nullptr;
  if (!d) {
    ReportOnce("key " + std::to_string(_data), "Language: no text for key " + std::to_string(_data) + " (category " +
                                                   std::to_string(m.indexCategory) + ", entry " +
                                                   std::to_string(m.indexItem) + ")");
    return {};
  }
  return SpacesForUnderscores(d->value);
}

void LanguageController::SetString(std::int32_t _data, const std::string& _value) {
  auto* lang = languageMainData.nowData();
  Data* d = lang ? lang->Find(_data) : nullptr;
  if (!d) {
    engine::log::Error("Language: cannot set the text of key " + std::to_string(_data) + ": the table has no such entry");
    return;
  }
  // Stored as given: GetString replaces the underscores on reading, and DefaultText shows the
  // key's name if the value is empty.
  d->value = _value;
}

const std::string& LanguageController::GetFont(std::int32_t) const {
  auto* lang = languageMainData.nowData();
  return lang ? lang->font : kNoFont;
}

const TextMaterial& LanguageController::GetMaterial(std::int32_t _data) const {
  auto* lang = languageMainData.nowData();
  if (!lang || lang->materials.empty()) return kPlain;
  if (_data < 0 || _data >= static_cast<std::int32_t>(lang->materials.size())) {
    engine::log::Error("Language: no material " + std::to_string(_data) + "; using Normal");
    // The first material is Normal, because LanguageData::FromJson insists on that order.
    return lang->materials.front().material;
  }
  return lang->materials[static_cast<size_t>(_data)].material;
}

std::string LanguageController::Extra(const std::string& key, const std::string& shownWhenMissing) {
  auto* lang = languageMainData.nowData();
  if (lang) {
    auto it = lang->extras.find(key);
    if (it != lang->extras.end()) return SpacesForUnderscores(it->second);
  }
  ReportOnce("extra " + key, "Language: no text for " + key);
  return shownWhenMissing;
}

std::string LanguageController::GetMergeName(const std::string& key) { return Extra(key, key); }

std::string LanguageController::GetMergeName(const std::string& category, int level) {
  return GetMergeName(category + "_" + std::to_string(level));
}

// "Close" is looked up as "ui.Close", but the fallback is the key without the prefix.
std::string LanguageController::GetUiText(const std::string& key) { return Extra("ui." + key, key); }

}  // namespace Korvel::system::Language

Korvel::system::Language::LanguageController* CreateLanguageController(engine::Scene& scene,
                                                                       const std::filesystem::path& contentDir) {
  using Korvel::system::Language::LanguageController;
  auto data = Korvel::system::Language::LanguageMainData::Load(contentDir);
  auto* obj = scene.CreateObject("LanguageController");
  return obj->AddComponent<LanguageController>(std::move(data));
}
