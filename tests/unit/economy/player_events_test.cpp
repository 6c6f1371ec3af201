/*
 * Checks the static event hub that PlayerEvents offers: callbacks are registered with Listen,
 * called by Emit and removed with the token Listen returned. The listener list is shared by the
 * whole process, so the fixture clears it after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/economy/PlayerEvents.h"

namespace {

struct PlayerEventsTest : ::testing::Test {
  // The listeners capture locals of the test body by reference; left registered, they would be
  // called with dangling references by a later Emit.
  void TearDown() override { PlayerEvents::Reset(); }
};

TEST_F(PlayerEventsTest, ListenersHearEveryEventInTheOrderTheyListened) {
  std::vector<int> heard;
  PlayerEvents::Listen([&](const PlayerEvents::Event& e) { heard.push_back(10 + e.count); });
  PlayerEvents::Listen([&](const PlayerEvents::Event& e) { heard.push_back(20 + e.index); });
  // Count is 3 and index is 2, so the first listener records 10 + 3 = 13 and the second 20 + 2 =
  // 22. The tens tell who was called, and the sequence tells the order.
  PlayerEvents::Emit(PlayerEvents::Kind::SoldierSpawned, 3, 2);
  EXPECT_EQ(heard, (std::vector<int>{13, 22}));
}

TEST_F(PlayerEventsTest, AListenerThatLeavesDuringAnEventStopsHearingAfterIt) {
  int first = 0, second = 0;
  int token = 0;
  // The token is captured by reference because its value exists only once Listen has returned,
  // which is before the first Emit.
  token = PlayerEvents::Listen([&](const PlayerEvents::Event&) {
    ++first;
    PlayerEvents::Unlisten(token);
  });
  PlayerEvents::Listen([&](const PlayerEvents::Event&) { ++second; });
  PlayerEvents::Emit(PlayerEvents::Kind::EnemyDefeated);
  PlayerEvents::Emit(PlayerEvents::Kind::EnemyDefeated);
  EXPECT_EQ(first, 1);
  // Hearing both events shows that a removal in the middle of an Emit does not make the next
  // listener miss its turn.
  EXPECT_EQ(second, 2);
}

}  // namespace
