// Renders the board view, the opponent view and the upgrade list offscreen to PNG files in the
// build directory (<build>/mergeui_shots), for a look at the real layout.
#include <gtest/gtest.h>

#include <filesystem>

#include "MergeUiKit.h"
#include "game/merge/MergeUpgradePanel.h"

using namespace mergeui_test;

namespace {

std::filesystem::path Shot(const std::string& name) {
  auto dir = std::filesystem::path(LASHKAR_BINARY_DIR) / "mergeui_shots";
  std::filesystem::create_directories(dir);
  return dir / (name + ".png");
}

void Take(ScreensRun& run, const std::string& name) {
  run.Frames(3);
  const auto file = Shot(name);
  std::string error;
  ASSERT_TRUE(run.game().Screenshot(file.string(), &error)) << error;
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_GT(std::filesystem::file_size(file), 10000u);  // a picture, not an empty frame
}

TEST(MergeScreenshots, BoardOpponentAndUpgradeViews) {
  ScreensRun run(/*offscreen=*/true);
  run.Set(NameCurrency::Merge_Currency, 2000);
  run.SetEnergy(30);
  run.m().capecity->index = 4;
  const char* army[] = {"Melee_1", "Melee_2", "Range_1", "Heavy_1", "Melee_1", "Range_2"};
  const engine::Vec2 at[] = {{-3.2f, 2.1f}, {-1.6f, 1.2f}, {-2.8f, -0.4f}, {-1.2f, -1.6f}, {-3.4f, -2.4f}, {-2.0f, 0.4f}};
  for (int i = 0; i < 6; ++i) run.Place(army[i], at[i]);
  run.m().Save();
  Take(run, "merge_board");

  ASSERT_TRUE(run.Tap(run.panel().play_btn));
  Take(run, "merge_opponent");

  ASSERT_TRUE(run.Tap(run.panel().back_btn));
  ASSERT_TRUE(run.Tap(run.panel().upgrade_btn));
  Take(run, "merge_upgrades");
}

}  // namespace
