#pragma once
// One collectible card: its rarity, the multiplier it feeds (hit points or damage), its value by
// level, and the saved pair of copies held and level (0 = not owned). Copies come from draws;
// enough of them raise the card one level.
#include <cstdint>
#include <string>

class CardData {
public:
  enum class Rarity : std::int32_t { Common = 0, Rare = 1, Epic = 2, Legendry = 3 };
  enum class Ability : std::int32_t { Hp = 0, Damage = 1 };

  // A value that depends on a level index: a + b·p (arithmetic) or a·b^p (geometric), with
  // p = index + pivotIndex, and rounded up to a whole number when asked.
  struct Formule {
    bool geometricFormule = false;
    float a = 1;
    float b = 1;
    std::int32_t pivotIndex = -1;
    bool roundUp = false;

    float GetValue(std::int32_t _index) const;
    static std::int32_t RoundUp(float _number);
  };

  struct SaveData {
    std::int32_t count = 0;  // copies held
    std::int32_t level = 0;  // 0 = not owned
  };

  // The copies a card needs to rise from each level, shared by every card, and the last level.
  struct Levels {
    Formule need;
    std::int32_t maxLevel = 10;
  };

  // ---- configuration ----
  std::string name;  // N of the save keys N_Value and N_Level
  std::int32_t title = 0;       // SpecialData::Language::Cards key of the name
  std::int32_t nameRarity = 0;  // the rarity's name key (Common 3012 ... Legendry 3015)
  std::string icon;             // sprite name
  Rarity rarity = Rarity::Common;
  Ability ability = Ability::Hp;
  Formule value;
  SaveData start;  // the configured starting pair: what a key missing from the stores reads as
  SaveData data;   // the loaded pair
  const Levels* levels = nullptr;

  // ---- state ----
  bool isLoad = false;

  // Reading loads the saved pair first; writing saves it at once.
  std::int32_t count();
  void count(std::int32_t v);
  std::int32_t level();
  void level(std::int32_t v);

  bool Lock() { return count() == 0 && level() == 0; }
  // Copies needed to rise from the current level: a whole number, never below one.
  std::int32_t needed();
  bool max() { return level() >= MaxLevel(); }
  // Owned, below the last level, and holding the copies needed.
  bool avalible() { return !Lock() && !max() && count() >= needed(); }
  float nowValue() { return value.GetValue(level()); }
  float nextValue() { return value.GetValue(level() + 1); }

  void Add();
  // A new card: level 1 with one copy.
  void Unlock();
  // Spends the copies needed and rises a level; false (nothing changes) when not avalible.
  bool Upgrade();
  void Load();
  void Save();
  // The asset was enabled again: the saved pair is read again on next use.
  void OnEnable() { isLoad = false; }

  std::int32_t MaxLevel() const { return levels ? levels->maxLevel : 1; }
  // The whole copies the shared formula asks at a level (at least one).
  std::int32_t NeededAt(std::int32_t level) const;
  std::string KeyValue() const { return name + "_Value"; }
  std::string KeyLevel() const { return name + "_Level"; }

private:
  void EnsureLoaded() {
    if (!isLoad) Load();
  }
};

const char* RarityName(CardData::Rarity r);
const char* AbilityName(CardData::Ability a);
