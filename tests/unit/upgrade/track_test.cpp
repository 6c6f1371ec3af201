/*
 * Pins how an UpgradeData track reads, raises and stores the player's level. The level comes from
 * the record in GameManager::storage or, without one, from the device copies behind data() and
 * prefs(), and then stays in memory until OnEnable. A successful LevelUp spends the price and
 * writes the new level back to these stores. Tests therefore fill the stores before a track's
 * first read, and use a new track or OnEnable to see stored state again. SetIndexTest adds
 * soldiers to cover the shown index and the multipliers.
 */
#include <gtest/gtest.h>

#include "UpgradeFixture.h"
#include "engine/core/Log.h"
#include "game/progress/MergeSoldierData.h"

namespace {

using TrackTest = UpgradeGameTest;

// Each pair starts with a string, so the braces build a JSON object. Ordered objects compare
// member by member in sequence, so index has to come first here as in the saved record.
nlohmann::ordered_json Record(int index, int indexShow) { return {{"index", index}, {"indexShow", indexShow}}; }

TEST_F(TrackTest, KeysCarryTheRecordNameAndEraBoundOnesTheEraAndStage) {
  auto plain = MakeTrack("Cap", {1, 2}, false);
  auto bound = MakeTrack("Food", {1, 2}, true);
  EXPECT_EQ(plain.KeyIndex(), "IndexCap");
  // A new era or stage gives a different key, so the track finds no old level there. The
  // shown-index key below carries no such suffix, even for an era-bound track.
  EXPECT_EQ(bound.KeyIndex(), "IndexFood_" + CurrentEraStageText());
  EXPECT_EQ(CurrentEraStageText(), "0__0");
  EXPECT_EQ(bound.KeyShowed(), "IndexShowedFood");
}

TEST_F(TrackTest, LevelUpSpendsThePriceRaisesSavesBothStoresAndReports) {
  auto t = MakeTrack("Cap", {100, 250, 400});
  SetWallet(300);
  ASSERT_TRUE(t.LevelUp());
  EXPECT_EQ(t.index, 1);
  EXPECT_EQ(Wallet(), BigDouble(200));
  // One level-up leaves three traces: the record with both indexes, the level in data() and the
  // shown index in prefs().
  EXPECT_EQ(GameManager::storage->Get<nlohmann::ordered_json>("IndexCap", nullptr), Record(1, 1));
  EXPECT_EQ(data().GetInt("IndexCap", -1), 1);
  EXPECT_EQ(prefs().GetInt("IndexShowedCap", -1), 1);
  EXPECT_EQ(analytics.DesignEventIds().back(), "Upgrade:Cap");
  // The spend is reported with the level-up labels.
  bool sink = false;
  // Searches all events, since the spend need not be the last one reported.
  for (const auto& e : analytics.events())
    if (e.kind == IAnalytics::Kind::Resource && e.flow == IAnalytics::FlowType::Sink)
      sink = sink || (e.itemType == "LevelUp" && e.itemId == "Cap" && e.amount == 100);
  EXPECT_TRUE(sink);
  // The next level now costs its own price.
  EXPECT_EQ(t.nowLevel().price.count, BigDouble(250));
  ASSERT_FALSE(t.LevelUp());  // 200 < 250
}

TEST_F(TrackTest, UnaffordableLevelUpChangesNothing) {
  auto t = MakeTrack("Cap", {100, 250});
  SetWallet(99);
  // Cleared after the wallet is filled, so that events from the setup do not count.
  analytics.Clear();
  EXPECT_FALSE(t.LevelUp());
  EXPECT_EQ(t.index, 0);
  EXPECT_EQ(Wallet(), BigDouble(99));
  EXPECT_FALSE(GameManager::storage->Has("IndexCap"));
  // The default of -1 tells a missing key from a stored level 0.
  EXPECT_EQ(data().GetInt("IndexCap", -1), -1);
  EXPECT_TRUE(analytics.events().empty());
}

TEST_F(TrackTest, AtTheMaximumNothingChangesAndNextLevelIsTheLastOne) {
  auto t = MakeTrack("Cap", {1, 1, 1, 1, 1});
  GameManager::storage->Set("IndexCap", Record(4, 4));
  SetWallet(1000);
  analytics.Clear();
  EXPECT_TRUE(t.max());
  // Compared by address, because several levels have the same price and equal contents would prove
  // little.
  EXPECT_EQ(&t.nextLevel(), &t.levels[4]);
  EXPECT_EQ(&t.nowLevel(), &t.levels[4]);
  EXPECT_FALSE(t.LevelUp());
  EXPECT_EQ(t.index, 4);
  EXPECT_EQ(Wallet(), BigDouble(1000));
  EXPECT_TRUE(analytics.events().empty());
}

TEST_F(TrackTest, MaxAndNextLevelFollowTheIndex) {
  auto t = MakeTrack("Cap", {1, 1, 1});
  // An index past the end, such as 7 in a track of three levels, counts as the maximum, and
  // nextLevel stays on the last position, 2.
  struct Case {
    int index;
    bool max;
    size_t next;
  } cases[] = {{0, false, 1}, {1, false, 2}, {2, true, 2}, {7, true, 2}};
  for (const auto& c : cases) {
    t.index = c.index;
    // Marks the track as already read; otherwise max() could load the stored level over the index
    // set above.
    t.init = true;
    EXPECT_EQ(t.max(), c.max) << c.index;
    EXPECT_EQ(&t.nextLevel(), &t.levels[c.next]) << c.index;
  }
}

TEST_F(TrackTest, ReadingPrefersTheDocumentOverTheDevice) {
  // Each store holds different numbers, so the result shows which one was read.
  data().SetInt("IndexCap", 1);
  prefs().SetInt("IndexShowedCap", 1);
  GameManager::storage->Set("IndexCap", Record(3, 4));
  auto t = MakeTrack("Cap", {1, 1, 1, 1, 1, 1});
  EXPECT_EQ(&t.nowLevel(), &t.levels[3]);
  // The shown index may be ahead of the level, here 4 against 3.
  EXPECT_EQ(t.indexShowed, 4);
}

TEST_F(TrackTest, WithoutADocumentRecordTheDeviceCopiesAreReadThenLevelZero) {
  data().SetInt("IndexCap", 2);
  prefs().SetInt("IndexShowedCap", 3);
  auto t = MakeTrack("Cap", {1, 1, 1, 1});
  t.Init();
  EXPECT_EQ(t.index, 2);
  EXPECT_EQ(t.indexShowed, 3);
  auto fresh = MakeTrack("Other", {1, 1});
  fresh.Init();
  EXPECT_EQ(fresh.index, 0);
  EXPECT_EQ(fresh.indexShowed, 0);
  EXPECT_TRUE(fresh.init);
}

TEST_F(TrackTest, AnUnreadableDocumentRecordStartsAtLevelZeroWithAnError) {
  GameManager::storage->Set("IndexCap", std::string("garbage"));
  data().SetInt("IndexCap", 2);
  engine::log::Capture log;
  auto t = MakeTrack("Cap", {1, 1, 1});
  t.Init();
  // The device copy holds 2 but is not used: an unreadable record, unlike a missing one, does not
  // fall back to it.
  EXPECT_EQ(t.index, 0);
  EXPECT_TRUE(log.Contains("IndexCap"));
}

TEST_F(TrackTest, EnablingTheRecordAgainReReadsTheStoredLevel) {
  auto t = MakeTrack("Cap", {1, 1, 1, 1});
  EXPECT_EQ(&t.nowLevel(), &t.levels[0]);
  GameManager::storage->Set("IndexCap", Record(2, 2));
  EXPECT_EQ(&t.nowLevel(), &t.levels[0]);  // kept in memory
  t.OnEnable();
  EXPECT_EQ(&t.nowLevel(), &t.levels[2]);
}

TEST_F(TrackTest, TheLevelSurvivesARestart) {
  {
    auto t = MakeTrack("Cap", {10, 10, 10});
    SetWallet(100);
    ASSERT_TRUE(t.LevelUp());
    ASSERT_TRUE(t.LevelUp());
    // Writes the player data to the device, which is what the restarted run reads from.
    GameManager::SaveData();
  }
  run->Restart();
  // Installed again so that the new run reports to this fixture's recorder.
  Analytics::SetInstance(&analytics);
  // The new run's document cache is empty, so this reads the device copy.
  auto t = MakeTrack("Cap", {10, 10, 10});
  EXPECT_EQ(&t.nowLevel(), &t.levels[2]);
  EXPECT_EQ(t.indexShowed, 2);
}

TEST_F(TrackTest, SaveRaisesTheShownIndexToTheLevel) {
  auto t = MakeTrack("Cap", {1, 1, 1, 1, 1, 1});
  // Reads the stores first, so that a later first read cannot replace the two values set by hand.
  t.Init();
  t.index = 3;
  t.indexShowed = 1;
  t.Save();
  EXPECT_EQ(t.indexShowed, 3);
  EXPECT_EQ(GameManager::storage->Get<nlohmann::ordered_json>("IndexCap", nullptr), Record(3, 3));
}

struct SetIndexTest : UpgradeGameTest {
  // Six soldiers against eight levels, so the last two levels have none. The track keeps pointers
  // to these elements, so the vector must not grow after the constructor.
  std::vector<MergeSoldierData> soldiers = std::vector<MergeSoldierData>(6);
  UpgradeData t = MakeTrack("Melee", {1, 1, 1, 1, 1, 1, 1, 1});
  SetIndexTest() {
    for (size_t i = 0; i < soldiers.size(); ++i) {
      soldiers[i].name = "Melee_" + std::to_string(i + 1);
      t.mergeSoldiers.push_back(&soldiers[i]);
    }
  }
};

TEST_F(SetIndexTest, PointsTheShownIndexAtTheSoldierButNeverBelowTheLevel) {
  struct Case {
    int storedIndex;
    const char* unit;
    int shown;
  } cases[] = {
      {0, "Melee_4", 3},  // level 3 of the soldiers (position 3)
      {5, "Melee_4", 5},  // never below index
      {1, "Melee_6", 5},
  };
  for (const auto& c : cases) {
    GameManager::storage->Set("IndexMelee", Record(c.storedIndex, 0));
    // The same track serves every row, so it has to drop the level in memory and read the record
    // just stored.
    t.OnEnable();
    t.SetIndex(c.unit);
    // The shown index is the larger of the soldier's position and the level: Melee_4 is at
    // position 3, which gives 3 at level 0 but 5 at level 5.
    EXPECT_EQ(t.indexShowed, c.shown) << c.unit << " at " << c.storedIndex;
    EXPECT_EQ(prefs().GetInt("IndexShowedMelee", -1), c.shown);
    EXPECT_EQ(GameManager::storage->Get<nlohmann::ordered_json>("IndexMelee", nullptr), Record(c.storedIndex, c.shown));
  }
}

TEST_F(SetIndexTest, AnUnknownUnitChangesNothing) {
  GameManager::storage->Set("IndexMelee", Record(2, 2));
  t.SetIndex("Archer_1");
  // Makes sure the record has been read even if SetIndex returned early, so the check below sees
  // the stored 2.
  t.Init();
  EXPECT_EQ(t.indexShowed, 2);
  EXPECT_FALSE(prefs().HasKey("IndexShowedMelee"));
}

TEST_F(SetIndexTest, SetIndexOnAnUnreadTrackKeepsTheStoredLevel) {
  GameManager::storage->Set("IndexMelee", Record(4, 4));
  // Melee_2 is at position 1. If the record were not read first, the save would replace the stored
  // level 4 with 0.
  t.SetIndex("Melee_2");
  EXPECT_EQ(t.index, 4);
  EXPECT_EQ(GameManager::storage->Get<nlohmann::ordered_json>("IndexMelee", nullptr), Record(4, 4));
}

TEST_F(SetIndexTest, TheMultipliersScaleDamageAndHitPointsIntoTheSoldiers) {
  UpgradeData track = MakeTrack("Melee", {1, 1, 1});
  MergeSoldierData a, b;
  track.mergeSoldiers = {&a, &b};  // the third level has no soldier
  // The first column is damage and the second hit points: 10 * 2 = 20 and 100 * 0.5 = 50.
  for (auto& level : track.levels) level.values = {{"", "", 10}, {"", "", 100}};
  track.zaribDamage = 2;
  track.zaribHp = 0.5f;
  // The callback supplies the sprite for a level that has a soldier; the third level keeps its own
  // icon.
  track.ApplyZarib([](const MergeSoldierData&) { return std::string("soldier_icon"); });
  EXPECT_EQ(a.damage, BigDouble(20));
  EXPECT_EQ(a.hp, BigDouble(50));
  EXPECT_EQ(b.damage, BigDouble(20));
  EXPECT_EQ(track.levels[1].sprite, "soldier_icon");
  EXPECT_EQ(track.levels[2].values[0].value, BigDouble(10));  // untouched
  EXPECT_EQ(track.levels[2].sprite, "icon_2");
}

TEST_F(TrackTest, TheUnlockFlagIsStoredAndReadBack) {
  auto t = MakeTrack("Cap", {1, 1});
  EXPECT_FALSE(t.allowUpgrade());
  EXPECT_FALSE(t.set);
  t.allowUpgrade(true);
  EXPECT_EQ(data().GetInt("lockCap", -1), 1);
  auto other = MakeTrack("Cap", {1, 1});  // a second record of the same track reads the store
  EXPECT_TRUE(other.allowUpgrade());
  EXPECT_TRUE(other.set);
  other.allowUpgrade(false);
  EXPECT_EQ(data().GetInt("lockCap", -1), 0);
  // This record was unlocked earlier, yet it reports the lock made through the other one, so the
  // answer comes from the store and not from memory.
  EXPECT_FALSE(t.allowUpgrade());
}

TEST_F(TrackTest, OnLockLogsAndUnlocks) {
  auto t = MakeTrack("Cap", {1, 1});
  engine::log::Capture log;
  // Despite its name, OnLock opens the track.
  t.OnLock();
  EXPECT_TRUE(log.Contains("----------< Unlock  Cap"));
  EXPECT_TRUE(t.allowUpgrade());
}

TEST_F(TrackTest, ValueNamesGetTheirDisplayFormWhenTheRecordIsLoaded) {
  auto t = MakeTrack("Cap", {1});
  t.levels[0].values[0].value = BigDouble(12345);
  t.OnEnable();
  EXPECT_EQ(t.levels[0].values[0].name, "12.3K");
}

}  // namespace
