// Whole lane battles on the real content, played by taps: from the arena's board into the lane's
// menu, the start button, the soldier buttons, the result screens and their doubling offer.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "game/battle/Characater.h"
#include "game/battle/Gun.h"
#include "game/economy/PlayerEvents.h"
#include "game/online/Analytics.h"
#include "unit/lane/LaneTestKit.h"

using namespace lane_test;

namespace {

struct Events {
  std::vector<PlayerEvents::Event> seen;
  int token = PlayerEvents::Listen([this](const PlayerEvents::Event& e) { seen.push_back(e); });
  ~Events() { PlayerEvents::Unlisten(token); }
  int Count(PlayerEvents::Kind k) const {
    return static_cast<int>(std::count_if(seen.begin(), seen.end(), [k](auto& e) { return e.kind == k; }));
  }
};

std::vector<std::string> Progressions(const RecordingAnalytics& rec, IAnalytics::ProgressionStatus status) {
  std::vector<std::string> out;
  for (auto& e : rec.events())
    if (e.kind == IAnalytics::Kind::Progression && e.status == status) out.push_back(e.progression01);
  return out;
}

struct LaneBattle : ::testing::Test {
  // The house network's videos play to their end and close by themselves.
  LaneRun run{{"--set", "ads.answer=watched"}};
  RecordingAnalytics rec;
  LaneBattle() { Analytics::SetInstance(&rec); }
  ~LaneBattle() override { Analytics::SetInstance(nullptr); }
};

TEST_F(LaneBattle, AWholeBattleFromTheMenuIsWonAndPaysWhatItsScreenShows) {
  Events events;
  run.OpenLaneMenu();
  EXPECT_TRUE(run.menu().main->activeInHierarchy());
  EXPECT_EQ(run.timeLine().EraIndex(), 0);
  EXPECT_EQ(run.era().StageIndex(), 0);
  run.StartBattle();
  EXPECT_TRUE(run.hud().root->activeSelf());
  EXPECT_FALSE(run.menu().footer->activeSelf());
  // The first soldier costs 4: the meter starts at 1 and fills by one a second.
  EXPECT_EQ(run.friends().nowPower, 1);
  run.Advance(3.05);
  EXPECT_EQ(run.friends().nowPower, 4);
  // One button: the other two soldiers of the first stage are locked.
  ASSERT_EQ(run.hud().showers.size(), 1u);
  CardSelectShower* club = run.Button(0);
  ASSERT_NE(club, nullptr);
  EXPECT_EQ(club->power_txt->text, "4");
  EXPECT_TRUE(club->btn->interactable);
  run.Tap(club);
  EXPECT_EQ(run.friends().nowPower, 0);
  ASSERT_EQ(run.friends().count, 1);
  Characater* unit = run.friends().alives[0];
  EXPECT_FALSE(unit->isEnemy);
  EXPECT_TRUE(unit->FacingRight());
  EXPECT_EQ(unit->hp, run.timeLine().nowStage()->soldiers[0].hp);
  EXPECT_EQ(unit->gun->damage, run.timeLine().nowStage()->soldiers[0].damage);
  EXPECT_FALSE(club->btn->interactable) << "no food left for another";
  EXPECT_EQ(events.Count(PlayerEvents::Kind::SoldierSpawned), 1);
  // The first spawn group comes after its delay.
  run.Advance(1.0);
  EXPECT_GE(run.enemies().count + (run.enemies().total() - run.enemies().alive), 1);

  ASSERT_TRUE(run.PlayToTheResult());
  EXPECT_EQ(run.level().lastOutcome, "win");
  ASSERT_TRUE(run.win().root->activeSelf());
  // One event for each enemy that left the enemy side.
  EXPECT_EQ(events.Count(PlayerEvents::Kind::EnemyDefeated), run.enemies().total() - std::max(run.enemies().alive, 0));
  const BigDouble collected = run.level().totalReward;
  EXPECT_GT(collected, BigDouble::Zero);
  // The base's hit points are what its hits paid, never more.
  EXPECT_LE(collected.ToDouble(), run.enemies().hp.ToDouble() + 1e-6);
  const BigDouble shown = run.win().rewardValue.at(0).count;
  EXPECT_EQ(shown, BigDouble::Round(collected + run.timeLine().nowStage()->reward.count));
  EXPECT_EQ(run.win().reward[0]->count_Txt->text, shown.FormatCashInt());
  // Credited the moment the battle was won: what the screen shows is in the wallet already.
  const BigDouble wallet = run.Wallet();
  EXPECT_EQ(wallet, BigDouble(300) + shown);
  EXPECT_EQ(run.level().paidReward, shown);

  run.Tap(run.win().mainMenu_btn);
  EXPECT_EQ(GameManager::state, GameManagerState::MainMenu);
  EXPECT_EQ(run.era().selecetedWave, 1);
  EXPECT_EQ(SavedParam("Wave_0__0_Value"), "1");
  run.Advance(8);  // the coins fly home; nothing more is paid
  EXPECT_EQ(run.Wallet(), wallet);
  // A second press of the closed screen pays nothing and moves the era on no further.
  run.win().MainMenu();
  run.level().MainMenu(true);
  EXPECT_EQ(run.Wallet(), wallet);
  EXPECT_EQ(run.era().selecetedWave, 1);

  EXPECT_EQ(events.Count(PlayerEvents::Kind::LaneWaveWon), 1);
  EXPECT_EQ(events.Count(PlayerEvents::Kind::LaneWaveLost), 0);
  EXPECT_EQ(Progressions(rec, IAnalytics::ProgressionStatus::Start), std::vector<std::string>{"T01_S01"});
  EXPECT_EQ(Progressions(rec, IAnalytics::ProgressionStatus::Complete), std::vector<std::string>{"T01_S01"});
}

TEST_F(LaneBattle, ABattleLostWithNothingTakenPaysTheFloorAndMovesNothingOn) {
  Events events;
  run.StartBattle();
  // Nobody is sent: the waves walk up to the base and break it.
  for (int i = 0; i < 180 * 60 && !run.ResultShown(); ++i) run.game().Frame(1.f / 60.f);
  ASSERT_TRUE(run.ResultShown());
  EXPECT_EQ(run.level().lastOutcome, "lose");
  ASSERT_TRUE(run.gameOver().root->activeSelf());
  EXPECT_EQ(run.gameOver().rewardValue.at(0).count, BigDouble(9));
  EXPECT_EQ(run.Wallet(), BigDouble(309));
  run.Tap(run.gameOver().mainMenu_btn);
  EXPECT_EQ(GameManager::state, GameManagerState::MainMenu);
  EXPECT_EQ(run.era().selecetedWave, 0);
  EXPECT_EQ(run.Wallet(), BigDouble(309));
  EXPECT_EQ(events.Count(PlayerEvents::Kind::LaneWaveLost), 1);
  EXPECT_EQ(Progressions(rec, IAnalytics::ProgressionStatus::Fail), std::vector<std::string>{"T01_S01"});
  // The bases stand again, refilled, for the next battle.
  EXPECT_EQ(run.friends().nowHp, run.friends().hp);
}

TEST_F(LaneBattle, PauseFreezesTheBattleOnceAndLeavingLosesAfterHalfASecond) {
  run.StartBattle();
  run.Advance(1);
  run.Tap(run.hud().pause_btn);
  EXPECT_TRUE(run.hud().pausePanel->activeSelf());
  EXPECT_EQ(run.scene().time.timeScale, 0);
  const int food = run.friends().nowPower;
  run.Advance(2);
  EXPECT_EQ(run.friends().nowPower, food) << "the food meter stops with the time";
  // A second pause must not remember a time scale of 0.
  run.level().Pause();
  run.Tap(run.hud().continue_btn);
  EXPECT_FALSE(run.hud().pausePanel->activeSelf());
  EXPECT_EQ(run.scene().time.timeScale, 1);
  run.Advance(1.05);
  EXPECT_EQ(run.friends().nowPower, food + 1);

  run.Tap(run.hud().pause_btn);
  run.Tap(run.hud().mainMenu_btn);
  EXPECT_FALSE(GameManager::playing);
  EXPECT_EQ(run.scene().time.timeScale, 1);
  EXPECT_FALSE(run.ResultShown());
  run.Advance(0.55);
  ASSERT_TRUE(run.gameOver().root->activeSelf());
  EXPECT_EQ(run.gameOver().rewardValue.at(0).count, BigDouble(9));
}

TEST_F(LaneBattle, TheDoublingVideoPaysExactlyTwiceWhatTheScreenShowed) {
  run.StartBattle();
  ASSERT_TRUE(run.PlayToTheResult());
  ASSERT_EQ(run.level().lastOutcome, "win");
  const BigDouble shown = run.win().rewardValue.at(0).count;
  // The offer tells what the video adds: the same again.
  EXPECT_EQ(run.win().ad->reward.count, shown);
  EXPECT_EQ(run.win().ad->Shower_txt->text, std::to_string(shown.ToInt()));
  const BigDouble before = run.Wallet();
  run.Tap(run.win().ad->button);
  EXPECT_EQ(run.Wallet(), before) << "nothing before the video has played";
  run.Advance(8);
  EXPECT_TRUE(run.win().root->activeSelf()) << "the screen waits for the video";
  EXPECT_EQ(run.win().reward[0]->count_Txt->text, (shown * BigDouble(2)).FormatCashInt());
  // Paid when the video was watched, not at the close.
  EXPECT_EQ(run.Wallet(), BigDouble(300) + shown * BigDouble(2));
  run.Tap(run.win().mainMenu_btn);
  run.Advance(8);
  EXPECT_EQ(run.Wallet(), BigDouble(300) + shown * BigDouble(2));
  EXPECT_EQ(run.level().paidReward, shown * BigDouble(2));
  const auto ids = rec.DesignEventIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "Level:Ads:X2"), 1);
}

TEST_F(LaneBattle, ALostBattlesVideoShowsAndPaysTheDoubleLine) {
  run.StartBattle();
  run.level().Lose(false);
  run.Advance(0.6);
  ASSERT_TRUE(run.gameOver().root->activeSelf());
  // The button tells what the video adds, and that is what it pays (not twice the line).
  const BigDouble before = run.Wallet();
  EXPECT_EQ(run.gameOver().ad->reward.count, BigDouble(9));
  EXPECT_EQ(run.gameOver().ad->Shower_txt->text, "9");
  run.Tap(run.gameOver().ad->button);
  run.Advance(8);
  EXPECT_EQ(run.gameOver().reward[0]->count_Txt->text, "18");
  EXPECT_EQ(run.Wallet(), BigDouble(318));
  EXPECT_EQ(run.Wallet() - before, run.gameOver().ad->reward.count);
}

TEST_F(LaneBattle, AQuitWithTheResultOpenOrInTheMiddleOfABattleLosesNoCoin) {
  run.StartBattle();
  ASSERT_TRUE(run.PlayToTheResult());
  const BigDouble after = run.Wallet();
  ASSERT_GT(after, BigDouble(300));
  run.Restart();  // the screen was never closed
  EXPECT_EQ(run.Wallet(), after);

  run.StartBattle();
  for (int i = 0; i < 120 * 60 && run.level().totalReward <= BigDouble::Zero; ++i) {
    LaneBot::BuyCheapest(run.friends());
    run.game().Frame(1.f / 60.f);
  }
  const BigDouble collected = run.level().totalReward;
  ASSERT_GT(collected, BigDouble::Zero);
  ASSERT_TRUE(GameManager::playing);
  run.Restart();
  EXPECT_EQ(run.Wallet(), after + collected);
}

TEST_F(LaneBattle, ABaseThatFellPaysNothingMoreAndAHitPaysWhatItTook) {
  run.StartBattle();
  EnemyManager& e = run.enemies();
  const BigDouble before = run.level().totalReward;
  e.nowHp = 30;
  e.Damage(50, false, 0);
  EXPECT_EQ(run.level().totalReward, before + BigDouble(30)) << "the hit took 30 hit points";
  e.Damage(50, false, 0);
  EXPECT_EQ(run.level().totalReward, before + BigDouble(30)) << "a base at 0 pays nothing";
}

TEST_F(LaneBattle, CoinsStillFlyingFromAnEarlierBattleCountNothingInTheNextOne) {
  run.StartBattle();
  run.enemies().Damage(40, false, 0);  // a coin leaves for the money counter
  run.level().Lose(false);
  run.Advance(0.6);
  run.Tap(run.gameOver().mainMenu_btn);
  run.StartBattle();  // before the coin lands
  EXPECT_EQ(run.level().totalReward, BigDouble::Zero);
  run.Advance(6);
  EXPECT_EQ(run.hud().money_txt->text, run.level().totalReward.FormatCashInt());
}

TEST_F(LaneBattle, ASpawnGroupOfAKindWithoutAPoolDoesNotHoldTheBattleOpen) {
  run.StartBattle();
  EnemyManager& e = run.enemies();
  LaneWaveSetView set = e.data;
  set.waves = {{0.5f, 2, 0}};
  set.soldiers[0].unit = nullptr;  // nobody can be taken for it
  e.data = set;
  e.InitData();
  e.wave = 0;
  e.cashTime = 0;
  e.end = false;
  engine::log::Capture cap;
  run.Advance(1);
  EXPECT_TRUE(cap.Contains("-----> Not Found"));
  EXPECT_EQ(e.alive, 0);
  EXPECT_EQ(run.level().lastOutcome, "win");
}

TEST_F(LaneBattle, AFourthSoldierRecordGetsItsButtonAndItsOwnPool) {
  StageData* stage = run.timeLine().nowStage();
  StageData::Soldier extra = stage->soldiers[0];
  stage->soldiers.push_back(extra);
  run.StartBattle();
  ASSERT_EQ(run.friends().pools.size(), 4u);
  ASSERT_NE(run.Button(3), nullptr);
  run.friends().AddPower(20);
  run.Tap(run.Button(3));
  EXPECT_EQ(run.friends().count, 1);
  stage->soldiers.pop_back();
}

TEST_F(LaneBattle, TheUnitsFindTheirTargetsAlongTheLaneAndDieBackIntoTheirPool) {
  run.StartBattle();
  run.friends().AddPower(8);
  run.Tap(run.Button(0));
  run.Tap(run.Button(0));
  ASSERT_EQ(run.friends().count, 2);
  Characater* first = run.friends().alives[0];
  // Nothing within its reach yet: it walks along the lane towards the enemy's base.
  first->FindTarget();
  EXPECT_EQ(first->target(), nullptr);
  const float x0 = first->transform().position().x;
  run.Advance(0.5);
  EXPECT_GT(first->transform().position().x, x0);
  // It stops at the first enemy (or the base) that comes within its reach, and fights it.
  Hp* met = nullptr;
  for (int i = 0; i < 20 * 60 && !met; ++i) {
    run.game().Frame(1.f / 60.f);
    if (first->gameObject().activeSelf() && first->state == Characater::State::Fire) met = first->target();
  }
  ASSERT_NE(met, nullptr);
  EXPECT_TRUE(met == &run.enemies() || std::find(run.enemies().alives.begin(), run.enemies().alives.end(), met) !=
                                           run.enemies().alives.end());
  // A death hides the unit, which its pool gives out again.
  first->Damage(first->nowHp * BigDouble(2), true, 0);
  first->ChekHp();
  EXPECT_FALSE(first->gameObject().activeSelf());
  EXPECT_EQ(std::find(run.friends().alives.begin(), run.friends().alives.end(), first), run.friends().alives.end());
  run.friends().AddPower(4);
  run.Tap(run.Button(0));
  EXPECT_EQ(run.friends().cashSpawn, first) << "the freed copy is used again";
}

TEST_F(LaneBattle, CardMultipliersScaleThePlayersSoldiersOnly) {
  LaneCards::provider = [] { return LaneCards::Multipliers{2, 3}; };
  run.StartBattle();
  run.friends().AddPower(10);
  run.Tap(run.Button(0));
  const auto& kind = run.timeLine().nowStage()->soldiers[0];
  ASSERT_EQ(run.friends().count, 1);
  EXPECT_EQ(run.friends().alives[0]->hp, kind.hp * BigDouble(2));
  EXPECT_EQ(run.friends().alives[0]->gun->damage, kind.damage * BigDouble(3));
  run.Advance(4);
  ASSERT_GT(run.enemies().count, 0);
  EXPECT_EQ(run.enemies().alives[0]->hp, run.era().nowWave()->stage->soldiers[0].hp);
  LaneCards::provider = nullptr;
}

}  // namespace

namespace {

TEST(LaneBalance, TheFirstStageCannotTakeTheErasLastWaveWithoutUpgradesOrEvolving) {
  LaneRun run;
  TimeLine& era = run.era();
  const int last = static_cast<int>(era.waves.size()) - 1;
  era.indexWave.setValue(static_cast<float>(last));
  era.selecetedWave = last;
  era.UpdateShower();
  run.StartBattle();
  ASSERT_TRUE(run.PlayToTheResult());
  EXPECT_EQ(run.level().lastOutcome, "lose");
}

}  // namespace
