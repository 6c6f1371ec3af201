// Daily missions on the real game: the day's chain, what counts, the claim, and the whole local
// date the chain belongs to, across restarts with the clock moved or the stored date edited.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "game/economy/PlayerEvents.h"
#include "game/presentation/TutorialManager.h"
#include "unit/rewards/RewardKit.h"

using namespace reward_test;
using PlayerEvents::Kind;

namespace {

// Starts the real game for each test and drives the daily missions with player events. An event
// that fits the mission at the front of missionSelected raises its count; at the target
// readyReward is set, and a claim pays, moves the mission to claimed and brings the next one
// forward. The tests follow that path through the panel, the banner and the saved record. Restart
// loads the game again from the same store, so what holds after it was really saved.
struct Missions : RewardRun, ::testing::Test {
  DailyMission& m() { return missions(); }
  // Needs a chain that is not empty, so it must not be called after the fifth claim. A claim
  // changes which mission this is, so tests copy what they need beforehand.
  const DailyMission::Item& Current() { return m().missionSelected.front(); }
  // The lane battle's event for the current mission's kind, as often as asked.
  void Do(const std::string& kind, int times) {
    for (int i = 0; i < times; ++i) {
      if (kind == "Defeat_Enemy") PlayerEvents::Emit(Kind::EnemyDefeated);
      // The last number picks the soldier, 0 for the first to 2 for the third. Spawn_Units accepts
      // any of them, so 2 is just one choice.
      if (kind == "Spawn_Units") PlayerEvents::Emit(Kind::SoldierSpawned, 1, 2);
      if (kind == "Spawn_FirtsSoldier") PlayerEvents::Emit(Kind::SoldierSpawned, 1, 0);
      if (kind == "Spawn_SecondSoldier") PlayerEvents::Emit(Kind::SoldierSpawned, 1, 1);
      if (kind == "Spawn_ThirdSoldier") PlayerEvents::Emit(Kind::SoldierSpawned, 1, 2);
    }
  }
  // An event that is not the current mission's.
  void DoOther() {
    const std::string& kind = Current().name;
    if (kind != "Defeat_Enemy")
      PlayerEvents::Emit(Kind::EnemyDefeated);
    else
      PlayerEvents::Emit(Kind::MergeBattleWon);
  }
};

TEST_F(Missions, ADayHasAChainOfFiveDifferentMissions) {
  ASSERT_EQ(m().missionSelected.size(), 5u);
  std::set<std::string> kinds;
  for (auto& i : m().missionSelected) {
    kinds.insert(i.name);
    EXPECT_EQ(i.now, 0);
    EXPECT_FALSE(i.title.empty());
    EXPECT_EQ(i.title.find("S1"), std::string::npos);  // placeholders take the soldiers' names
  }
  EXPECT_EQ(kinds.size(), 5u);
  EXPECT_EQ(m().day, DailyMission::Today());
  // The first number includes the mission in hand: none claimed reads 1/5, one claimed 2/5. With
  // all five claimed it stays at 5/5.
  EXPECT_EQ(m().doneCount(), "1/5");
}

TEST_F(Missions, OnlyTheCurrentMissionCountsAndAReachedOneWaitsForItsClaim) {
  const int target = Current().capecity;
  DoOther();
  EXPECT_EQ(Current().now, 0);
  Do(Current().name, target - 1);
  EXPECT_EQ(Current().now, target - 1);
  EXPECT_FALSE(m().readyReward);
  // The count stood one short of the target, so three more events would pass it by two; it stops
  // at the target.
  Do(Current().name, 3);
  EXPECT_EQ(Current().now, target);
  EXPECT_TRUE(m().readyReward);
  // The second mission does not count before the first is claimed.
  const std::string second = m().missionSelected[1].name;
  Do(second, 1);
  EXPECT_EQ(m().missionSelected[1].now, 0);
}

TEST_F(Missions, ACountIsCommittedWithItsFrame) {
  const std::string kind = Current().name;
  Do(kind, 3);
  EXPECT_TRUE(player().pending());
  // Counts are only pending until the frame ends; advancing one frame writes them.
  run().Advance(1.0 / 60);
  EXPECT_FALSE(player().pending());
  EXPECT_EQ(Stored(save_keys::DailyChain.For())["items"][0]["now"], 3);
}

TEST_F(Missions, TheBannerReadsTheTitleAndTheProgress) {
  GameManager::SetState(GameManagerState::MainMenu);
  Do(Current().name, 2);
  auto* shower = m().shower;
  ASSERT_TRUE(shower->root->activeSelf());
  EXPECT_EQ(shower->name_txt->text, Current().title + " 2/" + std::to_string(Current().capecity));
  EXPECT_EQ(shower->countDone_txt->text, "1/5");
  GameManager::SetState(GameManagerState::Game_Merge);
  EXPECT_FALSE(shower->root->activeSelf());
}

TEST_F(Missions, AClaimPaysAtOnceAndTheCoinsOnlyShowIt) {
  // The reward and the name are copied now, since the claim takes this mission off the front of
  // the chain.
  const auto reward = *m().RewardOf(Current());
  const std::string first = Current().name;
  Do(first, Current().capecity);
  m().panel->Open();
  ASSERT_NE(m().panel->claim_btn, nullptr);
  const BigDouble before = Amount(reward.type);
  m().panel->claim_btn->onClick.Invoke();
  EXPECT_EQ(Amount(reward.type), before + reward.count);
  EXPECT_EQ(m().missionSelected.size(), 4u);
  EXPECT_EQ(m().claimed.size(), 1u);
  EXPECT_EQ(m().doneCount(), "2/5");
  EXPECT_FALSE(m().readyReward);
  // Saved with the claim: a restart right away neither pays again nor brings the mission back.
  Restart();
  EXPECT_EQ(Amount(reward.type), before + reward.count);
  EXPECT_EQ(m().missionSelected.size(), 4u);
  EXPECT_EQ(m().claimed.front().name, first);
  // The mission now in front has no progress, so this claim must pay nothing.
  m().Claim();
  EXPECT_EQ(Amount(reward.type), before + reward.count);
}

TEST_F(Missions, ARestartTheSameDayKeepsTheChainItsProgressAndItsClaim) {
  const auto chain = m().missionSelected;
  Do(Current().name, Current().capecity);
  Restart();
  ASSERT_EQ(m().missionSelected.size(), chain.size());
  for (size_t i = 0; i < chain.size(); ++i) EXPECT_EQ(m().missionSelected[i].name, chain[i].name);
  EXPECT_EQ(Current().now, Current().capecity);
  EXPECT_TRUE(m().readyReward);
}

TEST_F(Missions, AChainFromTheSameDayOfAnotherMonthIsReplaced) {
  Do(Current().name, 2);
  // The stored date moved back one month, the day of the month kept.
  auto saved = Stored(save_keys::DailyChain.For());
  const std::string today = saved["day"];
  int y = std::stoi(today.substr(0, 4)), mo = std::stoi(today.substr(5, 2));
  // January counts down to month 0, which becomes December of the year before. The day stays as it
  // is, so only a comparison of the whole date can tell the two apart.
  if (--mo == 0) mo = 12, --y;
  char lastMonth[48];
  std::snprintf(lastMonth, sizeof lastMonth, "%04d-%02d-%s", y, mo, today.substr(8, 2).c_str());
  saved["day"] = lastMonth;
  RestartEditing([&](engine::platform::PrefsStore& s) { s.SetString(save_keys::DailyChain.For(), saved.dump()); });
  EXPECT_EQ(m().day, today);
  for (auto& i : m().missionSelected) EXPECT_EQ(i.now, 0);
  EXPECT_EQ(m().missionSelected.size(), 5u);
  EXPECT_EQ(m().claimed.size(), 0u);
}

TEST_F(Missions, TheNextDayBringsANewChainAlsoWhileTheGameRuns) {
  // Some progress first, so that the zero after the date change shows a new chain and not an
  // untouched old one.
  Do(Current().name, 1);
  Clock::Advance(std::chrono::hours(24));
  Restart();
  EXPECT_EQ(m().day, DailyMission::Today());
  EXPECT_EQ(Current().now, 0);
  Do(Current().name, 1);
  Clock::Advance(std::chrono::hours(24));
  m().panel->Open();  // no restart: opening the panel notices the new day
  EXPECT_EQ(m().day, DailyMission::Today());
  EXPECT_EQ(Current().now, 0);
}

TEST_F(Missions, TargetsGrowWithTheStageOfTheEra) {
  DailyMission::stageIndex = [] { return 4; };  // the era manager's answer
  // Today's chain was built with its targets before the hook was set. Moving on a day makes
  // EnsureToday build another: with stage 4, a default of 10 would become 14.
  Clock::Advance(std::chrono::hours(24));
  m().EnsureToday();
  for (auto& i : m().missionSelected) {
    const auto* data = m().Findreward(i.name);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(i.capecity, data->defaultValue + 4) << i.name;
  }
}

TEST_F(Missions, NothingCountsBeforeTheTutorialReachesTheMissions) {
  auto* tutorial = TutorialManager::Get();
  ASSERT_NE(tutorial, nullptr);
  tutorial->state = m().startMission - 1;
  // The capture must be in place before the events, so that the log can show the tutorial was what
  // held the count at 0.
  engine::log::Capture cap;
  Do(Current().name, 3);
  EXPECT_EQ(Current().now, 0);
  EXPECT_TRUE(cap.Contains("Turorial Block Mission"));
}

TEST_F(Missions, TheLaneSoldierButtonsCountTheirOwnMissionAndEverySoldierSent) {
  // Put both kinds at the head of the chain in turn.
  auto& chain = m().missionSelected;
  // Gives the position of a kind, or the chain's size if it is missing. The swaps below index with
  // the result, so they rely on the day's chain holding both kinds.
  auto at = [&](const char* name) {
    for (size_t i = 0; i < chain.size(); ++i)
      if (chain[i].name == name) return i;
    return chain.size();
  };
  std::swap(chain[0], chain[at("Spawn_SecondSoldier")]);
  PlayerEvents::Emit(Kind::SoldierSpawned, 1, 1);
  PlayerEvents::Emit(Kind::SoldierSpawned, 1, 0);
  EXPECT_EQ(Current().now, 1);
  // The second soldier's mission above took one of two events; this one takes both, whichever
  // soldier was sent.
  std::swap(chain[0], chain[at("Spawn_Units")]);
  PlayerEvents::Emit(Kind::SoldierSpawned, 1, 0);
  PlayerEvents::Emit(Kind::SoldierSpawned, 1, 2);
  EXPECT_EQ(Current().now, 2);
}

TEST_F(Missions, TheLastClaimEmptiesTheChainUntilTomorrow) {
  for (int k = 0; k < 5; ++k) {
    Do(Current().name, Current().capecity);
    m().Claim();
  }
  EXPECT_TRUE(m().missionSelected.empty());
  EXPECT_EQ(m().doneCount(), "5/5");
  m().panel->Open();
  EXPECT_TRUE(m().panel->allDone_txt->gameObject().activeSelf());
  EXPECT_EQ(m().panel->claim_btn, nullptr);
  // On the same day an empty chain with five claims means finished, not absent, so a restart must
  // not deal a new one.
  Restart();
  EXPECT_TRUE(m().missionSelected.empty());
  EXPECT_EQ(m().claimed.size(), 5u);
}

}  // namespace
