#pragma once
// Text keys. A key is category * 1000 + entry, so one integer finds a text in a language table;
// the value order of every enumeration is the entry order of its category in the tables.
#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

namespace SpecialData {
namespace Language {

enum class Category : std::int32_t {
  Default = 0,
  StageName = 1,
  Soldiers = 2,
  Cards = 3,
  Age = 4,
  Info = 5,
};
inline constexpr int kCategoryCount = 6;

// StageName, Age and Info: T0t_S0s is era t, stage s. Soldiers: T0t_S0s_Sn is soldier n of that
// stage; S1..S3 are slots that the upgrade screen fills with the current stage's soldiers.
enum class Default : std::int32_t {
  Play = 0,
  Battle = 1,
  Defeat_Enemy = 2,
  Spawn_First_Soldier = 3,
  Spawn_Second_Soldier = 4,
  Spawn_Third_Soldier = 5,
  Spawn_Units = 6,
  Watch_Ads = 7,
  Daily = 8,
  Card = 9,
  Cards = 10,
  Shop = 11,
  Loading = 12,
  Upgrades = 13,
  Evolution = 14,
  Evolve = 15,
  Timeline = 16,
  Food_Production = 17,
  Base_Health = 18,
  Level = 19,
  Evolve_to_unlock_better_units = 20,
  Evolving_will_reset_your_progress = 21,
  Coins_collected = 22,
  Upgrade = 23,
  All_Unit_Damage = 24,
  All_Unit_HP = 25,
  Name_Money = 26,
  Lose = 27,
  Win = 28,
  Collect_reward = 29,
  Collect = 30,
  Travel_To_Next_Timeline = 31,
  GO = 32,
  Pause = 33,
  Mainmenu = 34,
  Continu = 35,
  Setting = 36,
  Sound = 37,
  Contact_US = 38,
  Telegram = 39,
  Ieita = 40,
  Detail_Travel = 41,
  Make = 42,
  Capecity = 43,
  Rate = 44,
  Rate_Game = 45,
  Yes = 46,
  Stage_3 = 47,
  Stage_5 = 48,
  Timeline_2 = 49,
  Place_Your_ADS = 50,
  Free_Ads = 51,
  Change_Enemy = 52,
  Energy = 53,
  Fill_Energy = 54,
  Buy = 55,
  Full = 56,
  Batlle = 57,
  LeaderBord = 58,
  Rank = 59,
  Cup = 60,
  Name = 61,
  Set_Name = 62,
  Submit = 63,
  Unlock_Stage_03 = 64,
  Challange = 65,
  SpecialPack_Noroz = 66,
  Spe = 67,
};

enum class StageName : std::int32_t {
  T01_S01 = 1000,
  T01_S02 = 1001,
  T01_S03 = 1002,
  T01_S04 = 1003,
  T01_S05 = 1004,
  T01_S06 = 1005,
  T02_S01 = 1006,
  T02_S02 = 1007,
  T02_S03 = 1008,
  T02_S04 = 1009,
  T02_S05 = 1010,
  T02_S06 = 1011,
};

enum class Soldiers : std::int32_t {
  T01_S01_S1 = 2000,
  T01_S01_S2 = 2001,
  T01_S01_S3 = 2002,
  T01_S02_S1 = 2003,
  T01_S02_S2 = 2004,
  T01_S02_S3 = 2005,
  T01_S03_S1 = 2006,
  T01_S03_S2 = 2007,
  T01_S03_S3 = 2008,
  T01_S04_S1 = 2009,
  T01_S04_S2 = 2010,
  T01_S04_S3 = 2011,
  T01_S05_S1 = 2012,
  T01_S05_S2 = 2013,
  T01_S05_S3 = 2014,
  T01_S06_S1 = 2015,
  T01_S06_S2 = 2016,
  T01_S06_S3 = 2017,
  T02_S01_S1 = 2018,
  T02_S01_S2 = 2019,
  T02_S01_S3 = 2020,
  T02_S02_S1 = 2021,
  T02_S02_S2 = 2022,
  T02_S02_S3 = 2023,
  T02_S03_S1 = 2024,
  T02_S03_S2 = 2025,
  T02_S03_S3 = 2026,
  T02_S04_S1 = 2027,
  T02_S04_S2 = 2028,
  T02_S04_S3 = 2029,
  T02_S05_S1 = 2030,
  T02_S05_S2 = 2031,
  T02_S05_S3 = 2032,
  T02_S06_S1 = 2033,
  T02_S06_S2 = 2034,
  T02_S06_S3 = 2035,
  S1 = 2036,
  S2 = 2037,
  S3 = 2038,
  T03_S01_S1 = 2039,
  T03_S01_S2 = 2040,
  T03_S01_S3 = 2041,
  T03_S02_S1 = 2042,
  T03_S02_S2 = 2043,
  T03_S02_S3 = 2044,
  T03_S03_S1 = 2045,
  T03_S03_S2 = 2046,
  T03_S03_S3 = 2047,
  T03_S04_S1 = 2048,
  T03_S04_S2 = 2049,
  T03_S04_S3 = 2050,
  T03_S05_S1 = 2051,
  T03_S05_S2 = 2052,
  T03_S05_S3 = 2053,
  T03_S06_S1 = 2054,
  T03_S06_S2 = 2055,
  T03_S06_S3 = 2056,
};

enum class Cards : std::int32_t {
  Wooden_Shield = 3000,
  Viking_Helmet = 3001,
  Health_Potion = 3002,
  Metal_Armor = 3003,
  Battle_Axe = 3004,
  War_Axe = 3005,
  Hammer = 3006,
  Sword = 3007,
  Justice_Shield = 3008,
  Samurai_Helmet = 3009,
  Mega_Sword = 3010,
  Rapid_Bow = 3011,
  Common = 3012,
  Rare = 3013,
  Epic = 3014,
  Legendry = 3015,
  Justice_Swords = 3016,
  Mace = 3017,
  Special_Shield = 3018,
  Immune_System = 3019,
  Deadly_Poison = 3020,
  Castle = 3021,
};

enum class Age : std::int32_t {
  T01_S01 = 4000,
  T01_S02 = 4001,
  T01_S03 = 4002,
  T01_S04 = 4003,
  T01_S05 = 4004,
  T01_S06 = 4005,
  T02_S01 = 4006,
  T02_S02 = 4007,
  T02_S03 = 4008,
  T02_S04 = 4009,
  T02_S05 = 4010,
  T02_S06 = 4011,
};

enum class Info : std::int32_t {
  T01_S01 = 5000,
  T01_S02 = 5001,
  T01_S03 = 5002,
  T01_S04 = 5003,
  T01_S05 = 5004,
  T01_S06 = 5005,
  T02_S01 = 5006,
  T02_S02 = 5007,
  T02_S03 = 5008,
  T02_S04 = 5009,
  T02_S05 = 5010,
  T02_S06 = 5011,
};
// Any of the six key enumerations.
template <class K>
concept Key = std::same_as<K, Default> || std::same_as<K, StageName> || std::same_as<K, Soldiers> ||
              std::same_as<K, Cards> || std::same_as<K, Age> || std::same_as<K, Info>;

template <Key K>
constexpr std::int32_t ToInt(K key) {
  return static_cast<std::int32_t>(key);
}

// The key names of a category in entry order (what the tables must list).
std::span<const std::string_view> KeyNames(Category category);
std::string_view CategoryName(Category category);
// The name of a key value; empty when the value is no key.
std::string_view KeyName(std::int32_t key);

}  // namespace Language

// Text material index of a language table.
enum class MaterialLanguage : std::int32_t {
  Normal = 0,
  OutLineBlack_Shadow = 1,
  Normal_black = 2,
};
inline constexpr int kMaterialLanguageCount = 3;
std::string_view MaterialName(MaterialLanguage m);

}  // namespace SpecialData
