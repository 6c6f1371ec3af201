#include "game/progress/UpgradeData.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/PrefsStore.h"
#include "game/base/GameState.h"
#include "game/base/Services.h"
#include "game/online/Analytics.h"
#include "game/online/Data.h"
#include "game/online/Storage.h"
#include "game/progress/MergeSoldierData.h"

std::string CurrentEraStageText() {
  // Era 0, stage 0: the era manager replaces this with its saveString once eras exist.
  return "0__0";
}

namespace {
engine::platform::PrefsStore* Prefs() { return GameServices::Get().prefs; }
}  // namespace

void UpgradeData::OnEnable() {
  init = false;
  for (auto& level : levels)
    for (auto& v : level.values) v.name = v.value.FormatCash();
}

const UpgradeData::Level& UpgradeData::LevelAt(std::int32_t i) const {
  static const Level kNone;
  if (levels.empty()) return kNone;
  // A stored level past the table (the table was shortened) shows the last level.
  const auto last = static_cast<std::int32_t>(levels.size()) - 1;
  return levels[static_cast<size_t>(std::clamp(i, 0, last))];
}

const UpgradeData::Level& UpgradeData::nowLevel() {
  EnsureLoaded();
  return LevelAt(index);
}

const UpgradeData::Level& UpgradeData::nextLevel() {
  return max() ? LevelAt(index) : LevelAt(index + 1);
}

bool UpgradeData::max() {
  EnsureLoaded();
  return index >= static_cast<std::int32_t>(levels.size()) - 1;
}

std::string UpgradeData::KeyIndex() const {
  return resetByMap ? "Index" + name + "_" + CurrentEraStageText() : "Index" + name;
}

std::string UpgradeData::KeyShowed() const { return "IndexShowed" + name; }

bool UpgradeData::allowUpgrade() {
  auto* d = Data::instance();
  set = d && d->GetInt("lock" + name, 0) == 1;
  return set;
}

void UpgradeData::allowUpgrade(bool value) {
  if (auto* d = Data::instance()) d->SetInt("lock" + name, value ? 1 : 0);
  set = value;
}

void UpgradeData::Init() {
  const std::string key = KeyIndex();
  auto& doc = Storage::main;
  if (doc.Has(key)) {
    const auto record = doc.Get<nlohmann::ordered_json>(key, nlohmann::ordered_json());
    const auto whole = [&](const char* field) -> const nlohmann::ordered_json* {
      auto it = record.find(field);
      return it != record.end() && it->is_number_integer() ? &*it : nullptr;
    };
    if (record.is_object() && whole("index")) {
      index = whole("index")->get<std::int32_t>();
      indexShowed = whole("indexShow") ? whole("indexShow")->get<std::int32_t>() : 0;
    } else {
      engine::log::Error("UpgradeData " + name + ": the record " + key + " is not readable; level 0");
      index = 0;
      indexShowed = 0;
    }
  } else {
    auto* d = Data::instance();
    index = d ? d->GetInt(key, 0) : 0;
    auto* p = Prefs();
    indexShowed = p ? p->GetInt(KeyShowed(), 0) : 0;
  }
  init = true;
}

void UpgradeData::Save() {
  // Saving an unread track would overwrite the stored level with 0.
  EnsureLoaded();
  const std::string key = KeyIndex();
  if (auto* d = Data::instance()) d->SetInt(key, index);
  if (indexShowed < index) indexShowed = index;
  if (auto* p = Prefs()) p->SetInt(KeyShowed(), indexShowed);
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  record["index"] = index;
  record["indexShow"] = indexShowed;
  Storage::main.Set(key, record);
}

bool UpgradeData::LevelUp() {
  if (max()) return false;
  const auto price = nowLevel().price;
  if (!price.Available()) return false;
  price.Use("LevelUp", name);
  index += 1;
  Save();
  Analytics::Instance().NewDesignEvent("Upgrade:" + name);
  return true;
}

void UpgradeData::SetIndex(const std::string& unitName) {
  // The catalogue names each template unit after its soldier record.
  for (size_t i = 0; i < mergeSoldiers.size(); ++i) {
    if (mergeSoldiers[i] && mergeSoldiers[i]->name == unitName) {
      EnsureLoaded();
      indexShowed = static_cast<std::int32_t>(i);
      Save();
      return;
    }
  }
}

void UpgradeData::OnLock() {
  engine::log::Info("----------< Unlock  " + name);
  allowUpgrade(true);
}

void UpgradeData::ApplyZarib(const std::function<std::string(const MergeSoldierData&)>& iconOf) {
  const size_t n = std::min(levels.size(), mergeSoldiers.size());
  for (size_t i = 0; i < n; ++i) {
    MergeSoldierData* soldier = mergeSoldiers[i];
    if (!soldier) continue;
    Level& level = levels[i];
    if (level.values.size() < 2) {
      engine::log::Error("UpgradeData " + name + ": level " + std::to_string(i) +
                         " needs damage and hit-point values to apply the multipliers");
      continue;
    }
    if (iconOf) {
      std::string icon = iconOf(*soldier);
      if (!icon.empty()) level.sprite = std::move(icon);
    }
    level.values[1].value *= BigDouble(static_cast<double>(zaribHp));
    level.values[0].value *= BigDouble(static_cast<double>(zaribDamage));
    soldier->damage = level.values[0].value;
    soldier->hp = level.values[1].value;
  }
}
