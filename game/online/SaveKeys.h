#pragma once
// Every value the game saves, declared once: the stored name, the type, the stores that hold a
// copy, the default and the system that owns it. Read and write them through PlayerData.
//
// The stored names and formats are fixed: players' stores on their devices and other players'
// documents on the server are written in them. "{}" in a name stands for the part the owner
// appends: a record name, a unit name or the era-and-stage text. A new saved value starts with a
// line here (and in AllSaveKeys()).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Where the copies of a value live.
enum SaveStore : unsigned {
  kDevice = 1u << 0,    // a row of the device preferences store
  kParams = 1u << 1,    // an entry of the parameter list (the compressed "Data" row of the device)
  kEntry = 1u << 2,     // an entry of the key's document, "Main" unless it names another (mirrored to the server)
  kDocument = 1u << 3,  // a document of its own, named like the key (mirrored to the game server)
};

enum class SaveType { Int, Float, Text, Json };

// The type a key's values have in the game, and how its default is written in the table.
template <class T> struct SaveTraits;
template <> struct SaveTraits<std::int32_t> { using Default = std::int32_t; static constexpr SaveType type = SaveType::Int; };
template <> struct SaveTraits<float> { using Default = float; static constexpr SaveType type = SaveType::Float; };
template <> struct SaveTraits<std::string> { using Default = std::string_view; static constexpr SaveType type = SaveType::Text; };
// A record or a list, kept as JSON text on the device. Its default is JSON text.
template <> struct SaveTraits<nlohmann::ordered_json> { using Default = std::string_view; static constexpr SaveType type = SaveType::Json; };

template <class T>
struct SaveKey {
  std::string_view name;  // the stored name; "{}" is replaced by the owner's part
  unsigned stores;        // SaveStore bits
  typename SaveTraits<T>::Default fallback;
  std::string_view owner;
  std::string_view document = "Main";  // the document holding the entry (kEntry)

  static constexpr SaveType type = SaveTraits<T>::type;
  // The stored name for one part ("currencyMantissa_{}" + "Coin" -> "currencyMantissa_Coin").
  std::string For(std::string_view part = {}) const {
    std::string out;
    std::string_view rest = name;
    for (auto at = rest.find("{}"); at != std::string_view::npos; at = rest.find("{}")) {
      out += rest.substr(0, at);
      out += part;
      part = {};  // a second "{}" is left empty (a numbered copy's place)
      rest = rest.substr(at + 2);
    }
    out += rest;
    return out;
  }
};

using IntKey = SaveKey<std::int32_t>;
using FloatKey = SaveKey<float>;
using TextKey = SaveKey<std::string>;
using JsonKey = SaveKey<nlohmann::ordered_json>;

namespace save_keys {

// ---- economy: currencies (CurrencyManager). The amount is two texts: the mantissa (the shortest
// text that reads back to the same double) and the decimal exponent. Written together; read from
// the document when it holds the mantissa. Empty mantissa: the currency's first count.
inline constexpr TextKey CurrencyMantissa{"currencyMantissa_{}", kDevice | kEntry, "", "CurrencyManager"};
inline constexpr TextKey CurrencyExponent{"currencyExponen_{}", kDevice | kEntry, "", "CurrencyManager"};

// ---- economy: energy (EnergySystem). The moment of the save (a quoted ISO 8601 local date) and
// the countdown to the next unit at that moment; read from the document when it holds "Time".
// Saved whenever the meter changes, at quit and on focus loss.
inline constexpr TextKey EnergyTime{"Time", kDevice | kEntry, "", "EnergySystem"};
inline constexpr FloatKey EnergyCountdown{"TimeCash", kDevice | kEntry, 0.f, "EnergySystem (default: one period)"};

// ---- progress: upgrade tracks (UpgradeData). The level is keyed by the record name, and by the
// era-and-stage text for era-bound tracks ("Index" + name + "_" + era). The document keeps both
// numbers of a track in one record under the level's name.
inline constexpr IntKey UpgradeLevel{"Index{}", kParams, 0, "UpgradeData"};
inline constexpr IntKey UpgradeShown{"IndexShowed{}", kDevice, 0, "UpgradeData"};
inline constexpr JsonKey UpgradeRecord{"Index{}", kEntry, R"({"index":0,"indexShow":0})", "UpgradeData"};
inline constexpr IntKey UpgradeUnlocked{"lock{}", kParams, 0, "UpgradeData (the tile panel's flag)"};

// ---- progress: the lane campaign (TimeLineManager, TimeLine, StageData). Written the moment they
// change, to the parameter list and the "Main" document. "{}" of a stage is the era index, of a
// wave or an end flag the era-and-stage text ("0__2"), of an unlock the soldier's unit name
// followed by the era-and-stage text.
inline constexpr FloatKey LaneEra{"TimeLine_Value", kParams | kEntry, 0.f, "TimeLineManager (the era index)"};
inline constexpr FloatKey LaneStage{"Stage_{}_Value", kParams | kEntry, 0.f, "TimeLine (the stage index of an era)"};
inline constexpr FloatKey LaneWave{"Wave_{}_Value", kParams | kEntry, 0.f, "TimeLine (the highest wave reached)"};
inline constexpr IntKey LaneEndWave{"EndWave_{}", kParams | kEntry, 0, "TimeLine (1: the last wave was won)"};
inline constexpr IntKey LaneUnlock{"UnlockSol_{}", kParams | kEntry, 0, "StageData.Soldier (1: unlocked)"};

// ---- merge arena (MergeManager, ItemMerge, UnlockMerge, LevelEnemyEditor, GaAbTest). The army
// is the list of the player's soldiers ({"name","x","y"}); other players read "Merge_01" and
// "Profile" as opponents.
inline constexpr JsonKey Army{"Merge_01", kDevice | kDocument, "[]", "MergeManager"};
inline constexpr JsonKey Profile{"Profile", kDocument, "{}", "MergeManager.Profile"};
inline constexpr IntKey CategoryLevel{"Lock{}", kDevice, 0, "MergeManager.Category (the level a purchase yields)"};
inline constexpr IntKey MergeTried{"Merge", kDevice, 0, "ItemMerge (a merge was attempted)"};
inline constexpr IntKey SoldierSeen{"Showe_{}", kParams, 0, "ItemMerge (the new-soldier banner was shown)"};
inline constexpr IntKey ArenaShown{"Show{}", kDevice, 0, "UnlockMerge"};
inline constexpr IntKey ArenaLockRule{"MergeOpen", kDevice, 0, "UnlockMerge (remote value, kept once set)"};
inline constexpr IntKey PriceVariant{"MergeIndexPrice", kDevice, 0, "GaAbTest (remote value, kept once set)"};
inline constexpr IntKey OpponentsMade{"Level_Stater", kDevice, 0, "LevelEnemyEditor"};

// ---- cards (CardController, CardData). Card N keeps its copies held under N_Value and its level
// under N_Level, both in the card document "CardController" and in the parameter list. The list's
// N_Value is the same name a SaveNumber uses ("{}_Value", below): the copies are written there
// through SavedNumber, so the key here holds only the document's copy. Read from the document when
// the document was found among the saved objects, else from the list; nothing is copied across on
// reading (a document that failed to arrive must not be overwritten by the device's values).
inline constexpr IntKey CardCopies{"{}_Value", kEntry, 0, "CardController (copies held)", "CardController"};
inline constexpr IntKey CardLevel{"{}_Level", kParams | kEntry, 0, "CardController (0: not owned)", "CardController"};

// ---- economy: the reward wheel (Spiner), the daily missions (DailyMission), the achievements.
// The wheel's state and the moment of its next free spin, one record written with the spin.
inline constexpr JsonKey WheelState{"Spiner_{}", kDevice, R"({"state":0})", "Spiner"};
// The day's chain ({"day":"YYYY-MM-DD","items":[...],"claimed":[...]}): the chain and the local date
// it was made on in one record.
inline constexpr JsonKey DailyChain{"DailyMissions", kDevice, "{}", "DailyMission"};
// One achievement: {"now","level","finish","readyReward"}.
inline constexpr JsonKey AchievementRecord{"Achivment_{}", kDevice, "{}", "Achievement"};

// ---- online: the rating prompt (Rate).
inline constexpr IntKey RateWins{"nowRate", kDevice, 0, "Rate (wins since the last prompt)"};
inline constexpr IntKey Rated{"Rate", kDevice, 0, "Rate (the store page opened: never ask again)"};
inline constexpr IntKey RateShowedOnce{"ShowRate", kDevice, 0, "Rate (the one-time prompt was shown)"};

// ---- battle, menus, tools.
inline constexpr IntKey Gas{"gas", kDevice, 4, "Vehicle"};
inline constexpr IntKey Sound{"Sound", kDevice, 1, "SettingPage"};
// The settings page's own switches beside the sound (1 on, 0 off).
inline constexpr IntKey Music{"Music", kDevice, 1, "SettingPage"};
inline constexpr IntKey Effects{"Effects", kDevice, 1, "SettingPage"};
inline constexpr IntKey VibrationOn{"Vibration", kDevice, 1, "SettingPage"};
inline constexpr TextKey TimerStart{"OldTime{}", kDevice, "", "Timer (the start of the current period)"};

// ---- ads (AdsUnit, AdController) and the game center. An offer that restarts each day keeps its
// uses and the whole local date (yyyymmdd) they were counted on; an earlier build stored the day of
// the month alone (1..31), which never reads as a date, so that count restarts.
inline constexpr IntKey AdUses{"CountAd{}", kParams, 0, "AdsUnit (uses on the stored day)"};
inline constexpr IntKey AdDay{"Day{}", kParams, -1, "AdsUnit (local date of the last use, yyyymmdd)"};
inline constexpr TextKey PromoClick{"AddClick", kDevice, "", "AdController (package of the last app opened)"};
inline constexpr TextKey PromoClickName{"AddClick_Name", kDevice, "", "AdController (its name)"};
// An earlier build kept the game-center token here in the clear: read once, moved into the secret
// store and deleted.
inline constexpr TextKey GameCenterTokenOld{"ldknawoin_159", kDevice, "", "GameCenter (moved to the secret store)"};

// ---- presentation.
inline constexpr IntKey TutorialStep{"Tutorial", kParams, 0, "TutorialManager"};
inline constexpr FloatKey SavedNumber{"{}_Value", kParams, 0.f, "SaveNumber (the language: \"Language_Value\")"};

// ---- online: accounts, names, the cloud copies of the documents.
// The name the player chose (the name prompt), and the name the game server last accepted for the
// account: while the two differ the rename is tried again at each sign-in.
inline constexpr TextKey UserName{"USerName", kDevice, "", "LeaderBord"};
inline constexpr TextKey UserNameOnServer{"USerNameServer", kDevice, "", "NakamaController (the name the server accepted)"};
// The device's copy of each cloud document: {"revision": the server revision it descends from,
// "pending": waits for upload, "value": the whole document}. Written with the frame that changed
// the document, so what a kill or a failed upload leaves is uploaded at the next start.
inline constexpr JsonKey CloudCopy{"Cloud_{}", kDevice, "null", "PlayerData (the device's copy of a cloud document)"};
// This install's mark on what it uploads: a server copy carrying it is our own upload.
inline constexpr TextKey CloudWriter{"CloudWriter", kDevice, "", "PlayerData (made at the first sign-in)"};

// ---- the store itself (PlayerData, Data).
// The parameter list: {"score":0,"gem":<gems>,"saveData":<compressed list>} (members in this order).
inline constexpr TextKey ParamList{"Data", kDevice, R"({"score":0,"gem":1000,"saveData":""})", "Data"};
// A stored value that could not be read, kept beside the store under its own name and
// ".unreadable" (then ".unreadable.1", ".unreadable.2", ... when that is taken).
inline constexpr TextKey Unreadable{"{}.unreadable{}", kDevice, "", "PlayerData"};

}  // namespace save_keys

// One line of the table, whatever its type (for listings and checks).
struct SaveKeyInfo {
  std::string_view name;
  SaveType type;
  unsigned stores;
  std::string_view owner;
  std::string_view document;  // the document of an entry (kEntry)
  // Whether a stored name is one of this key's names.
  bool Matches(std::string_view stored) const;
};

template <class T>
constexpr SaveKeyInfo InfoOf(const SaveKey<T>& k) {
  return {k.name, SaveKey<T>::type, k.stores, k.owner, k.document};
}

// Every key above.
const std::vector<SaveKeyInfo>& AllSaveKeys();
