/*
 * Loads the language tables and refuses one that does not match the keys compiled into the game.
 * Load reads the main file, builds each language with FromJson, merges its extra files with
 * ReadExtras and ends with CheckExtras once they are all in. Find works by position alone, so the
 * readers check the name at every position against the key lists. Init then selects a language by
 * setting current_, which nowData uses to pick the table.
 */
#include "game/presentation/LanguageData.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "game/base/Content.h"

namespace Korvel::system::Language {

namespace {

namespace Keys = SpecialData::Language;

// "#rrggbb" or "#rrggbbaa"; anything else is a content error rather than a silent white.
engine::Color ReadColor(const ContentNode& node, const std::string& key) {
  const auto text = node.Required<std::string>(key);
  // Skips the first character, which is tested for '#' below. The size test keeps begin() + 1 from
  // running past the end of an empty text.
  const bool hex = std::all_of(text.begin() + (text.empty() ? 0 : 1), text.end(),
                               [](unsigned char c) { return std::isxdigit(c) != 0; });
  // Sizes 7 and 9 are the '#' plus six or eight hex digits.
  if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9) || !hex)
    node.Fail(key, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + text + "\"");
  return engine::Color::FromHex(text.c_str());
}

TextMaterial ReadMaterial(const ContentNode& node) {
  TextMaterial m;
  m.color = ReadColor(node, "color");
  m.outlineWidth = node.Required<float>("outlineWidth");
  if (m.outlineWidth < 0) node.Fail("outlineWidth", "must not be negative");
  m.outlineColor = ReadColor(node, "outlineColor");
  m.bold = node.Optional<bool>("bold", false);
  // Finish() reports unknown fields, so it comes after the reads of all the known ones.
  node.Finish();
  return m;
}

// Finish() with the entry's key added, so an unknown field says which text it sits in.
void FinishEntry(const ContentNode& node, const std::string& keyName) {
  try {
    node.Finish();
  } catch (const ContentError& e) {
    // Thrown again as a ContentError with the first message in front, so callers still have one
    // error type to handle and lose no detail.
    throw ContentError(std::string(e.what()) + " (in the entry of " + keyName + ")");
  }
}

// Reads the category that must stand at this index. Names and words are compared pair by pair,
// because a word's position becomes the last three digits of its key.
LanguageData::Category ReadCategory(const ContentNode& node, int index, const std::string& file) {
  const auto category = static_cast<Keys::Category>(index);
  const std::string expected(Keys::CategoryName(category));
  LanguageData::Category c;
  c.name = node.Required<std::string>("name");
  if (c.name != expected) node.Fail("name", "expected the category " + expected + ", found " + c.name);
  const auto names = Keys::KeyNames(category);
  const auto words = node.Array("words");
  const std::string wordsPath = node.PathOf("words");
  // Running to the longer of the two lists catches both faults: with 5 names, a list of 4 words
  // stops at i = 4 as missing a key, and a list of 6 stops at i = 5 as having an unknown one.
  for (size_t i = 0; i < std::max(names.size(), words.size()); ++i) {
    // The number in the message is the full key: index 2 and i = 5 give 2005.
    if (i >= words.size())
      throw ContentError(file + ": " + wordsPath + ": the key " + std::string(names[i]) + " (" +
                         std::to_string(index * 1000 + static_cast<int>(i)) + ") is missing");
    const auto& w = words[i];
    Data d;
    d.name = w.Required<std::string>("name");
    if (i >= names.size())
      w.Fail("name", d.name + " is not a key of " + expected + " (its last key is " + std::string(names.back()) + ")");
    // names[i] is within range here, because Fail throws for a word beyond the last name.
    if (d.name != names[i])
      w.Fail("name", "expected the key " + std::string(names[i]) + ", found " + d.name +
                         " (a key is missing or out of order)");
    d.value = w.Required<std::string>("value");
    // GetString returns an empty text for a missing key, so an empty entry could not be told from
    // a missing one.
    if (d.value.empty()) w.Fail("value", "the text of " + d.name + " is empty");
    FinishEntry(w, d.name);
    c.words.push_back(std::move(d));
  }
  node.Finish();
  return c;
}

}  // namespace

Data* LanguageData::Find(std::int32_t key) {
  // Reuses the const lookup so that the bounds are checked in one place. Casting const away is
  // allowed because this object is not const here.
  return const_cast<Data*>(static_cast<const LanguageData*>(this)->Find(key));
}

const Data* LanguageData::Find(std::int32_t key) const {
  // Negative keys leave before the division, so the casts to size_t below get values from zero up.
  if (key < 0) return nullptr;
  const auto category = static_cast<size_t>(key / 1000);
  const auto entry = static_cast<size_t>(key % 1000);
  if (category >= categories.size() || entry >= categories[category].words.size()) return nullptr;
  // Key 1003 is categories[1].words[3]. The pointer leads into the vector itself, so SetString can
  // write through it, and it is good only while the vectors keep their elements in place.
  return &categories[category].words[entry];
}

LanguageData LanguageData::FromJson(const nlohmann::json& json, const std::string& file) {
  ContentNode root(json, file, "");
  LanguageData d;
  d.font = root.Required<std::string>("font");
  if (d.font.empty()) root.Fail("font", "must name a font");
  const auto digits = root.Optional<std::string>("digits", "latin");
  if (!engine::text::ParseDigitShape(digits, d.digits))
    root.Fail("digits", "expected \"persian\" or \"latin\", found \"" + digits + "\"");

  const auto materials = root.Array("materials");
  // The count and the order of names must match MaterialLanguage, since GetMaterial uses the enum
  // value as an index into this list.
  if (materials.size() != static_cast<size_t>(SpecialData::kMaterialLanguageCount))
    root.Fail("materials", "expected " + std::to_string(SpecialData::kMaterialLanguageCount) +
                               " materials (Normal, OutLineBlack_Shadow, Normal_black), found " +
                               std::to_string(materials.size()));
  for (size_t i = 0; i < materials.size(); ++i) {
    const std::string expected(SpecialData::MaterialName(static_cast<SpecialData::MaterialLanguage>(i)));
    Font f;
    f.name = materials[i].Required<std::string>("name");
    if (f.name != expected) materials[i].Fail("name", "expected the material " + expected + ", found " + f.name);
    f.material = ReadMaterial(materials[i].Object("material"));
    materials[i].Finish();
    d.materials.push_back(std::move(f));
  }

  const auto categories = root.Array("categories");
  // Stops at kCategoryCount so that ReadCategory is not asked for a category that does not exist.
  // The count is checked after the loop: if a category in the middle is left out, the next one
  // fails on its name at that index, which points to the gap better than a count would.
  for (size_t i = 0; i < categories.size() && i < static_cast<size_t>(Keys::kCategoryCount); ++i)
    d.categories.push_back(ReadCategory(categories[i], static_cast<int>(i), file));
  if (categories.size() != static_cast<size_t>(Keys::kCategoryCount)) {
    const auto n = categories.size();
    // The n categories read so far have matched their names in order, so n is itself the index of
    // the first missing one.
    root.Fail("categories", n < static_cast<size_t>(Keys::kCategoryCount)
                                ? "the category " + std::string(Keys::CategoryName(static_cast<Keys::Category>(n))) + " is missing"
                                : "expected " + std::to_string(Keys::kCategoryCount) + " categories, found " + std::to_string(n));
  }
  root.Finish();
  return d;
}

const std::vector<std::string>& LanguageData::MergeCategories() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const std::vector<std::string> names = {"Melee", "Range", "Heavy"};
  return names;
}

// The keys stand here without "ui."; CheckExtras adds the prefix when it looks them up in extras.
const std::vector<std::string>& LanguageData::RequiredUiKeys() {
  // What the screens show beyond the keyed table.
  static const std::vector<std::string> keys = {
      "Sell",           "Merge",         "Opponent",          "Victory_reward",  "Defeat_reward",
      "Not_enough_coins", "Not_enough_gems", "Not_enough_energy", "Tap_to_continue", "Settings_saved",
      "Music",          "Effects",       "Vibration",         "On",              "Off",
      "Back",           "Close",         "Cancel",            "OK",              "Searching_opponent",
      "Fight",          "Buy_soldier",   "Board_full",        "Drag_to_merge",   "Double_reward",
      "Free",           "Locked",        "Max_level",         "League",          "Spin",
      "Reward_wheel",   "Achievements",  "Claim",             "Video_not_ready", "No_connection",
      "You",            "Coin",          "Gem",               "Hp",              "Damage",
  };
  return keys;
}

// Adds one file's texts to extras and is called once per file, so duplicates are caught across
// files as well. Whether the set is complete is left to CheckExtras.
void LanguageData::ReadExtras(const nlohmann::json& json, const std::string& file) {
  // This node gets no Finish(): the loop below visits every key and refuses the unknown ones
  // itself.
  ContentNode root(json, file, "");
  // The merge names allowed, from Melee_1 up to kMergeLevels for each of the three categories.
  std::vector<std::string> merge;
  for (const auto& c : MergeCategories())
    for (int level = 1; level <= kMergeLevels; ++level) merge.push_back(c + "_" + std::to_string(level));

  for (auto it = json.begin(); it != json.end(); ++it) {
    const std::string& key = it.key();
    if (key == "comment") continue;
    // rfind from position 0 matches only at the start of the key, and the size test refuses a bare
    // "ui." with no name after it. A UI key need not be in RequiredUiKeys to be accepted.
    const bool isUi = key.rfind("ui.", 0) == 0 && key.size() > 3;
    if (!isUi && std::find(merge.begin(), merge.end(), key) == merge.end())
      root.Fail(key, "is not a known key (merge names are Melee_1..Melee_" + std::to_string(kMergeLevels) +
                         ", Range_n and Heavy_n; UI texts start with \"ui.\")");
    const auto text = root.Required<std::string>(key);
    if (text.empty()) root.Fail(key, "the text of " + key + " is empty");
    // Extra files are written by different hands; a key twice would make one of them silently lose.
    if (!extras.emplace(key, text).second) root.Fail(key, "is already given by an earlier extra file");
  }
}

// Runs after the last extra file, since a required text may be in any of them. The file name
// serves the error message alone; Load passes the first of the list.
void LanguageData::CheckExtras(const std::string& file) const {
  nlohmann::json empty = nlohmann::json::object();
  // Nothing is read from this node; it is there for Fail, which builds the error with the file and
  // key.
  ContentNode root(empty, file, "");
  for (const auto& c : MergeCategories())
    for (int level = 1; level <= kMergeLevels; ++level) {
      const std::string key = c + "_" + std::to_string(level);
      if (!extras.count(key)) root.Fail(key, "the merge name " + key + " is missing");
    }
  for (const auto& key : RequiredUiKeys())
    if (!extras.count("ui." + key)) root.Fail("ui." + key, "the UI text ui." + key + " is missing");
}

void LanguageMainData::Init() {
  index.name = "Language";
  index.Init("Language");
  current_ = index.GetInt();
  // An index can be out of range when it was saved with more languages than there are now: with 2
  // languages, a saved 3 becomes 0. An empty datas is not logged, and nowData then returns null.
  if (current_ < 0 || current_ >= static_cast<int>(datas.size())) {
    if (!datas.empty())
      engine::log::Error("Language: the saved language index " + std::to_string(current_) + " names no language; using 0");
    current_ = 0;
  }
}

LanguageData* LanguageMainData::nowData() {
  return const_cast<LanguageData*>(static_cast<const LanguageMainData*>(this)->nowData());
}

const LanguageData* LanguageMainData::nowData() const {
  // After Init this is true only when datas is empty, so callers must be ready for null.
  if (current_ < 0 || current_ >= static_cast<int>(datas.size())) return nullptr;
  return &datas[static_cast<size_t>(current_)];
}

// Fills the two name lists from the enumerations, not from the content files. Each list is cleared
// first, so a second call does not double it.
void LanguageMainData::FillAuthoringLists() {
  materials.clear();
  for (int i = 0; i < SpecialData::kMaterialLanguageCount; ++i)
    materials.emplace_back(SpecialData::MaterialName(static_cast<SpecialData::MaterialLanguage>(i)));
  categories.clear();
  for (int i = 0; i < Keys::kCategoryCount; ++i) {
    const auto c = static_cast<Keys::Category>(i);
    Category cat{std::string(Keys::CategoryName(c)), {}};
    for (auto n : Keys::KeyNames(c)) cat.words.emplace_back(n);
    categories.push_back(std::move(cat));
  }
}

LanguageMainData LanguageMainData::Load(const std::filesystem::path& contentDir) {
  const std::string file = "lang/main.json";
  const auto json = LoadContentFile(contentDir, file);
  ContentNode root(json, file, "");
  LanguageMainData m;
  m.FillAuthoringLists();
  const auto languages = root.Array("datas");
  if (languages.empty()) root.Fail("datas", "must list at least one language");
  for (const auto& lang : languages) {
    const std::string table = "lang/" + lang.Required<std::string>("table");
    // "extras": the files of texts beyond the keyed table, one per part of the game.
    const auto extraFiles = lang.Required<std::vector<std::string>>("extras");
    if (extraFiles.empty()) lang.Fail("extras", "must list at least one file");
    // Closes the language's entry before its files are opened, so an unknown field in the main
    // file is reported ahead of faults in the tables.
    lang.Finish();
    auto data = LanguageData::FromJson(LoadContentFile(contentDir, table), table);
    for (const auto& name : extraFiles) {
      const std::string extra = "lang/" + name;
      data.ReadExtras(LoadContentFile(contentDir, extra), extra);
    }
    data.CheckExtras("lang/" + extraFiles.front());
    m.datas.push_back(std::move(data));
  }
  // Read after the languages, because the default index is checked against how many were loaded:
  // with 2 languages, 0 and 1 are accepted.
  const auto index = root.Object("index");
  const int defaultIndex = index.Required<int>("defaultValue");
  if (defaultIndex < 0 || defaultIndex >= static_cast<int>(m.datas.size()))
    index.Fail("defaultValue", "must name one of the " + std::to_string(m.datas.size()) + " languages (0-based)");
  index.Finish();
  m.index.name = "Language";
  // This sets only the default; current_ is chosen when Init runs.
  m.index.defaultValue = static_cast<float>(defaultIndex);
  root.Finish();
  return m;
}

}  // namespace Korvel::system::Language
