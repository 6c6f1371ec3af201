// The two remote values as the operator sets them (--set remote.X=...) and as the player meets
// them: "MergeIndexPrice" picks what the soldier upgrades cost, "MergeOpen" the rule that keeps
// the league tab closed. Both are kept once a player has one, whatever the remote says later.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "MenuFixture.h"
#include "game/base/Services.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/NameCurrency.h"
#include "game/merge/MergeManager.h"
#include "game/merge/MergePanel.h"
#include "game/merge/MergeUpgradePanel.h"
#include "game/merge/UnlockMerge.h"
#include "game/online/PlayerData.h"
#include "game/progress/UpgradeSingle.h"
#include "game/shell/GameManager.h"
#include "game/shell/MainMenu.h"

using Korvel::system::Currency::CurrencyManager;

namespace {

constexpr int kCoins = static_cast<int>(SpecialData::NameCurrency::Merge_Currency);

std::vector<std::string> Remote(const std::string& key, const std::string& value) {
  return {"--set", "remote." + key + "=" + value};
}

PlayerData& Player() { return *GameServices::Get().player; }

// ---- MergeIndexPrice ----

struct PriceCase {
  const char* remote;  // nullptr: as shipped (0)
  const char* track;   // the variant the melee row and the arena follow
  double price;        // its first level's price
};
void PrintTo(const PriceCase& c, std::ostream* os) { *os << (c.remote ? c.remote : "shipped") << " -> " << c.track; }

class SoldierUpgradePrice : public ::testing::TestWithParam<PriceCase> {};

TEST_P(SoldierUpgradePrice, IsTheChosenVariantsOnTheRowInTheWalletAndOnTheBoard) {
  const PriceCase& c = GetParam();
  TempDir dir;
  MenuGame run(dir.path(), c.remote ? Remote("MergeIndexPrice", c.remote) : std::vector<std::string>{});
  auto& arena = *MergeManager::Instance;
  ASSERT_EQ(arena.category[0].name, "Melee");
  EXPECT_EQ(arena.category[0].index->name, c.track) << "the arena buys by the chosen track from the first frame";
  EXPECT_EQ(run.game().Snapshot()["mergeArena"]["soldierTracks"]["Melee"]["track"], c.track);

  // The list shows that price, and a tap pays exactly it.
  auto* cm = CurrencyManager::Instance();
  cm->AddCurrency(kCoins, 5000, "Test", "fill");
  run.Tap(MergePanel::Instance->upgrade_btn);
  UpgradeSingle* row = nullptr;
  for (auto* r : MergePanel::Instance->upgradePanel->upgrades)
    if (r->gameObject().name == c.track) row = r;
  ASSERT_NE(row, nullptr) << "no row shows " << c.track;
  EXPECT_EQ(row->price_txt->text, BigDouble(c.price).FormatCashInt());
  const double before = cm->CountCurrency(kCoins).ToDouble();
  run.Tap(row->upgrade_btn.get());
  EXPECT_DOUBLE_EQ(cm->CountCurrency(kCoins).ToDouble(), before - c.price);
  EXPECT_EQ(arena.category[0].index->index, 1) << "the level bought is the one the arena's purchases read";
}

INSTANTIATE_TEST_SUITE_P(Table, SoldierUpgradePrice,
                         ::testing::Values(PriceCase{nullptr, "Merge_Melee", 400}, PriceCase{"1", "Merge_Melee_B", 300},
                                           PriceCase{"2", "Merge_Melee_C", 500},
                                           // Not a variant: the first one, and nothing is pinned.
                                           PriceCase{"7", "Merge_Melee", 400}, PriceCase{"two", "Merge_Melee", 400}),
                         CaseNames::By([](const PriceCase& c) { return std::string("remote ") + (c.remote ? c.remote : "shipped"); }));

TEST(SoldierUpgradePrice, AChosenVariantStaysWhateverTheRemoteSaysNext) {
  TempDir dir;
  {
    MenuGame run(dir.path(), Remote("MergeIndexPrice", "2"));
    EXPECT_EQ(Player().Get(save_keys::PriceVariant), 2);
  }
  MenuGame run(dir.path(), Remote("MergeIndexPrice", "1"));
  EXPECT_EQ(Player().Get(save_keys::PriceVariant), 2);
  for (auto& cat : MergeManager::Instance->category) EXPECT_EQ(cat.index->name, "Merge_" + cat.name + "_C") << cat.name;
}

// ---- MergeOpen ----

struct LockCase {
  const char* remote;
  int stored;           // the rule kept for the player
  const char* caption;  // on the lock of the tab
};
void PrintTo(const LockCase& c, std::ostream* os) { *os << c.remote << " -> rule " << c.stored; }

class LeagueTabLock : public ::testing::TestWithParam<LockCase> {};

TEST_P(LeagueTabLock, FollowsTheRemoteRuleAndStaysClosedBeforeTheEras) {
  const LockCase& c = GetParam();
  TempDir dir;
  MenuGame run(dir.path(), Remote("MergeOpen", c.remote));
  auto& menu = *GameManager::mainMenu;
  auto* lock = menu.merge_btn->GetComponent<UnlockMerge>();
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(Player().Get(save_keys::ArenaLockRule), c.stored);
  EXPECT_EQ(lock->txt->text, c.caption);
  EXPECT_TRUE(lock->lockObj->activeSelf());
  EXPECT_FALSE(menu.merge_btn->interactable);
  const auto snapshot = run.game().Snapshot()["locks"]["merge_btn"];
  EXPECT_EQ(snapshot["open"], false);
  EXPECT_EQ(snapshot["caption"], c.caption);

  // Choosing other tabs re-enables the tabs around them, never the locked one.
  run.Tap(menu.card_btn);
  run.Tap(menu.mainMenu_btn);
  EXPECT_FALSE(menu.merge_btn->interactable);
  run.Tap(menu.merge_btn);
  EXPECT_EQ(GameManager::state, GameManagerState::Game_Merge);
}

INSTANTIATE_TEST_SUITE_P(Table, LeagueTabLock,
                         ::testing::Values(LockCase{"0", 0, "در مرحله ۳ باز می‌شود"}, LockCase{"1", 1, "دوران ۲"},
                                           LockCase{"5", 0, "در مرحله ۳ باز می‌شود"}),
                         CaseNames::By([](const LockCase& c) { return std::string("remote ") + c.remote; }));

TEST(LeagueTabLock, AKeptRuleOutlastsALaterRemoteValue) {
  TempDir dir;
  { MenuGame run(dir.path(), Remote("MergeOpen", "1")); }
  MenuGame run(dir.path(), Remote("MergeOpen", "0"));
  EXPECT_EQ(Player().Get(save_keys::ArenaLockRule), 1);
  EXPECT_EQ(GameManager::mainMenu->merge_btn->GetComponent<UnlockMerge>()->txt->text, "دوران ۲");
}

TEST(LeagueTabLock, PastTheRuleTheTabOpensAndItsNewMarkGoesAtTheFirstVisit) {
  TempDir dir;
  MenuGame run(dir.path(), Remote("MergeOpen", "1"));
  auto& menu = *GameManager::mainMenu;
  auto* lock = menu.merge_btn->GetComponent<UnlockMerge>();
  lock->progress = [] { return UnlockMerge::Progress{1, 0}; };  // the first era behind the player
  lock->Init();
  EXPECT_TRUE(menu.merge_btn->interactable);
  EXPECT_FALSE(lock->lockObj->activeSelf());
  EXPECT_TRUE(lock->notifaction->activeSelf());
  run.Tap(menu.merge_btn);
  EXPECT_EQ(GameManager::state, GameManagerState::LeaderBord);
  EXPECT_FALSE(lock->notifaction->activeSelf());
  EXPECT_TRUE(lock->Open());
}

}  // namespace
