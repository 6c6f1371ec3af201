// The merge upgrade list: one row per arena track, rows that level up and redraw, closing that
// saves the army, and the screen states that open and close it.
#include <gtest/gtest.h>

#include "MergeUiKit.h"
#include "game/merge/MergeUpgradePanel.h"
#include "game/progress/UpgradeData.h"
#include "game/presentation/DefaultTexts.h"
#include "game/progress/UpgradeSingle.h"

using namespace mergeui_test;

namespace {

struct UpgradePanel : ::testing::Test {
  ScreensRun run;
  MergeManager& m() { return run.m(); }
  MergeUpgradePanel& u() { return *run.panel().upgradePanel; }
  UpgradeSingle* Row(const UpgradeData* track) {
    for (auto* r : u().upgrades)
      if (r->data == track) return r;
    return nullptr;
  }
  size_t RowIndex(const UpgradeData* track) {
    for (size_t i = 0; i < u().upgrades.size(); ++i)
      if (u().upgrades[i]->data == track) return i;
    return u().upgrades.size();
  }
  void Open() { ASSERT_TRUE(run.Tap(run.panel().upgrade_btn)); }
};

TEST_F(UpgradePanel, RowsShowTheArenasTracksInOrder) {
  Open();
  std::vector<const UpgradeData*> expected = {m().capecity, m().dataBase};
  for (auto& c : m().category) expected.push_back(c.index);
  ASSERT_EQ(u().upgrades.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i]->name);
    auto* row = u().upgrades[i];
    EXPECT_EQ(row->data, expected[i]);
    const auto& level = row->data->nowLevel();
    EXPECT_EQ(row->price_txt->text, level.price.count.FormatCash());
    ASSERT_FALSE(row->value_txt.empty());
    EXPECT_EQ(row->value_txt[0]->text, level.values[0].value.FormatCash());
    // Titles are Persian, never the record names.
    const std::string title = u().titles[i]->text;
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(title.find("Merge_"), std::string::npos);
    EXPECT_EQ(title.find('_'), std::string::npos) << title;
  }
  // A soldier row names the soldier a purchase yields now, and the level its track stands at.
  const size_t melee = RowIndex(m().category[0].index);
  EXPECT_EQ(u().titles[melee]->text, MergeScreens::SoldierName(m().category[0].GetLast()->name) + " " +
                                         DefaultText(SpecialData::Language::Default::Level) + " " +
                                         std::to_string(m().category[0].index->index + 1));
}

TEST_F(UpgradePanel, ARowLevelsUpItsTrackAndRedraws) {
  Open();
  run.Set(NameCurrency::Merge_Currency, 100000);
  UpgradeData* track = m().category[0].index;
  auto* row = Row(track);
  ASSERT_NE(row, nullptr);
  const BigDouble price = track->nowLevel().price.count;
  const std::string titleBefore = u().titles[RowIndex(track)]->text;
  ASSERT_TRUE(run.Tap(row->upgrade_btn.get()));
  EXPECT_EQ(track->index, 1);
  EXPECT_EQ(run.Amount(NameCurrency::Merge_Currency), BigDouble(100000) - price);
  EXPECT_EQ(row->price_txt->text, track->nowLevel().price.count.FormatCash());
  EXPECT_EQ(row->value_txt[0]->text, track->nowLevel().values[0].value.FormatCash());
  // Level 1 of a soldier track yields the next soldier of the kind: the title follows.
  EXPECT_NE(u().titles[RowIndex(track)]->text, titleBefore);
}

TEST_F(UpgradePanel, ARowWithoutEnoughMoneyChangesNothing) {
  Open();
  run.Set(NameCurrency::Merge_Currency, 0);
  auto* row = Row(m().dataBase);
  ASSERT_TRUE(run.Tap(row->upgrade_btn.get()));
  EXPECT_EQ(m().dataBase->index, 0);
}

TEST_F(UpgradePanel, AnUnaffordablePriceLooksSoAndEachTitleCarriesItsLevel) {
  auto tint = [this](const UpgradeData* track) {
    return Row(track)->upgrade_btn->GetComponent<engine::ui::Image>()->color;
  };
  auto title = [this](const UpgradeData* track) { return u().titles.at(RowIndex(track))->text; };
  const BigDouble capacityPrice = m().capecity->nowLevel().price.count;
  const BigDouble basePrice = m().dataBase->nowLevel().price.count;
  ASSERT_NE(capacityPrice, basePrice);
  // Exactly the cheaper of the two: that one is bright, the dearer one greyed.
  const bool capacityCheaper = capacityPrice < basePrice;
  run.Set(NameCurrency::Merge_Currency, (capacityCheaper ? capacityPrice : basePrice).ToInt());
  Open();
  run.Frames(1);
  EXPECT_EQ(tint(m().capecity), capacityCheaper ? MergeUpgradePanel::kAffordable : MergeUpgradePanel::kUnaffordable);
  EXPECT_EQ(tint(m().dataBase), capacityCheaper ? MergeUpgradePanel::kUnaffordable : MergeUpgradePanel::kAffordable);
  const std::string level = DefaultText(SpecialData::Language::Default::Level);
  EXPECT_NE(title(m().capecity).find(level + " 1"), std::string::npos) << title(m().capecity);

  // Coins arrive while the list is open: the price brightens at once.
  run.Set(NameCurrency::Merge_Currency, 100000);
  run.Frames(1);
  EXPECT_EQ(tint(m().capecity), MergeUpgradePanel::kAffordable);
  EXPECT_EQ(tint(m().dataBase), MergeUpgradePanel::kAffordable);
  // A level-up shows the next level in the title.
  ASSERT_TRUE(run.Tap(Row(m().capecity)->upgrade_btn.get()));
  run.Frames(1);
  EXPECT_NE(title(m().capecity).find(level + " 2"), std::string::npos) << title(m().capecity);
}

TEST_F(UpgradePanel, ClosingSavesTheArmyWithItsNewCapacity) {
  run.Set(NameCurrency::Merge_Currency, 100000);
  run.Place("Melee_1", {-2, 0});
  run.Place("Melee_1", {-3, 1});
  m().Save();
  run.prefs().SetString("Merge_01", "");  // so the save at closing shows
  Open();
  ASSERT_TRUE(run.Tap(Row(m().capecity)->upgrade_btn.get()));
  EXPECT_EQ(run.prefs().GetString("Merge_01", ""), "");  // a level-up alone does not save the army

  ASSERT_TRUE(run.Tap(u().close_btn));
  EXPECT_FALSE(u().root->activeSelf());
  const auto saved = nlohmann::json::parse(run.prefs().GetString("Merge_01", "[]"));
  EXPECT_EQ(saved.size(), 2u);
  EXPECT_EQ(run.panel().capecity_txt->text, "2/" + std::to_string(m().Capacity()));
  EXPECT_EQ(m().Capacity(), 5);
}

TEST_F(UpgradePanel, TheUpgradeStateOpensItAndTheOtherScreensCloseIt) {
  GameManager::SetState(GameManagerState::Upgrade);
  EXPECT_TRUE(u().root->activeSelf());
  for (auto state : {GameManagerState::Setting, GameManagerState::Selecenemy_Merge}) {
    GameManager::SetState(state);
    EXPECT_TRUE(u().root->activeSelf()) << StateName(state);
  }
  for (auto state : {GameManagerState::Game_Merge, GameManagerState::Card, GameManagerState::LeaderBord}) {
    GameManager::SetState(GameManagerState::Upgrade);
    GameManager::SetState(state);
    EXPECT_FALSE(u().root->activeSelf()) << StateName(state);
  }
}

}  // namespace
