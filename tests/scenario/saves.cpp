// The player's saves across real quits and restarts of the game, with the clock offset written
// into the store (the player was away), with stores left as a killed process leaves them, with
// damaged and hostile stores, and with a store written by an earlier build.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "DeviceRows.h"
#include "GameFixture.h"
#include "SavedStore.h"
#include "engine/core/Log.h"
#include "engine/platform/CompressedText.h"
#include "game/base/tools/Clock.h"
#include "game/base/tools/StringCompressor.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/EnergySystem.h"
#include "game/merge/MergeManager.h"
#include "game/online/PlayerData.h"
#include "game/presentation/TutorialManager.h"
#include "game/shell/GameManager.h"

using namespace std::chrono_literals;
using Json = nlohmann::json;
using SpecialData::NameCurrency;
namespace fs = std::filesystem;

namespace {

// The wallet's calls take a currency as a plain int, so the enum values are cast once here. Coin
// and Merge_Currency are separate balances: the damaged-store cases below edit Coin, the flying
// reward is paid in Merge_Currency.
constexpr int kEnergy = static_cast<int>(NameCurrency::Energy);
constexpr int kCoin = static_cast<int>(NameCurrency::Coin);
constexpr int kMergeCoin = static_cast<int>(NameCurrency::Merge_Currency);  // shown in the header

CurrencyManager* cm() { return CurrencyManager::Instance(); }
// Looked up afresh at each call, since a restart in the middle of a test may replace the object.
// Call meter() again after a restart instead of keeping its pointer.
EnergySystem* meter() { return GameManager::energySystem.get(); }
int Units() { return meter()->nowHp(); }
// Gives exactly n units whatever the meter held before: the whole balance is spent first, then n
// is added. Both steps go through the wallet, not through a field of the meter.
void SetUnits(int n) {
  cm()->UseCurrency(kEnergy, cm()->CountCurrency(kEnergy), "", "");
  cm()->AddCurrency(kEnergy, n, "", "");
}

// The content's meter: capacity 30, one unit a minute.
constexpr int kCapacity = 30;
// At 60 s a unit, 600 s away is worth 10 units and a full day 1440, far above the capacity.
constexpr float kPeriod = 60;

// ---- energy across a relaunch ----

// The wall clock stands still while a test runs, so a slow start-up of the game (a loaded machine)
// is not counted as time away; the time away is only what the test writes into the store.
struct StillClock {
  // The guard must be declared before the GameRun in a test. It is then in force while the game
  // starts, and as locals are destroyed in reverse order, it outlives the game's quit.
  StillClock() { Korvel::Tool::Clock::Freeze(); }
  ~StillClock() { Korvel::Tool::Clock::ResetOffset(); }
};

// The countdown starts at 19.95 s with 3 units. After 130 s, two periods give 2 units and the
// other 10 s leave 9.95 s. After 25 s there is no whole period, but 25 exceeds 19.95, so one unit
// comes and the countdown starts again at 60; the 5.05 s beyond it are not taken off.
TEST(EnergyAcrossARelaunch, CountsExactlyTheTimeAwayFromTheQuit) {
  StillClock still;
  struct Case {
    std::chrono::seconds away;
    int units;
    float countdown;
  } cases[] = {
      {11s, 3, 19.95f - 11},        // no unit yet, the countdown runs on
      {130s, 5, 19.95f - 10},       // two whole periods, and ten seconds of the third
      {25s, 4, kPeriod},            // the countdown ran out while away: one unit, a fresh period
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.away.count()) + " s away");
    TempDir dir;
    GameRun run(dir.path());
    // The expected numbers hold only for this capacity, and 3 units must lie below it for the
    // countdown to matter.
    ASSERT_EQ(meter()->capecity, kCapacity);
    SetUnits(3);
    meter()->timeCash = 19.95f;
    run.Advance(0.05);
    // The short advance has already used a little of the countdown. What is left is read here so
    // that the check below can take the same amount off the expected value.
    const float left = meter()->timeCash;
    // The callback changes the store between the quit and the next start, so the game loads a
    // saved moment that lies c.away further back.
    run.Restart([&] { ShiftSavedTime(dir.path(), c.away); });
    EXPECT_EQ(Units(), c.units);
    EXPECT_NEAR(meter()->timeCash, c.countdown - (19.95f - left), 0.5f);
  }
}

TEST(EnergyAcrossARelaunch, AFocusLossSavesTheMeterSoAKillRightAfterLosesNoTime) {
  StillClock still;
  TempDir dir;
  auto run = std::make_unique<GameRun>(dir.path());
  SetUnits(3);
  meter()->timeCash = 40;
  run->Advance(1);
  // The last member, false, marks this Focus event as a loss of focus. It is only queued here; the
  // single frame after it lets the game handle it.
  run->scene().input.Queue({engine::InputEvent::Kind::Focus, {}, "", false});
  run->Advance(1.0 / 60);
  const float left = meter()->timeCash;
  // The game is killed now (no quit); the player comes back 15 s later.
  const auto copy = dir.path() / "killed";
  // Copied while the game still runs, so the copy holds what the focus loss saved and nothing from
  // an orderly quit. The reset below then quits into the original directory and leaves the copy
  // alone.
  CopyStoreAsKilled(dir.path(), copy);
  run.reset();
  ShiftSavedTime(copy, 15s);
  GameRun again(copy);
  EXPECT_EQ(Units(), 3);
  // About 39 s were left of the 40, so 15 s away finish no unit: the count stays at 3 and the
  // countdown resumes near 24 s.
  EXPECT_NEAR(meter()->timeCash, left - 15, 0.5f);
}

// Starting from 10 units, a stored moment 600 s old would be worth 10 more and one of 86400 s 1440
// more. Neither may be added on top of a refill, so the result must be 30 in all three cases.
TEST(EnergyAcrossARelaunch, ARefillEndsAtTheCapacityWhateverTheStoredTime) {
  StillClock still;
  for (auto stale : {0s, 600s, 86400s}) {
    SCOPED_TRACE(std::to_string(stale.count()) + " s old");
    TempDir dir;
    GameRun run(dir.path());
    SetUnits(10);
    meter()->Init();
    // The stored moment is older than the meter knows (a document from another device, say).
    GameServices::Get().player->Set(save_keys::EnergyTime,
                                    Korvel::Tool::ToJsonDate(Korvel::Tool::Clock::Now() - stale));
    // Gems for the refill that the panel is asked for below.
    cm()->AddCurrency(static_cast<int>(NameCurrency::Gem), 100, "", "");
    meter()->panel->Show();
    meter()->panel->Fillenergy();
    // Checked at once, again after the flight has landed and once more after a restart, so that
    // neither the landing nor the next load can add the units a second time.
    EXPECT_EQ(Units(), kCapacity);
    run.Advance(8);  // the units' flight lands
    EXPECT_EQ(Units(), kCapacity);
    EXPECT_TRUE(meter()->full);
    run.Restart();
    EXPECT_EQ(Units(), kCapacity);
  }
}

// ---- the tutorial ----

TEST(TutorialAcrossARelaunch, AStepSurvivesAQuitAndAKillAfterItsFrame) {
  // Two ways of ending are covered: step 1 must survive an orderly restart, and step 2 must
  // survive a kill one frame after it was reached.
  TempDir dir;
  auto run = std::make_unique<GameRun>(dir.path(), 1, /*freshPlayer=*/true);
  auto* t = TutorialManager::Get();
  ASSERT_EQ(t->state, 0);
  t->Next(0);
  ASSERT_EQ(t->state, 1);
  run->Restart();
  EXPECT_EQ(TutorialManager::Get()->state, 1);
  // The manager is fetched again because t was taken before the restart and may point to an object
  // that is gone.
  TutorialManager::Get()->Next(1);
  // This frame is what puts the step into the store. A copy taken before it could still hold step
  // 1.
  run->Advance(1.0 / 60);
  const auto copy = dir.path() / "killed";
  CopyStoreAsKilled(dir.path(), copy);
  run.reset();
  // The fresh-player flag is set here too, yet step 2 is expected: the flag must not wipe a store
  // that already exists.
  GameRun again(copy, 1, true);
  EXPECT_EQ(TutorialManager::Get()->state, 2);
}

// ---- what a kill at the end of a frame leaves ----

TEST(KilledAfterAFrame, APurchaseLandsWholeWithItsPriceAndAClaimWithItsWholeReward) {
  // Two copies of one purchase are compared, one taken inside its frame and one after it. The
  // price and the soldier must be both absent or both present, never one without the other.
  TempDir dir;
  auto run = std::make_unique<GameRun>(dir.path());
  auto* m = MergeManager::Instance.get();
  ASSERT_NE(m, nullptr);
  run->Advance(0.1);
  // The balance before the purchase, against which both copies are measured.
  const BigDouble money = m->price.nowValue();
  m->MakeItem();
  ASSERT_EQ(m->friend_.count, 1);
  // Killed before the frame ended: neither the price nor the soldier.
  CopyStoreAsKilled(dir.path(), dir.path() / "mid");
  run->Advance(1.0 / 60);
  CopyStoreAsKilled(dir.path(), dir.path() / "end");
  run.reset();
  {
    // Each relaunch has its own block because MergeManager::Instance is global: the first game
    // must be gone before the next one starts.
    GameRun mid(dir.path() / "mid");
    EXPECT_EQ(MergeManager::Instance->friend_.count, 0);
    EXPECT_EQ(MergeManager::Instance->price.nowValue(), money);
  }
  {
    GameRun end(dir.path() / "end");
    EXPECT_EQ(MergeManager::Instance->friend_.count, 1);
    // The price is read from the reloaded game, so this also needs price.count to be still what
    // the one soldier cost.
    EXPECT_EQ(MergeManager::Instance->price.nowValue(), money - MergeManager::Instance->price.count);
  }
}

TEST(KilledAfterAFrame, ARewardStillFlyingIsAlreadyCounted) {
  TempDir dir;
  auto run = std::make_unique<GameRun>(dir.path());
  run->Advance(0.1);
  const BigDouble before = cm()->CountCurrency(kMergeCoin);
  // This overload takes a place in the world and sends the reward flying as pieces. CountCurrency
  // includes the 61 at once, while ShownCount leaves them out until they land.
  cm()->AddCurrency(CurrencyManager::CurrencyNeeded{kMergeCoin, BigDouble(61)}, engine::Vec3{}, "Merge", "EndGame", 3);
  run->Advance(1);
  // Guards the premise: if the pieces had landed within that second, the test would no longer
  // cover a kill during the flight.
  ASSERT_EQ(cm()->ShownCount(kMergeCoin), before);  // still in the air
  CopyStoreAsKilled(dir.path(), dir.path() / "killed");
  run.reset();
  GameRun again(dir.path() / "killed");
  EXPECT_EQ(cm()->CountCurrency(kMergeCoin), before + BigDouble(61));
}

TEST(KilledAfterAFrame, ADamagedLogCostsOnlyWhatCameAfterTheLastCheckpoint) {
  TempDir dir;
  auto run = std::make_unique<GameRun>(dir.path());
  auto* m = MergeManager::Instance.get();
  // Enough money for all four purchases, in whatever currency the price asks for.
  cm()->AddCurrency(m->price.type, 10000, "", "");
  run->Advance(0.1);
  for (int i = 0; i < 3; ++i) {
    m->MakeItem();
    run->Advance(0.1);
  }
  ASSERT_EQ(m->friend_.count, 3);
  run->Advance(PlayerData::kCheckpointEvery + 0.5);  // the log is copied into the store
  // The fourth soldier is bought after the checkpoint, so only the log holds it. The first three
  // are already in the main file.
  m->MakeItem();
  run->Advance(0.1);
  const auto copy = dir.path() / "killed";
  CopyStoreAsKilled(dir.path(), copy);
  run.reset();
  const auto wal = copy / "prefs.sqlite3-wal";
  // Without a log in the copy there would be nothing to damage and the test would prove nothing.
  ASSERT_TRUE(fs::exists(wal));
  {  // damage every byte of the log after its header
    // Opened for both reading and writing so that the file keeps its length and its other bytes;
    // output mode alone would truncate it.
    std::fstream f(wal, std::ios::in | std::ios::out | std::ios::binary);
    const auto size = fs::file_size(wal);
    // SQLite's log header takes 32 bytes, and each frame after it is a 24-byte header plus a page
    // of at least 512 bytes. A step of 97 therefore hits each frame several times, and SQLite
    // stops replaying the log at the first frame whose checksum fails.
    for (std::uintmax_t at = 32; at < size; at += 97) {
      f.seekp(static_cast<std::streamoff>(at));
      f.put('\x5a');
    }
  }
  GameRun again(copy);
  // At least three, not exactly three: the checkpointed soldiers must survive, while the fourth is
  // allowed to be lost.
  EXPECT_GE(MergeManager::Instance->friend_.count, 3);
}

// ---- a store written by the build before this one ----

TEST(AnEarlierStore, LoadsUnchangedAndKeepsItsKeysTypesAndValues) {
  TempDir dir;
  const fs::path fixture = LASHKAR_SOURCE_DIR "/tests/fixtures/returning_player";
  fs::create_directories(dir.path() / "player");
  // The game runs on a copy because it writes to its store, and the fixture must stay as it is for
  // later runs.
  fs::copy_file(fixture / "prefs.sqlite3", dir.path() / "player" / "prefs.sqlite3");
  const auto before = ReadRows(fixture / "prefs.sqlite3");
  std::ifstream in(fixture / "loaded_state.json");
  const Json expected = Json::parse(in);
  {
    // Capturing starts before the game does, so lines logged while the store loads are counted as
    // well.
    engine::log::Capture cap;
    GameRun run(dir.path() / "player", 1, /*freshPlayer=*/true);
    EXPECT_EQ(cap.Count("unreadable"), 0u);
    EXPECT_EQ(cap.Count("saves:"), 0u);
    const Json now = run.game().Snapshot();
    for (const auto& [name, value] : expected["currencies"].items()) {
      // Energy refills with the time since the save, so its stored amount cannot be expected back.
      // The meter is checked against the capacity below.
      if (name == "Energy") continue;
      EXPECT_EQ(now["currencies"][name], value) << name;
    }
    EXPECT_EQ(now["mergeArena"]["army"], expected["mergeArena"]["army"]);
    EXPECT_EQ(now["tutorialStep"], expected["tutorialStep"]);
    // Saved days before this run: the meter has refilled.
    EXPECT_EQ(now["energy"]["value"], kCapacity);
  }
  // Read only after the block above has closed the game, so whatever the quit itself writes is
  // compared too.
  const auto after = ReadRows(dir.path() / "player" / "prefs.sqlite3");
  for (const auto& [key, row] : before) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(after.count(key));
    EXPECT_EQ(after.at(key).type, row.type);
    EXPECT_EQ(after.at(key).sqliteType, row.sqliteType);
    // These rows follow the clock, so their text may differ. Their types are still compared above.
    const bool meterMoved = key == "Time" || key == "TimeCash" || key.ends_with("_Energy");
    if (!meterMoved) {
      EXPECT_EQ(after.at(key).text, row.text);
    }
  }
  // Everything the game wrote is a declared key.
  for (const auto& [key, row] : after) {
    bool declared = false;
    // Keys are compared with Matches rather than for equality because some declared keys stand for
    // a family, such as a currency key completed with the currency's name.
    for (const auto& k : AllSaveKeys()) declared = declared || k.Matches(key);
    EXPECT_TRUE(declared) << key;
  }
}

// ---- damaged and odd stores: nothing is lost without a word ----

std::string CompressedData(const std::string& list) {
  return std::string(R"({"score":0,"gem":20,"saveData":")") +
         Korvel::Compress::String::StringCompressor::CompressString(list) + "\"}";
}

// One kind of damage and its expected outcome. The damage function has the store to itself, while
// check runs against the live game and can use Row, cm() and meter().
struct StoreCase {
  const char* name;
  std::function<void(const fs::path& dataDir)> damage;  // while no game runs
  std::string logged;                                    // a log line holds this
  std::function<void(const fs::path& dataDir)> check;    // with the game running again
};

// A first game creates a valid store and quits, the case damages it, and a second game loads it
// under log capture. The snapshot comes before the log check because some values may be read only
// when asked for, and their complaints would otherwise be missed.
void RunStoreCases(const std::vector<StoreCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    { GameRun first(dir.path(), 1, true); }
    c.damage(dir.path());
    engine::log::Capture cap;
    GameRun run(dir.path(), 1, true);
    (void)run.game().Snapshot();  // everything a player sees is read
    EXPECT_TRUE(cap.Contains(c.logged)) << "expected a line with: " << c.logged;
    c.check(dir.path());
  }
}

std::string Row(const std::string& key) { return RunningRows().GetString(key, "<none>"); }
fs::path Store(const fs::path& dir) { return dir / "prefs.sqlite3"; }
void Sql(const fs::path& dir, const std::string& sql) { ExecSql(Store(dir), sql); }
size_t MovedAside(const fs::path& dir) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    const auto name = e.path().filename().string();
    // The search from position 0 is a prefix test, and the resulting bool adds 0 or 1. The -wal
    // and -shm companions are left out so that one store moved aside counts once.
    n += name.rfind("prefs.sqlite3.corrupt-", 0) == 0 && !name.ends_with("-wal") && !name.ends_with("-shm");
  }
  return n;
}

TEST(DamagedStores, AValueOfTheWrongTypeNullOrMissingIsKeptAsideWithALogLine) {
  const BigDouble firstCoins = 300;
  RunStoreCases({
      {"the parameter list stored as a number", [](auto& d) { Sql(d, "UPDATE prefs SET type = 1, value = 5 WHERE key = 'Data'"); },
       "\"Data\"",
       [](auto&) {
         // The copy kept aside is text whatever the type of the row was: the integer 5 becomes
         // "5", the real 80.0 below becomes "80", and a NULL becomes the word "NULL".
         EXPECT_EQ(Row("Data.unreadable"), "5");
         EXPECT_EQ(TutorialManager::Get()->state, 0);
       }},
      {"the parameter list NULL", [](auto& d) { Sql(d, "UPDATE prefs SET value = NULL WHERE key = 'Data'"); }, "\"Data\"",
       [](auto&) { EXPECT_EQ(Row("Data.unreadable"), "NULL"); }},
      {"coins stored as a number",
       [](auto& d) { Sql(d, "UPDATE prefs SET type = 2, value = 80.0 WHERE key = 'currencyMantissa_Coin'"); },
       "\"currencyMantissa_Coin\"",
       [&](auto&) {
         EXPECT_EQ(Row("currencyMantissa_Coin.unreadable"), "80");
         // With its stored amount unreadable, the balance falls back to the 300 a new player
         // starts with, not to zero.
         EXPECT_EQ(cm()->CountCurrency(kCoin), firstCoins);
       }},
      {"coins NULL", [](auto& d) { Sql(d, "UPDATE prefs SET value = NULL WHERE key = 'currencyMantissa_Coin'"); },
       "\"currencyMantissa_Coin\"", [](auto&) { EXPECT_EQ(Row("currencyMantissa_Coin.unreadable"), "NULL"); }},
      {"the coins' exponent missing",
       [](auto& d) {
         // A mantissa says nothing about the size of the amount without its exponent. The 8 must
         // therefore be set aside and the starting amount used, rather than read as 8 coins.
         Sql(d, "UPDATE prefs SET value = '8' WHERE key = 'currencyMantissa_Coin'");
         Sql(d, "DELETE FROM prefs WHERE key = 'currencyExponen_Coin'");
       },
       "no readable exponent",
       [&](auto&) {
         EXPECT_EQ(Row("currencyMantissa_Coin.unreadable"), "8");
         EXPECT_EQ(cm()->CountCurrency(kCoin), firstCoins);
       }},
      {"the countdown stored as text",
       [](auto& d) {
         {  // a meter below its capacity reads its countdown
           // The inner block closes this store before Sql opens the same file.
           ClosedStore s(d);
           s.player().Set(save_keys::CurrencyMantissa, "Energy", std::string("1"));
           s.player().Set(save_keys::CurrencyExponent, "Energy", std::string("1"));
         }
         Sql(d, "UPDATE prefs SET type = 0, value = 'soon' WHERE key = 'TimeCash'");
       },
       "\"TimeCash\"",
       [](auto&) { EXPECT_EQ(Row("TimeCash.unreadable"), "soon"); }},
      {"a parameter that is not a number",
       [](auto& d) {
         ClosedStore s(d);
         // The document, the compression and the list are all valid here; only one value is bad.
         // The complaint and the copy must therefore name Tutorial and not the whole Data row.
         s.rows().SetString("Data", CompressedData(R"([{"key":"Tutorial","value":"7th"}])"));
       },
       "\"Tutorial\"",
       [](auto&) {
         EXPECT_EQ(Row("Tutorial.unreadable"), "7th");
         // Step 0 also shows that "7th" is not read as far as its first digit, which would give
         // step 7.
         EXPECT_EQ(TutorialManager::Get()->state, 0);
       }},
      {"an upgrade's shown level stored as text",
       [](auto& d) {
         ClosedStore s(d);
         s.rows().SetString("IndexShowedMerge_Melee", "two");
       },
       "\"IndexShowedMerge_Melee\"", [](auto&) { EXPECT_EQ(Row("IndexShowedMerge_Melee.unreadable"), "two"); }},
  });
}

TEST(DamagedStores, AnUnreadableArmyKeepsItsCopyPastTheNextSave) {
  RunStoreCases({
      {"not JSON", [](auto& d) { ClosedStore(d).rows().SetString("Merge_01", "[{\"name\":\"Heavy_1\""); },
       "\"Merge_01\"",
       [](auto& d) {
         EXPECT_EQ(Row("Merge_01.unreadable"), "[{\"name\":\"Heavy_1\"");
         auto* m = MergeManager::Instance.get();
         EXPECT_EQ(m->friend_.count, 0);
         cm()->AddCurrency(m->price.type, 1000, "", "");
         m->MakeItem();  // saves the new army
         EXPECT_EQ(m->friend_.count, 1);
         // Read back with no frame in between, so Row must also see changes that the running game
         // has made but not yet put on disk.
         EXPECT_EQ(Json::parse(Row("Merge_01")).size(), 1u);
         // The second look is the point of the case: saving the new army replaces Merge_01 but
         // must leave the unreadable copy untouched.
         EXPECT_EQ(Row("Merge_01.unreadable"), "[{\"name\":\"Heavy_1\"");
         (void)d;
       }},
      {"JSON but not a list", [](auto& d) { ClosedStore(d).rows().SetString("Merge_01", R"({"army":[]})"); },
       "is not a list", [](auto&) { EXPECT_EQ(Row("Merge_01.unreadable"), R"({"army":[]})"); }},
  });
}

TEST(DamagedStores, AnEmptyStoreOrOneThatLostItsTableIsMovedAsideLikeADamagedOne) {
  RunStoreCases({
      {"empty file", [](auto& d) { std::ofstream(Store(d), std::ios::trunc); }, "no preferences table",
       [](auto& d) { EXPECT_EQ(MovedAside(d), 1u); }},
      {"table dropped", [](auto& d) { Sql(d, "CREATE TABLE other (x); DROP TABLE prefs;"); }, "no preferences table",
       [](auto& d) {
         EXPECT_EQ(MovedAside(d), 1u);
         EXPECT_EQ(cm()->CountCurrency(kCoin), BigDouble(300));
       }},
  });
}

// ---- hostile stores: bounded, and the game starts ----

TEST(HostileStores, EveryBoundHolds) {
  // Stores a unit count through BigDouble's own texts, so the amount is valid and only the value
  // under test is bad. Its ClosedStore closes on return, which lets the caller open the store
  // again.
  auto energyAt = [](const fs::path& d, int units) {
    ClosedStore s(d);
    const BigDouble amount(units);
    s.player().Set(save_keys::CurrencyMantissa, "Energy", amount.MantissaText());
    s.player().Set(save_keys::CurrencyExponent, "Energy", amount.ExponentText());
  };
  RunStoreCases({
      {"an army of 10,000 soldiers",
       [](auto& d) {
         Json army = Json::array();
         for (int i = 0; i < 10000; ++i) army.push_back({{"name", "Melee_1"}, {"x", -2.0}, {"y", 0.0}});
         ClosedStore(d).rows().SetString("Merge_01", army.dump());
       },
       "more than the largest capacity",
       [](auto&) {
         auto* m = MergeManager::Instance.get();
         // The army is cut to the largest capacity, but the copy set aside keeps all 10,000
         // entries, so nothing is lost.
         EXPECT_EQ(m->friend_.count, m->MaxCapacity());
         EXPECT_EQ(Json::parse(Row("Merge_01.unreadable")).size(), 10000u);
       }},
      {"a parameter list that claims 2^30 bytes",
       [](auto& d) {
         const std::string zeros(1 << 20, '\0');
         auto text = Korvel::Compress::String::StringCompressor::CompressString(zeros);
         // Rewrite the stated length to 2^30 (the block is Base64 of length + gzip).
         auto block = *engine::platform::Base64Decode(text);
         // The length is stored with its lowest byte first, so 0, 0, 0, 0x40 reads as 0x40000000,
         // which is 1,073,741,824. The gzip data behind it still holds only 1 MiB of zeros.
         block[0] = 0, block[1] = 0, block[2] = 0, block[3] = 0x40;
         ClosedStore(d).rows().SetString("Data", std::string(R"({"score":0,"gem":1,"saveData":")") +
                                                     engine::platform::Base64Encode(block) + "\"}");
       },
       "does not decode", [](auto&) { EXPECT_NE(Row("Data.unreadable"), "<none>"); }},
      {"negative coins",
       [](auto& d) {
         ClosedStore s(d);
         s.player().Set(save_keys::CurrencyMantissa, "Coin", std::string("-5"));
         s.player().Set(save_keys::CurrencyExponent, "Coin", std::string("0"));
       },
       "is negative", [](auto&) { EXPECT_EQ(cm()->CountCurrency(kCoin), BigDouble::Zero); }},
      {"infinite coins",
       [](auto& d) {
         ClosedStore s(d);
         s.player().Set(save_keys::CurrencyMantissa, "Coin", std::string("1"));
         s.player().Set(save_keys::CurrencyExponent, "Coin", std::string("9223372036854775807"));
       },
       "is infinite", [](auto&) { EXPECT_EQ(cm()->CountCurrency(kCoin), BigDouble(300)); }},
      {"absurdly many coins",
       [](auto& d) {
         // Unlike the case before, this amount is finite; it is refused for its size alone.
         ClosedStore s(d);
         s.player().Set(save_keys::CurrencyMantissa, "Coin", std::string("5"));
         s.player().Set(save_keys::CurrencyExponent, "Coin", std::string("500"));
       },
       "digits", [](auto&) { EXPECT_EQ(cm()->CountCurrency(kCoin), BigDouble(300)); }},
      {"a countdown of 1e30 s",
       [&](auto& d) {
         // Ten units keep the meter below its capacity, since a full one would not read the
         // countdown.
         energyAt(d, 10);
         ClosedStore(d).player().Set(save_keys::EnergyCountdown, 1e30f);
       },
       "saved countdown",
       [](auto&) {
         // The countdown may not exceed one period, or the next unit would practically never come.
         // The count stays at 10, so the bad value neither grants nor takes units.
         EXPECT_LE(meter()->timeCash, kPeriod);
         EXPECT_EQ(Units(), 10);
       }},
      {"a saved time in the year 9999",
       [&](auto& d) {
         energyAt(d, 10);
         // The inner quotes belong to the value: the time is stored as a JSON string, the form
         // ToJsonDate produces in the next case.
         ClosedStore(d).player().Set(save_keys::EnergyTime, std::string("\"9999-01-01T00:00:00.0000000+00:00\""));
       },
       "is not a date",
       [](auto&) {
         EXPECT_EQ(Units(), 10);
         EXPECT_LE(meter()->timeCash, kPeriod);
       }},
      {"a saved time days ahead of the clock",
       [&](auto& d) {
         energyAt(d, 10);
         // Forty days ahead in a valid format, so it passes as a date and only the comparison with
         // the clock can reject it.
         ClosedStore(d).player().Set(save_keys::EnergyTime,
                                     Korvel::Tool::ToJsonDate(Korvel::Tool::Clock::Now() + std::chrono::hours(24 * 40)));
       },
       "ahead of the clock",
       [](auto&) {
         EXPECT_EQ(Units(), 10);
         EXPECT_LE(meter()->timeCash, kPeriod);
       }},
      {"a negative upgrade level",
       [](auto& d) {
         ClosedStore s(d);
         s.player().Set(save_keys::UpgradeShown, "Merge_Melee", -3);
       },
       "is negative",
       [](auto&) {
         for (auto& t : MergeManager::Instance->tracks)
           if (t->name == "Merge_Melee") {
             (void)t->nowLevel();
             // Read after the nowLevel() call, whose result is dropped. The stored -3 must come
             // out as 0.
             EXPECT_EQ(t->indexShowed, 0);
           }
       }},
  });
}

}  // namespace
