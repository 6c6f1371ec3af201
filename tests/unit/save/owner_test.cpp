// The player's saved state has one owner: outside game/online/, no source file of the programs
// includes the preferences store or the document cache. Everything goes through PlayerData.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// Answers with one line per offending include, as path, line number and included name. The source
// root comes from a macro that the build has to define.
std::vector<std::string> StoreIncludesOutsideTheOwner() {
  namespace fs = std::filesystem;
  const fs::path root = LASHKAR_SOURCE_DIR;
  // Anchored at the start of the line, so an include behind // does not count; quotes and angle
  // brackets both do.
  const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  const std::vector<std::string> stores = {"engine/platform/PrefsStore.h", "game/online/Storage.h"};
  std::vector<std::string> found;
  for (const char* top : {"game", "apps"}) {
    for (const auto& e : fs::recursive_directory_iterator(root / top)) {
      if (!e.is_regular_file()) continue;
      const auto ext = e.path().extension();
      if (ext != ".h" && ext != ".cpp") continue;
      const auto rel = fs::relative(e.path(), root).generic_string();
      // rfind with position 0 is a prefix test. The generic form of the path uses forward slashes
      // on every platform, which the comparison relies on.
      if (rel.rfind("game/online/", 0) == 0) continue;
      std::ifstream in(e.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        const std::string named = m[1].str();
        for (const auto& s : stores) {
          const std::string file = fs::path(s).filename().string();
          // Catches the full path, the bare file name and any other route to it, such as
          // "../online/Storage.h". The slash before the name keeps a file like "CloudStorage.h"
          // from matching.
          if (named == s || named == file || named.ends_with("/" + file))
            found.push_back(rel + ":" + std::to_string(n) + " includes " + named);
        }
      }
    }
  }
  return found;
}

TEST(SavedStateOwner, NoFileOutsideTheOnlineFolderIncludesThePreferencesStoreOrTheDocumentCache) {
  const auto found = StoreIncludesOutsideTheOwner();
  std::string listing;
  for (const auto& f : found) listing += "\n  " + f;
  EXPECT_TRUE(found.empty()) << "go through game/online/PlayerData.h instead:" << listing;
}

}  // namespace
