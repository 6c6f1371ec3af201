#pragma once
// Shared pieces of the language tests: the real tables, and a game world to put a controller in.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "GameFixture.h"
#include "game/presentation/LanguageController.h"

namespace language_test {

inline std::filesystem::path ContentDir() { return LASHKAR_SOURCE_DIR "/content"; }

inline nlohmann::json ReadJson(const std::filesystem::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in);
}

inline void WriteJson(const std::filesystem::path& p, const nlohmann::json& j) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << j.dump(2);
}

// The real game booted in a temporary data directory, with the player-data store the saved
// language index lives in. A controller the boot made is removed, so each test makes its own
// from the content it wants.
struct World {
  TempDir dir;
  GameRun run{dir.path()};
  World() { RemoveController(); }
  engine::Scene& scene() { return run.scene(); }
  void RemoveController() {
    using Korvel::system::Language::LanguageController;
    while (auto* c = scene().FindObjectOfType<LanguageController>(true)) scene().DestroyImmediate(&c->gameObject());
  }
};

}  // namespace language_test
