/*
 * Holds the names of the text keys as constant arrays and turns numbers back into them. KeyName
 * splits a key value into category and entry, asks KeyNames for the array of that category and
 * takes the element at that position. The arrays must therefore follow the enumerations in the
 * header element by element. Values outside the tables give an empty view or span, and the
 * returned views point into static data, so callers may keep them.
 */
#include "game/presentation/LanguageKeys.h"

namespace SpecialData {
namespace Language {
namespace {

// The size is written out, so one name too many does not compile, but one too few leaves an empty
// name at the end.
constexpr std::array<std::string_view, 68> kDefaultNames = {
    "Play", "Battle", "Defeat_Enemy", "Spawn_First_Soldier", "Spawn_Second_Soldier", "Spawn_Third_Soldier",
    "Spawn_Units", "Watch_Ads", "Daily", "Card", "Cards", "Shop", "Loading", "Upgrades", "Evolution", "Evolve",
    "Timeline", "Food_Production", "Base_Health", "Level", "Evolve_to_unlock_better_units",
    "Evolving_will_reset_your_progress", "Coins_collected", "Upgrade", "All_Unit_Damage", "All_Unit_HP",
    "Name_Money", "Lose", "Win", "Collect_reward", "Collect", "Travel_To_Next_Timeline", "GO", "Pause", "Mainmenu",
    "Continu", "Setting", "Sound", "Contact_US", "Telegram", "Ieita", "Detail_Travel", "Make", "Capecity", "Rate",
    "Rate_Game", "Yes", "Stage_3", "Stage_5", "Timeline_2", "Place_Your_ADS", "Free_Ads", "Change_Enemy", "Energy",
    "Fill_Energy", "Buy", "Full", "Batlle", "LeaderBord", "Rank", "Cup", "Name", "Set_Name", "Submit",
    "Unlock_Stage_03", "Challange", "SpecialPack_Noroz", "Spe",
};
// StageName, Age and Info share the stage names.
constexpr std::array<std::string_view, 12> kStageNames = {
    "T01_S01", "T01_S02", "T01_S03", "T01_S04", "T01_S05", "T01_S06", "T02_S01", "T02_S02", "T02_S03", "T02_S04",
    "T02_S05", "T02_S06",
};
// S1 to S3 sit at entries 36 to 38, between T02 and T03, so T03_S01_S1 is entry 39 and matches key
// 2039. Sorting the names by era would shift them away from their keys.
constexpr std::array<std::string_view, 57> kSoldiersNames = {
    "T01_S01_S1", "T01_S01_S2", "T01_S01_S3", "T01_S02_S1", "T01_S02_S2", "T01_S02_S3", "T01_S03_S1", "T01_S03_S2",
    "T01_S03_S3", "T01_S04_S1", "T01_S04_S2", "T01_S04_S3", "T01_S05_S1", "T01_S05_S2", "T01_S05_S3", "T01_S06_S1",
    "T01_S06_S2", "T01_S06_S3", "T02_S01_S1", "T02_S01_S2", "T02_S01_S3", "T02_S02_S1", "T02_S02_S2", "T02_S02_S3",
    "T02_S03_S1", "T02_S03_S2", "T02_S03_S3", "T02_S04_S1", "T02_S04_S2", "T02_S04_S3", "T02_S05_S1", "T02_S05_S2",
    "T02_S05_S3", "T02_S06_S1", "T02_S06_S2", "T02_S06_S3", "S1", "S2", "S3", "T03_S01_S1", "T03_S01_S2",
    "T03_S01_S3", "T03_S02_S1", "T03_S02_S2", "T03_S02_S3", "T03_S03_S1", "T03_S03_S2", "T03_S03_S3", "T03_S04_S1",
    "T03_S04_S2", "T03_S04_S3", "T03_S05_S1", "T03_S05_S2", "T03_S05_S3", "T03_S06_S1", "T03_S06_S2", "T03_S06_S3",
};
constexpr std::array<std::string_view, 22> kCardsNames = {
    "Wooden_Shield", "Viking_Helmet", "Health_Potion", "Metal_Armor", "Battle_Axe", "War_Axe", "Hammer", "Sword",
    "Justice_Shield", "Samurai_Helmet", "Mega_Sword", "Rapid_Bow", "Common", "Rare", "Epic", "Legendry",
    "Justice_Swords", "Mace", "Special_Shield", "Immune_System", "Deadly_Poison", "Castle",
};
// Follows the values of Category, because CategoryName uses them as the index.
constexpr std::array<std::string_view, kCategoryCount> kCategoryNames = {"Default", "StageName", "Soldiers",
                                                                        "Cards",   "Age",       "Info"};

}  // namespace

std::span<const std::string_view> KeyNames(Category category) {
  switch (category) {
    case Category::Default: return kDefaultNames;
    case Category::StageName:
    case Category::Age:
    case Category::Info: return kStageNames;
    case Category::Soldiers: return kSoldiersNames;
    case Category::Cards: return kCardsNames;
  }
  // Reached when a number outside the enumeration was cast to Category; with the empty span no
  // entry can be found.
  return {};
}

std::string_view CategoryName(Category category) {
  const auto i = static_cast<std::int32_t>(category);
  return i >= 0 && i < kCategoryCount ? kCategoryNames[static_cast<size_t>(i)] : std::string_view{};
}

// For example, 4005 gives category 4 and entry 5, which is T01_S06 in the shared stage names; 1012
// gives entry 12, just past the twelve stage names, so the result is empty.
std::string_view KeyName(std::int32_t key) {
  if (key < 0) return {};
  const std::int32_t category = key / 1000;
  const auto entry = static_cast<size_t>(key % 1000);
  if (category >= kCategoryCount) return {};
  const auto names = KeyNames(static_cast<Category>(category));
  return entry < names.size() ? names[entry] : std::string_view{};
}

}  // namespace Language

std::string_view MaterialName(MaterialLanguage m) {
  switch (m) {
    case MaterialLanguage::Normal: return "Normal";
    case MaterialLanguage::OutLineBlack_Shadow: return "OutLineBlack_Shadow";
    case MaterialLanguage::Normal_black: return "Normal_black";
  }
  return {};
}

}  // namespace SpecialData
