// Two players on one machine, each with a data directory of their own, and one lashkar-server,
// all real processes: each names an army on the league screen, builds it and quits; then each
// meets the other's army as the opponent, and both stand on the league ladder under their names.
#include <gtest/gtest.h>

#include "OnlineKit.h"

using namespace online;

namespace {

// The league's tab opens only further on in the eras: these players have the league screen
// opened for them at the start (--set league.open=true).
// Names the army over the league screen, goes back to the board and buys `soldiers`.
std::vector<Json> NameAndBuild(const std::string& name, int soldiers) {
  const Spots s = FindSpots();
  std::vector<Json> in;
  auto add = [&](std::vector<Json> lines) { in.insert(in.end(), lines.begin(), lines.end()); };
  add(TapAt(1.0, s.nameField));
  in.push_back({{"at", 1.2}, {"text", name}});
  add(TapAt(1.5, s.nameSubmit));
  add(TapAt(2.0, s.boardTab));
  // Each purchase, then a tap that closes the new soldier's banner (it holds every touch).
  for (int i = 0; i < soldiers; ++i) {
    add(TapAt(2.5 + 0.8 * i, s.make));
    add(TapAt(2.85 + 0.8 * i, {540, 960}));
  }
  return in;
}

std::vector<Json> SearchAndLookAtTheLeague() {
  const Spots s = FindSpots();
  std::vector<Json> in = TapAt(0.5, s.play);
  return in;
}

TEST(TwoPlayers, MeetEachOthersArmiesAndStandOnTheLadderUnderTheirNames) {
  TempDir dir;
  Server server(dir.path() / "server");
  const auto a = dir.path() / "a", b = dir.path() / "b";
  const std::vector<std::string> returning = {"--set", "tutorial.skip=true", "--seconds", "5", "--set", "league.open=true"};
  const auto args = ServerArgs(server.port(), returning);

  const auto firstA = RunSim(a, args, NameAndBuild("سردار", 3));
  ASSERT_EQ(firstA.exitCode, 0) << firstA.output;
  const auto firstB = RunSim(b, args, NameAndBuild("Pahlavan", 2));
  ASSERT_EQ(firstB.exitCode, 0) << firstB.output;
  EXPECT_EQ(firstA.state["online"]["league"]["name"], "سردار");
  EXPECT_EQ(firstB.state["online"]["league"]["name"], "Pahlavan");
  ASSERT_EQ(firstA.state["mergeArena"]["army"].size(), 3u);
  ASSERT_EQ(firstB.state["mergeArena"]["army"].size(), 2u);
  // Everything went up at the quit.
  EXPECT_EQ(firstA.state["online"]["pendingUploads"], Json::array());
  EXPECT_EQ(firstB.state["online"]["pendingUploads"], Json::array());

  // Each searches once: the league holds one other player, whose army is mirrored onto the enemy half.
  for (auto [me, other, otherName] : {std::tuple{a, firstB, "Pahlavan"}, std::tuple{b, firstA, "سردار"}}) {
    SCOPED_TRACE(me.filename().string());
    const auto run = RunSim(me, ServerArgs(server.port(), {"--set", "tutorial.skip=true", "--seconds", "3"}),
                            SearchAndLookAtTheLeague());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Json& opponent = run.state["mergeArena"]["opponent"];
    ASSERT_TRUE(opponent.is_object()) << run.state.dump(2);
    EXPECT_EQ(opponent["source"], "player");
    EXPECT_EQ(opponent["name"], otherName);
    const Json& theirs = other.state["mergeArena"]["army"];
    ASSERT_EQ(opponent["units"].size(), theirs.size());
    for (size_t i = 0; i < theirs.size(); ++i) {
      EXPECT_EQ(opponent["units"][i]["name"], theirs[i]["name"]);
      EXPECT_NEAR(opponent["units"][i]["x"].get<double>(), -theirs[i]["x"].get<double>(), 1e-3);
      EXPECT_NEAR(opponent["units"][i]["y"].get<double>(), theirs[i]["y"].get<double>(), 1e-3);
    }
  }

  // The ladder of either shows both, by their names, the player's own row marked.
  for (const auto& [me, myName, otherName] : {std::tuple{a, "سردار", "Pahlavan"}, std::tuple{b, "Pahlavan", "سردار"}}) {
    SCOPED_TRACE(myName);
    const auto run = RunSim(me, ServerArgs(server.port(), {"--set", "tutorial.skip=true", "--seconds", "2", "--set", "league.open=true"}));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Json& league = run.state["online"]["league"];
    EXPECT_TRUE(league["ladderFromServer"].get<bool>());
    EXPECT_EQ(league["league"], "Bronze");
    std::vector<std::string> mine, others;
    for (const auto& row : league["ladder"]) (row["player"].get<bool>() ? mine : others).push_back(row["name"]);
    EXPECT_EQ(mine, std::vector<std::string>{myName});
    EXPECT_NE(std::find(others.begin(), others.end(), otherName), others.end());
    EXPECT_EQ(league["ladder"].size(), 31u);
    EXPECT_FALSE(league["namePrompt"].get<bool>());
  }
}

}  // namespace
