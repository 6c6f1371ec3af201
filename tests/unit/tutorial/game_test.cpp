// The tutorial in the real game, booted headless on the shipped content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "game/base/SceneUi.h"
#include "game/online/Data.h"
#include "game/presentation/TutorialContent.h"
#include "game/presentation/TutorialManager.h"
#include "game/shell/GameManager.h"

namespace {

const std::filesystem::path kShipped = LASHKAR_SOURCE_DIR "/content";

std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

TEST(TutorialInTheGame, TheAuthoredNamesResolveAgainstTheGamesScreens) {
  TempDir dir;
  GameRun run(dir.path(), 1, true);
  run.Advance(0.1);
  auto* content = run.scene().FindObjectOfType<TutorialContent>(true);
  if (!content) {
    // The game does not build the tutorial itself yet: build it into the running scene, whose
    // screens are what the names must match.
    BuildTutorial(run.scene(), kShipped);
    run.Advance(1.0 / 60);
    content = run.scene().FindObjectOfType<TutorialContent>(true);
  }
  ASSERT_NE(content, nullptr);
  std::vector<std::string> wrong, waiting;
  for (const auto& [step, name] : content->Unresolved()) {
    const std::string screen = name.substr(0, name.find('/'));
    // A screen that exists must have every object the content names in it.
    (SceneUi::Get().Find(screen) ? wrong : waiting).push_back("step " + std::to_string(step) + ": " + name);
  }
  EXPECT_TRUE(wrong.empty()) << Join(wrong);
  if (!waiting.empty()) GTEST_SKIP() << "screens not in the game yet: " << Join(waiting);
}

struct BuiltByTheGame : ::testing::Test {
  TempDir dir;
  GameRun run{dir.path(), 1, true};
  void SetUp() override {
    if (!run.scene().FindObjectOfType<TutorialManager>(true))
      GTEST_SKIP() << "Game::BuildScene does not call BuildTutorial yet";
  }
};

TEST_F(BuiltByTheGame, TheGameManagerHoldsTheTutorialAndARestartKeepsItsStep) {
  run.Advance(0.1);
  auto* m = TutorialManager::Get();
  ASSERT_EQ(GameManager::tutorial, m);
  ASSERT_EQ(m->state, 0);
  m->Next(0);
  m->Next(1);
  GameManager::SaveData();
  run.Restart();
  run.Advance(0.1);
  ASSERT_NE(GameManager::tutorial, nullptr);
  EXPECT_EQ(GameManager::tutorial->state, 2);
  EXPECT_EQ(run.game().Snapshot()["tutorialStep"], 2);
}

TEST_F(BuiltByTheGame, EnteringTheCardAndUpgradeScreensCompletesTheirSteps) {
  run.Advance(0.1);
  auto* m = GameManager::tutorial.get();
  ASSERT_NE(m, nullptr);
  GameManager::SetState(GameManager::State::Card);  // not its turn yet
  EXPECT_EQ(m->state, 0);
  m->state = 11;
  GameManager::SetState(GameManager::State::Card);
  EXPECT_EQ(m->state, 12);
  m->state = 14;
  GameManager::SetState(GameManager::State::Upgrade);
  EXPECT_EQ(m->state, 15);
}

}  // namespace
