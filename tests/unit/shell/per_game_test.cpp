// Nothing keeps a list of what to put back between two games: a class that can reset its
// process-wide state must register that reset with PerGame beside it, or a second game in the
// process inherits the first one's state (tests/scenario/two_games.cpp shows the effect).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PerGame, EveryClassThatCanResetItsStaticsRegistersTheReset) {
  const std::filesystem::path game = std::filesystem::path(LASHKAR_SOURCE_DIR) / "game";
  const std::regex declares(R"(static\s+void\s+(ResetStatics|Reset)\s*\()");
  std::vector<std::string> found, missing;
  for (const auto& e : std::filesystem::recursive_directory_iterator(game)) {
    if (e.path().extension() != ".h") continue;
    const std::string header = Read(e.path());
    if (!std::regex_search(header, declares)) continue;
    found.push_back(e.path().filename().string());
    auto source = e.path();
    source.replace_extension(".cpp");
    const std::string both = header + (std::filesystem::exists(source) ? Read(source) : std::string());
    if (both.find("PerGame::OnReset") == std::string::npos) missing.push_back(e.path().lexically_relative(game).string());
  }
  EXPECT_GE(found.size(), 5u) << "the scan should see the game's resettable classes";
  EXPECT_TRUE(missing.empty()) << "declares a reset but never registers it with PerGame: " << ::testing::PrintToString(missing);
}

}  // namespace
