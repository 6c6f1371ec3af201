// The lane battle's clocks: the food meter, the soldier buttons and the wave spawner.
#include <gtest/gtest.h>

#include "LaneTestKit.h"
#include "game/economy/PlayerEvents.h"
#include "game/presentation/SoundController.h"

using namespace lane_test;

namespace {

// Each Flow test begins inside a running battle. Tests that need the menu, start-up options or a
// newcomer build their own LaneRun with a plain TEST instead.
struct Flow : ::testing::Test {
  LaneRun run;
  void SetUp() override { run.StartBattle(); }
};

TEST_F(Flow, TheMeterStartsThreeBelowTheFirstSoldiersFood) {
  const struct {
    int cost, start;
  } table[] = {{2, 0}, {3, 0}, {4, 1}, {10, 7}};
  // The starting food is the first soldier's cost minus 3 and not below 0: a cost of 2 would give
  // -1 and starts at 0, while 10 starts at 7. ResetEnergy works from the cost the stage holds at
  // that moment, so one battle can serve every row.
  for (auto& row : table) {
    run.friends().stage.soldiers[0].powerNeeded = row.cost;
    run.friends().ResetEnergy();
    EXPECT_EQ(run.friends().nowPower, row.start) << row.cost;
  }
}

TEST_F(Flow, TheMeterShowsHowFarTheNextFoodIs) {
  // Zeroing cashTime puts the meter at the start of a food period. At one food a second the fill
  // then equals the seconds passed, 0.5 and then 0.75.
  run.friends().cashTime = 0;
  run.Advance(0.5);
  EXPECT_NEAR(run.hud().playerEnergy->progesBar->fillAmount, 0.5f, 0.05f);
  run.Advance(0.25);
  EXPECT_NEAR(run.hud().playerEnergy->progesBar->fillAmount, 0.75f, 0.05f);
}

TEST_F(Flow, TwoFoodASecondFillsEveryHalfSecondAndShowsTheMarker) {
  EXPECT_FALSE(run.hud().speedMax_img->gameObject().activeSelf()) << "one a second is no maximum speed";
  LaneStageView fast = run.friends().stage;
  fast.foodPerSecond = 2;
  run.friends().SetData(fast);
  EXPECT_TRUE(run.hud().speedMax_img->gameObject().activeSelf());
  run.friends().cashTime = 0;
  const int start = run.friends().nowPower;
  // At two food a second a period lasts 0.5 s. 0.51 s passes one boundary, and 1.51 s in all
  // passes those at 1.0 and 1.5 too, hence start + 3. The extra hundredth keeps the checks off the
  // boundary itself.
  run.Advance(0.51);
  EXPECT_EQ(run.friends().nowPower, start + 1);
  run.Advance(1.0);
  EXPECT_EQ(run.friends().nowPower, start + 3);
  EXPECT_EQ(run.hud().playerEnergy->value_txt->text, std::to_string(start + 3));
}

TEST_F(Flow, AButtonWithoutEnoughFoodSpendsAndSpawnsNothingButCountsThePress) {
  std::vector<PlayerEvents::Event> seen;
  const int token = PlayerEvents::Listen([&](const PlayerEvents::Event& e) { seen.push_back(e); });
  // The refusal below needs a press that cannot be paid for, so the test stops here if the battle
  // already starts with 4 food or more.
  ASSERT_LT(run.friends().nowPower, 4);
  const int food = run.friends().nowPower;
  run.friends().Select(0);
  EXPECT_EQ(run.friends().nowPower, food);
  EXPECT_EQ(run.friends().count, 0);
  ASSERT_EQ(seen.size(), 1u);
  // The event is raised for the refused press as well, so a listener must not take SoldierSpawned
  // as proof that a soldier exists.
  EXPECT_EQ(seen[0].kind, PlayerEvents::Kind::SoldierSpawned);
  EXPECT_EQ(seen[0].index, 0);
  // A locked soldier has no button, and a press for it buys nothing.
  run.friends().AddPower(100);
  run.friends().Select(2);
  EXPECT_EQ(run.friends().count, 0);
  EXPECT_EQ(run.friends().nowPower, food + 100);
  PlayerEvents::Unlisten(token);
}

TEST_F(Flow, SpawnGroupsComeAfterTheirOwnDelaysAndTheLastOneEndsTheSpawner) {
  EnemyManager& e = run.enemies();
  LaneWaveSetView set = e.data;
  // In each group the first number is the delay in seconds and the second the number of enemies. A
  // delay runs from the group before it, so three come at 5 s and one at 7 s. The checks fall at
  // 4.9, 5.1, 6.9 and 7.2 s.
  set.waves = {{5, 3, 0}, {2, 1, 0}};
  e.data = set;
  e.Restart();
  e.Play();
  // alive holds the whole set's total, 3 + 1, as soon as the spawner plays, whereas count grows
  // only as groups appear.
  EXPECT_EQ(e.alive, 4);
  run.Advance(4.9);
  EXPECT_EQ(e.count, 0);
  run.Advance(0.2);
  EXPECT_EQ(e.count, 3);
  EXPECT_FALSE(e.end);
  run.Advance(1.8);
  EXPECT_EQ(e.count, 3);
  run.Advance(0.3);
  EXPECT_EQ(e.count, 4);
  EXPECT_TRUE(e.end);
  EXPECT_EQ(e.alive, 4);
}

TEST_F(Flow, DeathsComeOnTheHalfSecondTick) {
  run.friends().AddPower(4);
  run.Tap(run.Button(0));
  ASSERT_EQ(run.friends().count, 1);
  Characater* u = run.friends().alives[0];
  // This sets the next death check half a second ahead. The blow is three times the unit's hit
  // points, yet the unit is still active at 0.1 s and gone at 0.55 s.
  run.level().cashDamage = 0.5f;
  u->Damage(u->hp * BigDouble(3), true, 0);
  run.Advance(0.1);
  EXPECT_TRUE(u->gameObject().activeSelf()) << "damage never kills directly";
  run.Advance(0.45);
  EXPECT_FALSE(u->gameObject().activeSelf());
}

TEST(FoodCheat, TheSpaceKeyAddsFoodOnlyInDeveloperBuilds) {
  for (bool developer : {false, true}) {
    LaneRun run(developer ? std::vector<std::string>{"--set", "developer.foodCheat=true"} : std::vector<std::string>{});
    run.StartBattle();
    const int food = run.friends().nowPower;
    // The key press waits in the queue until a frame reads it, so a single frame is run before the
    // food is compared.
    run.scene().input.Queue({engine::InputEvent::Kind::KeyDown, {}, "space"});
    run.Advance(1.0 / 60.0);
    EXPECT_EQ(run.friends().nowPower, developer ? food + 500 : food) << developer;
  }
}

}  // namespace

namespace {

TEST(LaneWayIn, ANewcomerMeetsTheArenaFirstAndTheLaneOpensAfterTheTutorial) {
  // The last argument starts the run as a newcomer, with the tutorial still to be finished.
  LaneRun run({}, {}, true);
  EXPECT_FALSE(run.panel().campaign_btn->gameObject().activeSelf());
  FinishTutorial();
  run.Advance(0.1);
  EXPECT_TRUE(run.panel().campaign_btn->gameObject().activeSelf());
  // Not over the opponent view or during a battle: only on the board.
  GameManager::SetState(GameManagerState::GamePlay_Merge);
  run.Advance(0.1);
  EXPECT_FALSE(run.panel().campaign_btn->gameObject().activeSelf());
}

TEST(LaneSounds, TheWaveSetsAmbienceLoopsThroughTheBattleOnly) {
  LaneRun run;
  auto* sound = SoundController::instance.get();
  ASSERT_NE(sound, nullptr);
  const int ambient = run.era().nowWave()->ambient_sfx;
  ASSERT_NE(ambient, 0);
  run.OpenLaneMenu();
  EXPECT_FALSE(sound->IsPlaying(ambient)) << "the menu is quiet";
  EXPECT_TRUE(sound->IsPlaying(run.era().music)) << "the era's tune";
  run.StartBattle();
  EXPECT_TRUE(sound->IsPlaying(ambient));
  // The ambience has stopped by the time Lose returns, with no frame run in between.
  run.level().Lose(false);
  EXPECT_FALSE(sound->IsPlaying(ambient));
  run.Advance(0.6);
  run.Tap(run.gameOver().mainMenu_btn);
  run.Tap(run.menu().mainMenu_btn);  // back to the arena
  EXPECT_EQ(GameManager::state, GameManagerState::Game_Merge);
  EXPECT_TRUE(sound->IsPlaying(static_cast<int>(SpecialData::Sound::Music::Main)));
  EXPECT_FALSE(sound->IsPlaying(run.era().music));
}

}  // namespace
