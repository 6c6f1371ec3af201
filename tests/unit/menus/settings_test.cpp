/*
 * Follows the sound choice from the toggle to the stored row and the mixer's master level, then
 * through a restart that must read it back. The page's visibility is checked against broadcast
 * states, and its link buttons against the commands the launcher recorded. Controls are tapped
 * only after the gear has opened the page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceRows.h"
#include "MenuFixture.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/platform/PrefsStore.h"
#include "game/base/Services.h"
#include "game/shell/GameManager.h"
#include "game/shell/MainMenu.h"
#include "game/shell/SettingPage.h"

using State = GameManager::State;

namespace {

// Master levels expected with the toggle off (-80) and on (0).
constexpr float kMuted = -80.f, kUnity = 0.f;

struct SettingsTest : ::testing::Test {
  TempDir dir;
  // Declared after dir, so the folder exists before the game starts and outlives it.
  std::unique_ptr<MenuGame> run = std::make_unique<MenuGame>(dir.path());

  // Looked up on each call, so no reference to the page is held across a restart.
  SettingPage& page() { return *GameManager::setting; }
  float master() { return run->game().mixer()->MasterLevel(); }
  // The -1 default tells a missing row from a stored 0.
  int storedSound() { return RunningRows().GetInt("Sound", -1); }
  void Open() { run->Tap(GameManager::mainMenu->setting_btn); }
};

TEST_F(SettingsTest, ANewPlayerHasTheSoundOn) {
  ASSERT_NE(GameManager::setting, nullptr);
  EXPECT_TRUE(page().sound_toggle->isOn());
  EXPECT_FLOAT_EQ(master(), kUnity);
}

TEST_F(SettingsTest, SoundStoredOffStartsWithTheToggleOffAndTheMasterMuted) {
  // Written past the toggle, so only the start-up read can mute the restarted game.
  RunningRows().SetInt("Sound", 0);
  run->Restart();
  EXPECT_FALSE(page().sound_toggle->isOn());
  EXPECT_FLOAT_EQ(master(), kMuted);
  // Starting muted does not rewrite the choice.
  EXPECT_EQ(storedSound(), 0);
}

TEST_F(SettingsTest, TheTogglesChoiceIsStoredAndSurvivesARestart) {
  Open();
  run->Tap(page().sound_toggle);
  EXPECT_FALSE(page().sound_toggle->isOn());
  EXPECT_EQ(storedSound(), 0);
  EXPECT_FLOAT_EQ(master(), kMuted);

  run->Restart();
  EXPECT_FALSE(page().sound_toggle->isOn());
  EXPECT_FLOAT_EQ(master(), kMuted);

  Open();
  run->Tap(page().sound_toggle);
  EXPECT_TRUE(page().sound_toggle->isOn());
  EXPECT_EQ(storedSound(), 1);
  EXPECT_FLOAT_EQ(master(), kUnity);
}

TEST_F(SettingsTest, ThePageShowsOnSettingAndHidesOnMainMenuOnly) {
  GameManager::SetState(State::Setting);
  EXPECT_TRUE(page().root->activeSelf());
  // Card comes in between to show that merely leaving Setting does not hide the page.
  GameManager::SetState(State::Card);
  EXPECT_TRUE(page().root->activeSelf());
  GameManager::SetState(State::MainMenu);
  EXPECT_FALSE(page().root->activeSelf());
}

TEST_F(SettingsTest, TheCommunityButtonsOpenTheLinksOfTheSettings) {
  Open();
  run->Tap(page().tel_btn);
  run->Tap(page().eitaa_btn);
  ASSERT_EQ(run->launcher->launched.size(), 2u);
  EXPECT_EQ(run->launcher->launched[0], (std::vector<std::string>{"xdg-open", "https://t.me/lashkar_game"}));
  EXPECT_EQ(run->launcher->launched[1], (std::vector<std::string>{"xdg-open", "https://eitaa.com/lashkar_game"}));
}

TEST(SettingsLinks, ALinkWithAForeignSchemeIsRefusedAndAMissingOneOpensNothing) {
  TempDir dir;
  // The links are start-up options, so this test builds its own game instead of using the fixture.
  MenuGame run(dir.path(), {"--set", "links.telegram=file:///etc/passwd", "--set", "links.eitaa="});
  auto& page = *GameManager::setting;
  run.Tap(GameManager::mainMenu->setting_btn);
  engine::log::Capture cap;
  run.Tap(page.tel_btn);
  run.Tap(page.eitaa_btn);
  EXPECT_TRUE(run.launcher->launched.empty());
  EXPECT_TRUE(cap.Contains("open url: refused"));
  EXPECT_TRUE(cap.Contains("no Eitaa link"));
}

}  // namespace
