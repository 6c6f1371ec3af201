// Pictures of the league screen (real players and made-up ones below them) and of the name
// prompt keeping the server's refusal, rendered by lashkar-sim against a real lashkar-server:
// docs/screens/league.png and name_prompt.png when LASHKAR_UPDATE_SCREENS is set, else beside
// the test binary; a run never leaves files in the source tree.
#include <gtest/gtest.h>

#include <cstdlib>

#include "OnlineKit.h"
#include "game/economy/CurrencyManager.h"

using namespace online;

namespace {

std::filesystem::path Picture(const std::string& name) {
  const bool update = std::getenv("LASHKAR_UPDATE_SCREENS") != nullptr;
  const std::filesystem::path dir = update ? std::filesystem::path(LASHKAR_SOURCE_DIR) / "docs/screens"
                                           : std::filesystem::path(LASHKAR_BINARY_DIR) / "online_screens";
  std::filesystem::create_directories(dir);
  return dir / (name + ".png");
}

// Over the league screen, which the runs open at the start (--set league.open=true: its tab opens
// only further on in the eras).
std::vector<Json> Name(const std::string& name, double at) {
  const Spots s = FindSpots();
  std::vector<Json> in = TapAt(at + 0.5, s.nameField);
  in.push_back({{"at", at + 0.7}, {"text", name}});
  auto submit = TapAt(at + 1.0, s.nameSubmit);
  in.insert(in.end(), submit.begin(), submit.end());
  return in;
}

TEST(OnlineScreens, TheLeagueScreenAndTheNamePrompt) {
  TempDir dir;
  Server server(dir.path() / "server");
  const char* names[] = {"Rostam", "تهمینه", "Gordafarid", "سهراب", "Esfandiar", "Kaveh"};
  for (int i = 0; i < 6; ++i) {
    const std::string device = "screens-player-" + std::to_string(100 + i);
    ASSERT_EQ(Account(server.port(), device).Rename(names[i]), 200);
    ASSERT_EQ(Account(server.port(), device).Score("Silver", 260 - 17 * i), 200);
  }
  const auto me = dir.path() / "me";
  const std::vector<std::string> returning = {"--set", "tutorial.skip=true"};
  // The player names the army, then wins cups enough for the second league.
  auto first = RunSim(me, ServerArgs(server.port(), {"--set", "tutorial.skip=true", "--seconds", "3", "--set", "league.open=true"}),
                      Name("سردار", 0.5));
  ASSERT_EQ(first.exitCode, 0) << first.output;
  ASSERT_EQ(first.state["online"]["league"]["name"], "سردار");
  {
    // Cups as the arena would have paid them (a saved amount, read back at the next start).
    GameRun run(me, 1, false, {}, ServerArgs(server.port()));
    CurrencyManager::Instance()->AddCurrency(static_cast<int>(SpecialData::NameCurrency::Cup), 230, "", "");
    Play(run, 0.5);
  }
  const auto league = Picture("league");
  auto shown = RunSim(me, ServerArgs(server.port(), {"--set", "tutorial.skip=true", "--seconds", "2", "--set",
                                                     "league.open=true", "--screenshot", league.string()}));
  ASSERT_EQ(shown.exitCode, 0) << shown.output;
  EXPECT_TRUE(shown.state["online"]["league"]["ladderFromServer"].get<bool>());
  EXPECT_EQ(shown.state["online"]["league"]["league"], "Silver");
  EXPECT_GT(std::filesystem::file_size(league), 20000u);

  // A new player asks for a name that is taken: the prompt stays with the server's word.
  const auto prompt = Picture("name_prompt");
  auto refused = RunSim(dir.path() / "newcomer",
                        ServerArgs(server.port(), {"--set", "tutorial.skip=true", "--seconds", "2", "--set",
                                                   "league.open=true", "--screenshot", prompt.string()}),
                        Name("Rostam", 0.3));
  ASSERT_EQ(refused.exitCode, 0) << refused.output;
  EXPECT_TRUE(refused.state["online"]["league"]["namePrompt"].get<bool>());
  EXPECT_EQ(refused.state["online"]["league"]["name"], "");
  EXPECT_GT(std::filesystem::file_size(prompt), 20000u);
}

}  // namespace
