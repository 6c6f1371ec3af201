/*
 * Reads one JSON content file by name through the engine's reader.
 */
#include "game/base/Content.h"

nlohmann::json LoadContentFile(const std::filesystem::path& contentDir, const std::string& name) {
  return engine::ReadJsonFile(contentDir / name);
}
