// The upgrade displays reach the running game's floating messages and texts.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "TempDir.h"
#include "game/presentation/Guide.h"
#include "game/presentation/LanguageController.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/RewardShower.h"
#include "game/merge/MergePanel.h"
#include "game/merge/MergeUpgradePanel.h"
#include "game/progress/UpgradeHooks.h"
#include "game/progress/UpgradeSingle.h"

namespace {

using Korvel::system::Language::LanguageController;
using SpecialData::Language::Default;

// The directory is declared before the run that uses its path, so it is also destroyed after it.
// The destructor's body runs before either member goes, so the hooks are reset while the game
// still exists.
struct UpgradeHooksInGame : ::testing::Test {
  TempDir dir;
  GameRun run{dir.path()};
  ~UpgradeHooksInGame() override { UpgradeHooks::Reset(); }
};

TEST_F(UpgradeHooksInGame, TitlesComeFromTheLanguageTable) {
  auto* lang = LanguageController::Instance();
  ASSERT_NE(lang, nullptr);
  for (Default key : {Default::Upgrades, Default::Battle, Default::Card}) {
    const int k = SpecialData::Language::ToInt(key);
    const std::string text = lang->GetString(k);
    // An empty text would let the comparison below pass when both sides found nothing.
    ASSERT_FALSE(text.empty()) << k;
    EXPECT_EQ(UpgradeHooks::Localize(k), text);
  }
}

TEST_F(UpgradeHooksInGame, AMessageFloatsOnTheScreen) {
  run.Advance(0.1);
  UpgradeHooks::ShowMessage("طلا کافی نداری", {0, 0, 0});
  run.Advance(2.0 / 60.0);
  ASSERT_NE(Guide::instance, nullptr);
  int shown = 0;
  // Counts messages in use with exactly this text, so one shown twice fails as well as one never
  // shown.
  Guide::instance->pool.ForEach([&](GuideController* g) {
    if (g->GetState() && g->txt && g->txt->text == "طلا کافی نداری") ++shown;
  });
  EXPECT_EQ(shown, 1);
}

TEST_F(UpgradeHooksInGame, AnUnaffordableUpgradeSaysSoAtItsButton) {
  run.Advance(0.1);
  auto* panel = MergePanel::Instance ? MergePanel::Instance->upgradePanel : nullptr;
  ASSERT_NE(panel, nullptr);
  panel->Show();
  run.Advance(2.0 / 60.0);
  ASSERT_FALSE(panel->upgrades.empty());
  UpgradeSingle* row = panel->upgrades[0];
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->upgrade_btn, nullptr);
  auto* cm = CurrencyManager::Instance();
  // Spends every currency down to nothing, so the upgrade is out of reach whichever one it costs.
  for (int c = 0; c < static_cast<int>(cm->data.currencies.size()); ++c)
    cm->UseCurrency(c, cm->CountCurrency(c), "", "");
  ASSERT_TRUE(row->upgrade_btn->Press());
  run.Advance(2.0 / 60.0);
  GuideController* shown = nullptr;
  Guide::instance->pool.ForEach([&](GuideController* g) {
    // Matching by text picks out the refusal among other messages that may be floating.
    if (g->GetState() && g->txt && g->txt->text == UpgradeSingle::NoGoldMessage()) shown = g;
  });
  ASSERT_NE(shown, nullptr);
  // At the button's centre, moved inwards at most by the guide's edge shift.
  const engine::Vec2 button = ScreenPointOf(&row->upgrade_btn->transform());
  EXPECT_NEAR(shown->place().y, button.y, 1.f);
  // Only x gets the extra allowance of the edge shift; the height must match the button to within
  // one pixel.
  EXPECT_NEAR(shown->place().x, button.x, GuideController::kEdgeShift + 1.f);
}

}  // namespace
