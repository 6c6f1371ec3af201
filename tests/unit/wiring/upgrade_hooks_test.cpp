// The upgrade displays reach the running game's floating messages and texts.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "TempDir.h"
#include "game/presentation/Guide.h"
#include "game/presentation/LanguageController.h"
#include "game/progress/UpgradeHooks.h"

namespace {

using Korvel::system::Language::LanguageController;
using SpecialData::Language::Default;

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
  Guide::instance->pool.ForEach([&](GuideController* g) {
    if (g->GetState() && g->txt && g->txt->text == "طلا کافی نداری") ++shown;
  });
  EXPECT_EQ(shown, 1);
}

}  // namespace
