#pragma once
// The device's unique identifier: a random UUID (version 4) made at first start and kept in the
// data directory. The game signs in with it, so it must stay the same from run to run.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine::platform {

class DeviceId {
public:
  static constexpr const char* kFileName = "device-id";

  // Reads the id kept in the data directory; makes and stores a new one when there is none or the
  // file is damaged (logged). The id is returned even when it could not be stored (logged).
  static std::string LoadOrCreate(const std::filesystem::path& dataDir);

  // A fresh random UUID v4 in the canonical lowercase form.
  static std::string NewUuidV4();

  // 8-4-4-4-12 hexadecimal digits.
  static bool IsUuid(std::string_view text);
};

}  // namespace engine::platform
