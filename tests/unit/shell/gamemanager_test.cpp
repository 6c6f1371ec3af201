/*
 * Runs a headless game and checks how GameManager's static state switch reaches its subscribers,
 * the log and the saved rows. Screen records the states broadcast to it and Redirect answers one
 * state by setting another, so the broadcast tests compare recorded sequences. The fixture builds
 * a new game in a new temporary directory for each test. Log checks rely on a Capture made before
 * the call whose lines they look for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "DeviceRows.h"
#include "game/base/Services.h"
#include "game/online/Data.h"
#include "game/shell/GameManager.h"

using State = GameManager::State;

namespace {

class Screen : public StateBase {
public:
  std::vector<State> seen;
  void UpdateAction(State s) override { seen.push_back(s); }
};

// Reacts to one state by setting another, as the menu's initialisation does.
class Redirect : public StateBase {
public:
  std::vector<State> seen;
  void UpdateAction(State s) override {
    // Recorded before the nested call, so the outer state comes first in this list. Only Card
    // redirects, so the nested Upgrade broadcast ends the recursion.
    seen.push_back(s);
    if (s == State::Card) GameManager::SetState(State::Upgrade);
  }
};

struct GameManagerTest : ::testing::Test {
  // Must stay above run: members are built in declaration order and run's initialiser reads
  // dir.path(). Destruction goes the other way, so the directory outlives the game.
  TempDir dir;
  GameRun run{dir.path()};
  engine::Scene& scene() { return run.scene(); }
};

TEST_F(GameManagerTest, StartUpLandsInTheMergeArena) {
  // Made before Restart so that lines logged during start-up are caught too.
  engine::log::Capture cap;
  run.Restart();
  run.Advance(0.1);
  EXPECT_EQ(GameManager::state, State::Game_Merge);
  EXPECT_TRUE(cap.Contains("state _ Game_Merge"));
  EXPECT_TRUE(cap.Contains("-------<Load Banner>-----------"));
  EXPECT_TRUE(cap.Contains("--------GAAAAAAAA"));
}

TEST_F(GameManagerTest, SettingTheCurrentStateAgainBroadcastsAndLogsAgain) {
  auto* s = scene().CreateObject("screen")->AddComponent<Screen>();
  engine::log::Capture cap;
  GameManager::SetState(State::Card);
  GameManager::SetState(State::Card);
  EXPECT_EQ(s->seen, (std::vector<State>{State::Card, State::Card}));
  EXPECT_EQ(cap.Count("state _ Card"), 2u);
  // The silent variant still broadcasts; it only leaves out the log line.
  GameManager::SetStateSilent(State::LeaderBord);
  EXPECT_EQ(s->seen.back(), State::LeaderBord);
  EXPECT_FALSE(cap.Contains("LeaderBord"));
}

TEST_F(GameManagerTest, NestedBroadcastRunsInsideTheOuterOne) {
  auto* r = scene().CreateObject("redirect")->AddComponent<Redirect>();
  auto* s = scene().CreateObject("screen")->AddComponent<Screen>();
  // Redirect was created first, so it hears Card first and sets Upgrade, which reaches both before
  // the outer call resumes and hands Card to the screen. The screen's last argument is then Card
  // while GameManager::state is already Upgrade.
  GameManager::SetState(State::Card);
  // The later subscriber sees the nested state first, then the outer one finishes.
  EXPECT_EQ(r->seen, (std::vector<State>{State::Card, State::Upgrade}));
  EXPECT_EQ(s->seen, (std::vector<State>{State::Upgrade, State::Card}));
  EXPECT_EQ(GameManager::state, State::Upgrade);
}

TEST_F(GameManagerTest, ADisabledScreenMissesBroadcastsUntilReEnabled) {
  auto* s = scene().CreateObject("screen")->AddComponent<Screen>();
  s->SetEnabled(false);
  GameManager::SetState(State::Card);
  EXPECT_TRUE(s->seen.empty());
  s->SetEnabled(true);
  EXPECT_TRUE(s->seen.empty());  // no replay of what it missed
  GameManager::SetState(State::Upgrade);
  EXPECT_EQ(s->seen, (std::vector<State>{State::Upgrade}));
  // Deactivating the object silences the component just as disabling it does, so the count stays
  // at 1.
  s->gameObject().SetActive(false);
  GameManager::SetState(State::Card);
  EXPECT_EQ(s->seen.size(), 1u);
}

TEST_F(GameManagerTest, PendingSaveIsWrittenOnceOnEnteringTheMainMenu) {
  auto rows = RunningRows();
  auto* prefs = &rows;
  // Leaves a save pending; the three states set next must not write it.
  Data::instance()->SetInt("marker", 1);
  const std::string before = prefs->GetString("Data", "");
  GameManager::SetState(State::Card);
  GameManager::SetState(State::Upgrade);
  GameManager::SetState(State::Game_Merge);
  EXPECT_EQ(prefs->GetString("Data", ""), before);  // still pending
  EXPECT_TRUE(GameManager::instance()->save);
  engine::log::Capture cap;
  GameManager::SetState(State::MainMenu);
  EXPECT_EQ(cap.Count("---> Save Data"), 1u);
  EXPECT_NE(prefs->GetString("Data", ""), before);
  EXPECT_FALSE(GameManager::instance()->save);
  // Nothing is pending on this second entry. The capture spans both entries, so the count staying
  // at 1 shows no second write.
  GameManager::SetState(State::MainMenu);
  EXPECT_EQ(cap.Count("---> Save Data"), 1u);
}

TEST_F(GameManagerTest, VibrateMapsLevelsAndIgnoresOthers) {
  struct Case {
    int level;
    const char* line;
  };
  for (Case c : {Case{0, "vibrate light"}, Case{1, "vibrate medium"}, Case{2, "vibrate heavy"}}) {
    // A new capture for each level, so a line from an earlier level cannot satisfy this check.
    engine::log::Capture cap;
    GameManager::Vibrate(c.level);
    EXPECT_TRUE(cap.Contains(c.line)) << c.level;
  }
  // The values just outside the accepted range 0 to 2; they must log nothing at all.
  for (int level : {3, -1}) {
    engine::log::Capture cap;
    GameManager::Vibrate(level);
    EXPECT_TRUE(cap.lines().empty()) << level;
  }
}

TEST_F(GameManagerTest, StartUpAsksForSixtyFramesAndAnAwakeScreen) {
  auto* device = GameServices::Get().device;
  EXPECT_EQ(device->TargetFrameRate(), 60);
  EXPECT_TRUE(device->ScreenSleepNever());
}

}  // namespace

namespace {
TEST(HeadlessGame, WritesALinkToTheLogInsteadOfOpeningIt) {
  TempDir dir;
  GameRun run(dir.path());
  engine::log::Capture cap;
  EXPECT_TRUE(GameServices::Get().device->OpenUrl("https://t.me/lashkar_game"));
  EXPECT_TRUE(cap.Contains("not opened (no one to show it to): xdg-open https://t.me/lashkar_game"));
  EXPECT_FALSE(GameServices::Get().device->OpenUrl("file:///etc/passwd"));  // still checked first
}
}  // namespace
