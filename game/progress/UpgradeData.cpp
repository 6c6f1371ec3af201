/*
 * Keeps a track's level in memory and in the player data. OnEnable marks the track unread, and the
 * level getters, Save and SetIndex load it through EnsureLoaded before using it. Init prefers the
 * document record and falls back to the single values, while Save writes both. LevelUp ties these
 * together: it checks the maximum and the wallet, pays, raises the level, saves, then reports the
 * purchase. Without a player object, levels start at 0 and nothing is stored.
 */
#include "game/progress/UpgradeData.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/base/GameState.h"
#include "game/base/PerGame.h"
#include "game/base/Services.h"
#include "game/economy/PlayerEvents.h"
#include "game/online/Analytics.h"
#include "game/online/PlayerData.h"
#include "game/progress/MergeSoldierData.h"

namespace {
// A function-local static is built on first use, so it exists even when another file's static
// initialiser calls in early.
std::function<std::string()>& EraStageSource() {
  static std::function<std::string()> source;
  return source;
}
// The source is the running game's era manager.
const bool registered = PerGame::OnReset([] { EraStageSource() = nullptr; });
}  // namespace

std::string CurrentEraStageText() {
  const auto& source = EraStageSource();
  return source ? source() : "0__0";
}

void SetEraStageTextSource(std::function<std::string()> source) { EraStageSource() = std::move(source); }

namespace {
PlayerData* Player() { return GameServices::Get().player; }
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

// At the maximum this returns the current level, so callers get a valid entry and must ask max()
// to tell the cases apart.
const UpgradeData::Level& UpgradeData::nextLevel() {
  return max() ? LevelAt(index) : LevelAt(index + 1);
}

// With 17 levels, index 16 is the maximum. An empty table also counts as maxed, since 0 >= -1,
// which keeps LevelUp from charging for it.
bool UpgradeData::max() {
  EnsureLoaded();
  return index >= static_cast<std::int32_t>(levels.size()) - 1;
}

// A track "Power" at stage text "1__2" gives "Power_1__2". The text is read anew on each call but
// the level is not, so after a stage change OnEnable or Init must run before Save, or the old
// level lands under the new key.
std::string UpgradeData::IndexPart() const { return resetByMap ? name + "_" + CurrentEraStageText() : name; }
std::string UpgradeData::KeyIndex() const { return save_keys::UpgradeLevel.For(IndexPart()); }
std::string UpgradeData::KeyShowed() const { return save_keys::UpgradeShown.For(name); }

bool UpgradeData::allowUpgrade() {
  auto* p = Player();
  set = p && p->Get(save_keys::UpgradeUnlocked, name) == 1;
  return set;
}

void UpgradeData::allowUpgrade(bool value) {
  if (auto* p = Player()) p->Set(save_keys::UpgradeUnlocked, name, value ? 1 : 0);
  set = value;
}

void UpgradeData::Init() {
  using namespace save_keys;
  const std::string part = IndexPart();
  auto* p = Player();
  index = 0;
  indexShowed = 0;
  // The document is used only when it holds this record itself. A missing or non-integer
  // "indexShow" counts as 0, but without an integer "index" the whole record is unreadable.
  if (p && p->Where(UpgradeRecord, part) == PlayerData::Source::Document) {
    const auto record = p->FindIn(PlayerData::Source::Document, UpgradeRecord, part).value_or(nlohmann::ordered_json());
    const auto whole = [&](const char* field) -> const nlohmann::ordered_json* {
      auto it = record.find(field);
      return it != record.end() && it->is_number_integer() ? &*it : nullptr;
    };
    if (record.is_object() && whole("index")) {
      index = whole("index")->get<std::int32_t>();
      indexShowed = whole("indexShow") ? whole("indexShow")->get<std::int32_t>() : 0;
    } else {
      // The unreadable record is copied first because the next Save overwrites it.
      const std::string aside = p->KeepAside("Main." + KeyIndex(), record.dump());
      engine::log::Error("UpgradeData " + name + ": the record " + KeyIndex() + " is not readable; kept as " + aside +
                         ", level 0");
    }
  } else if (p) {
    index = p->Get(UpgradeLevel, part);
    indexShowed = p->Get(UpgradeShown, name);
  }
  // A level below 0 is no level; one past the table shows the last level (see LevelAt).
  if (index < 0 || indexShowed < 0) {
    engine::log::Error("UpgradeData " + name + ": the saved level " + std::to_string(index) + " / " +
                       std::to_string(indexShowed) + " is negative; level 0");
    index = std::max(index, 0);
    indexShowed = std::max(indexShowed, 0);
  }
  init = true;
}

void UpgradeData::Save() {
  // Saving an unread track would overwrite the stored level with 0.
  EnsureLoaded();
  using namespace save_keys;
  const std::string part = IndexPart();
  // The shown level never stays below the real one: index 3 with indexShowed 1 is stored as 3 and
  // 3.
  if (indexShowed < index) indexShowed = index;
  auto* p = Player();
  if (!p) return;
  p->Set(UpgradeLevel, part, index);
  p->Set(UpgradeShown, name, indexShowed);
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  record["index"] = index;
  record["indexShow"] = indexShowed;
  p->Set(UpgradeRecord, part, record);
}

bool UpgradeData::LevelUp() {
  if (max()) return false;
  // The price belongs to the level being left, so it is copied before index moves. With prices
  // 100, 140 and 196, a track at level 1 pays 140 and becomes level 2.
  const auto price = nowLevel().price;
  if (!price.Available()) return false;
  price.Use("LevelUp", name);
  index += 1;
  Save();
  Analytics::Instance().NewDesignEvent("Upgrade:" + name);
  PlayerEvents::Emit(PlayerEvents::Kind::UpgradeBought, 1, index);
  return true;
}

void UpgradeData::SetIndex(const std::string& unitName) {
  // The catalogue names each template unit after its soldier record.
  for (size_t i = 0; i < mergeSoldiers.size(); ++i) {
    if (mergeSoldiers[i] && mergeSoldiers[i]->name == unitName) {
      // Loading must come before the assignment, otherwise Save's own load would replace
      // indexShowed with the stored value.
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

// Values are scaled in place, so a second call compounds: damage 10 with zaribDamage 1.5 becomes
// 15, then 22.5. Run it once per freshly loaded table.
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
