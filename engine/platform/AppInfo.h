#pragma once
// The application's version text and package identifier. The game passes in the values it is built
// with; the engine does not see the game's compile definitions.
#include <string>
#include <utility>

namespace engine::platform {

class AppInfo {
public:
  static constexpr const char* kDefaultVersion = "0.1.0";
  static constexpr const char* kDefaultPackageId = "ir.korvel.lashkar";

  AppInfo() = default;
  AppInfo(std::string version, std::string packageId) : version_(std::move(version)), packageId_(std::move(packageId)) {}

  const std::string& Version() const { return version_; }
  const std::string& PackageId() const { return packageId_; }
  void SetVersion(std::string v) { version_ = std::move(v); }
  void SetPackageId(std::string id) { packageId_ = std::move(id); }

private:
  std::string version_ = kDefaultVersion;
  std::string packageId_ = kDefaultPackageId;
};

}  // namespace engine::platform
