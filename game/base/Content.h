#pragma once
// Strict reading of our JSON content (the engine's strict reader): an unknown key, a missing
// required value or a wrong type is an error that names the file and the path inside it, raised
// at load time.
#include <filesystem>
#include <string>

#include "engine/core/StrictJson.h"

using ContentError = engine::JsonError;
// One JSON object being read; every key read is remembered so Finish() can reject the rest.
using ContentNode = engine::JsonNode;

// Loads a content file from the content directory; a file that is missing or is not JSON is an error.
nlohmann::json LoadContentFile(const std::filesystem::path& contentDir, const std::string& name);
