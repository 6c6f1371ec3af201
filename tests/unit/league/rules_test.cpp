// The league's rules on their own: which league a cup count is in, the rank worked out from the
// cups (in 64-bit arithmetic), the made-up ladder around the player, the server's records as the
// ladder, the made-up names, and what the name prompt accepts.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"
#include "engine/text/Utf8.h"
#include "game/league/BotNames.h"
#include "game/league/LeaderBord.h"
#include "game/league/UserNameRules.h"
#include "game/online/NakamaLeaderBord.h"

namespace {

using Leage = LeaderBord::Leage;
using User = LeaderBord::User;

const std::vector<Leage> kLeagues = {{"Bronze", "", 100, 1000}, {"Silver", "", 300, 800}, {"Gold", "", 600, 50}};

TEST(LeagueRules, ACupCountBelongsToTheFirstLeagueThatHoldsItAndThePastTheTableToTheLast) {
  struct Case {
    int cup, league;
  } cases[] = {{0, 0}, {100, 0}, {101, 1}, {300, 1}, {301, 2}, {600, 2}, {5000000, 2}};
  for (const auto& c : cases) EXPECT_EQ(LeaderBord::FindLeage(kLeagues, c.cup), c.league) << c.cup;
}

TEST(LeagueRules, TheWorkedOutRankFollowsTheFormulaWithoutOverflowingAndNeverFallsBelowOne) {
  const std::vector<Leage> big = {{"A", "", 100, 1000}, {"B", "", 2000000000, 1000000}};
  struct Case {
    const std::vector<Leage>* table;
    int index, cup, rank;
  } cases[] = {
      {&kLeagues, 0, 30, 700},          // 1000 - 1000 * 30 / 100
      {&kLeagues, 0, 0, 990},           // no cups count as one: 1000 - 1000 / 100
      {&kLeagues, 1, 100, 796},         // the league's first cup: 800 - 800 * 1 / 200
      {&kLeagues, 0, 100, 1},           // the league's top
      {&kLeagues, 2, 4000, 1},          // far past the last league
      // 1,000,000 players times a progress of 1.9e9 does not fit 32 bits.
      {&big, 1, 1900000000, 50001},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LeaderBord::ComputeRank(*c.table, c.index, c.cup), c.rank) << c.cup;
}

struct Ladder : ::testing::Test {
  int n = 0;
  std::function<std::string()> name = [this] { return "bot" + std::to_string(n++); };
  std::function<int(int, int)> lowest = [](int lo, int) { return lo; };
};

TEST_F(Ladder, TheMadeUpLadderHasBotsAboveAndBelowInRankAndCupOrder) {
  const auto users = LeaderBord::BotLadder(kLeagues[0], "Me", 30, 700, 15, name, lowest);
  ASSERT_EQ(users.size(), 31u);
  EXPECT_EQ(users[15].name, "Me");
  EXPECT_TRUE(users[15].player);
  for (size_t i = 0; i < users.size(); ++i) {
    EXPECT_EQ(users[i].rank, 685 + static_cast<int>(i));
    EXPECT_EQ(users[i].player, i == 15);
    if (i > 0) {
      EXPECT_GE(users[i - 1].cup, users[i].cup);
    }
  }
  EXPECT_EQ(users[14].cup, 32);  // two more than the player
  EXPECT_EQ(users[16].cup, 28);
}

TEST_F(Ladder, AtTheLeaguesTopOneBotStandsAboveAndNearRankOneNoneAboveIt) {
  auto top = LeaderBord::BotLadder(kLeagues[0], "Me", 100, 1, 15, name, lowest);
  EXPECT_EQ(top.front().name, "Me") << "rank 1 has nobody above";
  auto atMax = LeaderBord::BotLadder(kLeagues[0], "Me", 100, 40, 15, name, lowest);
  ASSERT_EQ(atMax.size(), 17u);  // one above, the player, fifteen below
  EXPECT_EQ(atMax[0].cup, 100) << "no bot has more than the league's most";
  EXPECT_EQ(atMax[1].name, "Me");
  auto near = LeaderBord::BotLadder(kLeagues[0], "Me", 50, 3, 15, name, lowest);
  EXPECT_EQ(near.front().rank, 1);
  EXPECT_EQ(near[2].name, "Me");
  // Cups never go below none.
  auto poor = LeaderBord::BotLadder(kLeagues[0], "Me", 0, 990, 15, name, [](int, int hi) { return hi - 1; });
  EXPECT_EQ(poor.back().cup, 0);
}

TEST_F(Ladder, TheServersRecordsAreTheLadderWithThePlayerFoundByUserIdAndBotsBelowThem) {
  using R = Nakama::LeaderboardUserData;
  const std::vector<R> records = {{"u-1", "Sara", 90, 1}, {"u-me", "Sara", 40, 2}, {"u-3", "", 10, 3}};
  auto users = LeaderBord::RealLadder(records, "u-me", 6, name, lowest);
  ASSERT_TRUE(users);
  ASSERT_EQ(users->size(), 6u);
  EXPECT_FALSE((*users)[0].player) << "the same name, another player";
  EXPECT_TRUE((*users)[1].player);
  EXPECT_EQ((*users)[2].name, "bot0") << "a record without a name gets a made-up one";
  EXPECT_EQ((*users)[3].rank, 4);
  EXPECT_EQ((*users)[3].cup, 8);
  EXPECT_EQ((*users)[5].cup, 4);
  // Not the player's league (no record of the player), or the player alone: no ladder from the server.
  EXPECT_FALSE(LeaderBord::RealLadder({records[0], records[2]}, "u-me", 6, name, lowest));
  EXPECT_FALSE(LeaderBord::RealLadder({records[1]}, "u-me", 6, name, lowest));
  EXPECT_FALSE(LeaderBord::RealLadder({}, "u-me", 6, name, lowest));
  // More records than rows: the rows the screen shows.
  EXPECT_EQ(LeaderBord::RealLadder(records, "u-me", 2, name, lowest)->size(), 2u);
}

TEST(BotNamesTest, TheFirst208AreAllDifferentAndTheNextRoundStartsOver) {
  BotNames names;
  engine::Random random(42);
  std::set<std::string> seen;
  for (int i = 0; i < 208; ++i) seen.insert(names.GetRandomname(random));
  EXPECT_EQ(seen.size(), 208u);
  EXPECT_EQ(seen, std::set<std::string>(BotNames::FakeNames().begin(), BotNames::FakeNames().end()));
  EXPECT_TRUE(names.fakeName.empty());
  EXPECT_EQ(seen.count(names.GetRandomname(random)), 1u);
  EXPECT_EQ(names.fakeName.size(), 207u);
  // The one name with a zero-width non-joiner between its halves.
  EXPECT_EQ(seen.count("فرزاد+بی\u200cباک"), 1u);
}

TEST(UserNameRulesTest, ANameIsTrimmedBoundedAndFreeOfHiddenCharacters) {
  using user_name::Verdict;
  struct Case {
    const char* typed;
    Verdict verdict;
    const char* name;
  } cases[] = {
      {"", Verdict::Empty, ""},
      {" \u00a0 \t", Verdict::Empty, ""},
      {"  رستم  ", Verdict::Ok, "رستم"},
      {"Sohrab No1", Verdict::Ok, "Sohrab No1"},
      {"بی\u200cباک", Verdict::Ok, "بی\u200cباک"},
      {"abcdefghijklmnop", Verdict::Ok, "abcdefghijklmnop"},  // 16
      {"abcdefghijklmnopq", Verdict::TooLong, "abcdefghijklmnopq"},
      {"نامنامنامنامنامنام", Verdict::TooLong, "نامنامنامنامنامنام"},
      {"ab\u202Ecd", Verdict::BadCharacter, "ab\u202Ecd"},
      {"ab\u2067cd", Verdict::BadCharacter, "ab\u2067cd"},
      {"ab\u200Fcd", Verdict::BadCharacter, "ab\u200Fcd"},
      {"a\nb", Verdict::BadCharacter, "a\nb"},
      {"a\x01" "b", Verdict::BadCharacter, "a\x01" "b"},
      {"a\xff" "b", Verdict::BadCharacter, "a\xef\xbf\xbd" "b"},  // broken bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto r = user_name::Check(c.typed);
    EXPECT_EQ(r.verdict, c.verdict);
    EXPECT_EQ(r.name, c.name);
  }
}

TEST(PlainTextTest, AnotherPlayersNameLosesWhatHidesAndIsCut) {
  EXPECT_EQ(engine::text::PlainText("\u202Eevil\u202C", 24), "evil");
  EXPECT_EQ(engine::text::PlainText("  a\u0007b  ", 24), "ab");
  EXPECT_EQ(engine::text::PlainText("بی\u200cباک", 24), "بی\u200cباک");
  EXPECT_EQ(engine::text::PlainText("abcdef", 3), "abc");
}

TEST(RankAnimation, TheShownRankMovesToTheTargetOverItsTime) {
  LeaderBord::LerpFloat l;
  l.Set(100, 1, false);
  l.Calculate(0.5f);
  EXPECT_FLOAT_EQ(l.nowValue, 0);
  l.Calculate(0.5f);
  EXPECT_FLOAT_EQ(l.nowValue, 50);
  l.Calculate(0.5f);
  l.Calculate(0.5f);
  EXPECT_FLOAT_EQ(l.nowValue, 100);
  l.Set(40, 1, true);
  EXPECT_FLOAT_EQ(l.target, -40);
}

}  // namespace
