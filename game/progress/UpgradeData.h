#pragma once
// An upgrade track: a named record of levels, each with one or more values and the price of the
// next level. The track remembers its level, raises it when the player pays and stores it in
// both stores (the "Main" document wins on reading); the price and the new level are saved in
// the same frame, so they land together. An era-bound track (`resetByMap`) keys its
// level by the era and stage, so evolving starts it again at level 0.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/economy/BigDouble.h"
#include "game/economy/CurrencyManager.h"

class MergeSoldierData;

// The era-and-stage text ("<era>__<stage>") that era-bound keys append: the era manager's, once it
// has registered its source; "0__0" before (and in scenes without eras).
std::string CurrentEraStageText();
// The era manager registers itself here; an empty function unregisters.
void SetEraStageTextSource(std::function<std::string()> source);

class UpgradeData {
public:
  struct LevelData {
    std::string name;  // FormatCash of value once the record is loaded
    std::string icon;  // sprite name
    BigDouble value;
  };
  struct Level {
    std::string sprite;  // icon of the level
    std::vector<LevelData> values;
    CurrencyManager::CurrencyNeeded price;  // from this level to the next
  };
  // The stored record of a track.
  struct SaveClass {
    std::int32_t index = 0;
    std::int32_t indexShow = 0;
  };

  // ---- configuration ----
  std::string name;  // record name: part of every key
  float zaribHp = 1.f;
  float zaribDamage = 1.f;
  bool resetByMap = true;
  int Name = 0;  // text id of the title (SpecialData.Language.Default)
  std::vector<Level> levels;
  // Soldier tracks: entry i is the soldier belonging to level i (bound by the merge catalogue).
  std::vector<MergeSoldierData*> mergeSoldiers;

  // ---- state ----
  std::int32_t index = 0;
  std::int32_t indexShowed = 0;
  bool init = false;
  bool set = false;

  // The record was (re)loaded: the stored level is read again on next use, and every value's
  // name gets its display form.
  void OnEnable();

  // Lazy: the first of these after OnEnable reads the stored level.
  const Level& nowLevel();
  const Level& nextLevel();
  bool max();

  // The part of the level's keys after "Index": the record name, and the era-and-stage text for
  // era-bound tracks.
  std::string IndexPart() const;
  std::string KeyIndex() const;
  std::string KeyShowed() const;

  // The unlock flag of the tile panel, stored as the player-data int "lock" + name.
  bool allowUpgrade();
  void allowUpgrade(bool value);

  void Init();
  void Save();
  // Spends the current level's price and raises the level; false at the maximum or when the
  // wallet cannot pay (then nothing changes).
  bool LevelUp();
  // Points the shown level at the soldier whose template unit is named unitName (the first match);
  // nothing changes when no soldier of the track has that name.
  void SetIndex(const std::string& unitName);
  void OnLock();
  // Authoring: for each level with a soldier, scales damage (column 0) by zaribDamage and hit
  // points (column 1) by zaribHp and writes both back to the soldier record. iconOf gives the
  // soldier's icon for the level's sprite (left unchanged when empty).
  void ApplyZarib(const std::function<std::string(const MergeSoldierData&)>& iconOf = {});

private:
  void EnsureLoaded() {
    if (!init) Init();
  }
  const Level& LevelAt(std::int32_t i) const;
};
