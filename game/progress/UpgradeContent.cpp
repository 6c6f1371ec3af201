/*
 * Turns upgrade JSON into ready tracks, stopping at the first bad entry. Each entry of the track
 * list is read level by level, or by sizing an empty table that UpgradeSetData fills from
 * formulas. Both routes end in the same check of the column counts and in OnEnable. The small
 * readers for amounts, currencies and formulas report through the node they were given, which
 * supplies the file and path of the error.
 */
#include "game/progress/UpgradeContent.h"

#include <set>

#include "game/base/Content.h"
#include "game/economy/NameCurrency.h"
#include "game/progress/UpgradeSetData.h"

namespace {

// Far beyond any table we author; a bigger count is a typo that would eat memory.
constexpr int kMaxLevels = 10000;

// A JSON number passes through a double, while a text is parsed by BigDouble itself. NaN is
// refused here, so callers such as ReadLevel can check the sign with a plain comparison.
BigDouble Amount(const ContentNode& n, const std::string& key) {
  const auto& v = n.Raw(key);
  std::optional<BigDouble> out;
  if (v.is_number())
    out = BigDouble(v.get<double>());
  else if (v.is_string())
    out = BigDouble::Parse(v.get<std::string>());
  else
    n.Fail(key, "expected a number or a big-number text");
  if (!out || BigDouble::IsNaN(*out)) n.Fail(key, "is not a readable amount");
  return *out;
}

BigDouble OptionalAmount(const ContentNode& n, const std::string& key, const BigDouble& fallback) {
  return n.Has(key) ? Amount(n, key) : fallback;
}

int Currency(const ContentNode& n, const std::string& key) {
  const auto text = n.Required<std::string>(key);
  for (int i = 0; i < SpecialData::kCurrencyCount; ++i)
    if (text == SpecialData::NameOf(i)) return i;
  std::string known;
  for (int i = 0; i < SpecialData::kCurrencyCount; ++i) known += (i ? ", " : "") + SpecialData::NameOf(i);
  n.Fail(key, "\"" + text + "\" is not a currency (one of " + known + ")");
}

// With every field left out this is a + b * n with a = b = 1 and n = index - 1, so level 0 gives 0
// and level 1 gives 1. A column that should start at a needs pivotIndex 0.
UpgradeSetData::Formule ReadFormule(const ContentNode& n) {
  UpgradeSetData::Formule f;
  f.geometricFormule = n.Optional<bool>("geometricFormule", false);
  f.a = OptionalAmount(n, "a", BigDouble::One);
  f.b = OptionalAmount(n, "b", BigDouble::One);
  f.pivotIndex = n.Optional<std::int32_t>("pivotIndex", -1);
  f.roundUp = n.Optional<bool>("roundUp", false);
  n.Finish();
  return f;
}

// Reads column c, written as a bare amount or as an object that adds an icon. The key "values/<c>"
// makes an error point at the column and not at the whole level.
UpgradeData::LevelData ReadValue(const ContentNode& level, const nlohmann::json& v, size_t c) {
  const std::string key = "values/" + std::to_string(c);
  UpgradeData::LevelData d;
  if (v.is_object()) {
    ContentNode n(v, level.file(), level.PathOf(key));
    d.value = Amount(n, "value");
    d.icon = n.Optional<std::string>("icon", "");
    n.Finish();
    return d;
  }
  if (!v.is_number() && !v.is_string()) level.Fail(key, "expected an amount or {\"value\", \"icon\"}");
  auto parsed = v.is_number() ? std::optional<BigDouble>(v.get<double>()) : BigDouble::Parse(v.get<std::string>());
  if (!parsed || BigDouble::IsNaN(*parsed)) level.Fail(key, "is not a readable amount");
  d.value = *parsed;
  return d;
}

UpgradeData::Level ReadLevel(const ContentNode& n) {
  UpgradeData::Level level;
  level.sprite = n.Optional<std::string>("sprite", "");
  const auto& values = n.Raw("values");
  if (!values.is_array() || values.empty()) n.Fail("values", "expected a list of at least one amount");
  for (size_t c = 0; c < values.size(); ++c) level.values.push_back(ReadValue(n, values[c], c));
  const auto price = n.Object("price");
  level.price.type = Currency(price, "currency");
  level.price.count = Amount(price, "count");
  // The last level needs a price too, although LevelUp stops before charging it.
  if (level.price.count < BigDouble::Zero) price.Fail("count", "a price cannot be negative");
  price.Finish();
  n.Finish();
  return level;
}

UpgradeData ReadTrack(const ContentNode& n) {
  UpgradeData t;
  t.name = n.Required<std::string>("name");
  if (t.name.empty()) n.Fail("name", "must not be empty (it is part of the save keys)");
  t.Name = n.Optional<int>("title", 0);
  t.resetByMap = n.Optional<bool>("resetByMap", true);
  t.zaribHp = static_cast<float>(n.Optional<double>("zaribHp", 1.0));
  t.zaribDamage = static_cast<float>(n.Optional<double>("zaribDamage", 1.0));

  const bool explicitLevels = n.Has("levels");
  const bool counted = n.Has("levelCount");
  // The two flags are equal when both keys are given or neither is. The error then names
  // levelCount as the surplus key, or levels as the missing one.
  if (explicitLevels == counted) n.Fail(explicitLevels ? "levelCount" : "levels", "give either levels or levelCount with set");
  if (explicitLevels) {
    if (n.Has("set")) n.Fail("set", "formulas fill counted levels only (use levelCount)");
    if (n.Has("sprite")) n.Fail("sprite", "give each level its own sprite");
    for (auto& level : n.Array("levels")) t.levels.push_back(ReadLevel(level));
    if (t.levels.empty()) n.Fail("levels", "a track needs at least one level");
  } else {
    const int count = n.Required<int>("levelCount");
    if (count < 1 || count > kMaxLevels) n.Fail("levelCount", "must be between 1 and " + std::to_string(kMaxLevels));
    const std::string sprite = n.Optional<std::string>("sprite", "");
    const auto set = n.Object("set");
    UpgradeSetData author;
    author.data = &t;
    author.typePrice.type = Currency(set, "typePrice");
    author.priceFormule = ReadFormule(set.Object("priceFormule"));
    for (auto& f : set.Array("formules")) author.formules.push_back(ReadFormule(f));
    if (author.formules.empty()) set.Fail("formules", "a track needs at least one value column");
    set.Finish();
    // UpdateData only fills rows and columns that exist, so the table takes its full shape first.
    // For 17 levels with a = 4, b = 1 and pivotIndex 0, the column then runs from 4 at level 0 to
    // 20 at level 16.
    t.levels.resize(static_cast<size_t>(count));
    for (auto& level : t.levels) {
      level.sprite = sprite;
      level.values.resize(author.formules.size());
    }
    author.UpdateData();
    // Formula prices skip ReadLevel's sign check, so they are tested once filled. A linear price
    // with a = 10, b = -4 and pivotIndex 0 gives 10, 6, 2 and then -2, which fails at level 3.
    for (size_t L = 0; L < t.levels.size(); ++L) {
      const auto& price = t.levels[L].price.count;
      if (BigDouble::IsNaN(price) || price < BigDouble::Zero)
        set.Fail("priceFormule", "gives the price " + price.ToString() + " at level " + std::to_string(L));
    }
  }
  // Both branches have ensured at least one level, so front() exists. Equal widths let a display
  // use one column number for the current and the next level.
  const size_t columns = t.levels.front().values.size();
  for (size_t L = 0; L < t.levels.size(); ++L)
    if (t.levels[L].values.size() != columns)
      n.Fail("levels/" + std::to_string(L) + "/values",
             "has " + std::to_string(t.levels[L].values.size()) + " values; level 0 has " + std::to_string(columns));
  n.Finish();
  t.OnEnable();
  return t;
}

}  // namespace

std::vector<UpgradeData> ParseUpgradeTracks(const nlohmann::json& json, const std::string& file) {
  ContentNode root(json, file, "");
  std::vector<UpgradeData> tracks;
  std::set<std::string> names;
  const auto list = root.Array("tracks");
  for (size_t i = 0; i < list.size(); ++i) {
    tracks.push_back(ReadTrack(list[i]));
    // The insert fails on a repeated name, and the error points at the later of the two tracks.
    if (!names.insert(tracks.back().name).second)
      list[i].Fail("name", "\"" + tracks.back().name + "\" is already the name of another track (names key the saves)");
  }
  root.Finish();
  return tracks;
}

std::vector<UpgradeData> LoadUpgradeTracks(const std::filesystem::path& contentDir, const std::string& file) {
  return ParseUpgradeTracks(LoadContentFile(contentDir, file), file);
}

// The pointer leads into the caller's vector, so adding or removing tracks can leave it dangling.
UpgradeData* FindUpgradeTrack(std::vector<UpgradeData>& tracks, const std::string& name) {
  for (auto& t : tracks)
    if (t.name == name) return &t;
  return nullptr;
}
