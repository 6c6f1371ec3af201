#include <gtest/gtest.h>

#include "UpgradeFixture.h"
#include "game/progress/GaAbTest.h"
#include "game/progress/UpgradeSingle.h"

namespace {

// Three price variants of one track and a row that offers one of them.
struct GaAbTestTest : UpgradeGameTest {
  std::vector<UpgradeData> variants{MakeTrack("Cap_A", {10, 10}), MakeTrack("Cap_B", {20, 20}),
                                    MakeTrack("Cap_C", {30, 30})};
  UpgradeSingle* row = nullptr;

  GaAbTestTest() {
    // The game's own rows choose by the same stored value; these tests watch one chooser alone.
    for (auto* placed : run->scene().FindObjectsOfType<GaAbTest>(true)) run->scene().Destroy(placed);
    row = run->scene().CreateObject("row")->AddComponent<UpgradeSingle>();
  }

  // Starts a chooser (its Start runs on the next frame).
  GaAbTest* Start() {
    auto* ab = run->scene().CreateObject("ab")->AddComponent<GaAbTest>();
    ab->upgrader = row;
    for (auto& v : variants) ab->datas.push_back(&v);
    run->Advance(1.0 / 60.0);
    return ab;
  }
  int Stored() { return prefs().GetInt("MergeIndexPrice", -1); }
};

TEST_F(GaAbTestTest, FirstVariantUntilTheRemoteValueArrivesThenTheRemoteOne) {
  Start();
  EXPECT_EQ(row->data, &variants[0]);
  analytics.SetRemoteConfig("MergeIndexPrice", "1");
  analytics.PublishRemoteConfigs();
  EXPECT_EQ(row->data, &variants[1]);
  EXPECT_EQ(Stored(), 1);
}

TEST_F(GaAbTestTest, AStoredVariantIsKeptAndLaterRemoteValuesAreIgnored) {
  prefs().SetInt("MergeIndexPrice", 2);
  auto* ab = Start();
  EXPECT_EQ(row->data, &variants[2]);
  analytics.SetRemoteConfig("MergeIndexPrice", "1");
  analytics.PublishRemoteConfigs();
  ab->InitGa();  // even when called directly
  EXPECT_EQ(row->data, &variants[2]);
  EXPECT_EQ(Stored(), 2);
}

TEST_F(GaAbTestTest, ANonZeroChoiceNeverChangesWithinARunEither) {
  Start();
  analytics.SetRemoteConfig("MergeIndexPrice", "2");
  analytics.PublishRemoteConfigs();
  analytics.SetRemoteConfig("MergeIndexPrice", "1");
  analytics.PublishRemoteConfigs();
  EXPECT_EQ(row->data, &variants[2]);
  EXPECT_EQ(Stored(), 2);
}

TEST_F(GaAbTestTest, RemoteValuesKnownBeforeTheStartAreStillApplied) {
  analytics.SetRemoteConfig("MergeIndexPrice", "1");
  analytics.PublishRemoteConfigs();
  Start();
  EXPECT_EQ(row->data, &variants[1]);
}

TEST_F(GaAbTestTest, UnusableRemoteValuesKeepTheFirstVariant) {
  for (const char* text : {"abc", "1.5", "", "-1", "3", "99999999999"}) {
    prefs().DeleteKey("MergeIndexPrice");
    auto* ab = Start();
    analytics.SetRemoteConfig("MergeIndexPrice", text);
    analytics.PublishRemoteConfigs();
    EXPECT_EQ(row->data, &variants[0]) << '"' << text << '"';
    EXPECT_EQ(Stored(), 0) << '"' << text << '"';
    run->scene().Destroy(&ab->gameObject());
    run->Advance(1.0 / 60.0);
  }
}

TEST_F(GaAbTestTest, AStoredIndexOutsideTheVariantsFallsBackToTheFirst) {
  prefs().SetInt("MergeIndexPrice", 7);
  Start();
  EXPECT_EQ(row->data, &variants[0]);
}

// Every soldier row chooses by the one stored value: the first to hear the remote value stores it,
// and the others must apply it too, not skip it because something is stored already.
TEST_F(GaAbTestTest, ChoosersSharingTheValueAllFollowTheRemoteOne) {
  Start();
  std::vector<UpgradeData> others{MakeTrack("Other_A", {1, 1}), MakeTrack("Other_B", {2, 2}), MakeTrack("Other_C", {3, 3})};
  auto* otherRow = run->scene().CreateObject("other row")->AddComponent<UpgradeSingle>();
  auto* second = run->scene().CreateObject("ab2")->AddComponent<GaAbTest>();
  second->upgrader = otherRow;
  for (auto& v : others) second->datas.push_back(&v);
  run->Advance(1.0 / 60.0);
  analytics.SetRemoteConfig("MergeIndexPrice", "2");
  analytics.PublishRemoteConfigs();
  EXPECT_EQ(row->data, &variants[2]);
  EXPECT_EQ(otherRow->data, &others[2]);
  EXPECT_EQ(Stored(), 2);
}

TEST_F(GaAbTestTest, ADestroyedChooserNoLongerListens) {
  auto* ab = Start();
  run->scene().Destroy(&ab->gameObject());
  run->Advance(1.0 / 60.0);
  analytics.SetRemoteConfig("MergeIndexPrice", "1");
  analytics.PublishRemoteConfigs();
  EXPECT_EQ(row->data, &variants[0]);
  EXPECT_EQ(Stored(), -1);
}

}  // namespace
