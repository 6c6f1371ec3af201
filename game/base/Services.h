#pragma once
// The platform services the game runs on. The running Game owns them, wires them here at its
// start (desktop today, Android later) and takes them back at its end (a PerGame reset), so they
// read as null between games. Game code reaches device services only through here.
#include <filesystem>
#include <string>

namespace engine::platform {
class IDevice;
class Settings;
class ISecretStore;
}  // namespace engine::platform
namespace engine::net {
class HttpClient;
}
class IAnalytics;
class PlayerData;
namespace engine::audio {
class Mixer;
}

struct GameServices {
  PlayerData* player = nullptr;  // every saved value of the player
  std::string deviceId;          // the device's id, kept in the data directory
  engine::platform::IDevice* device = nullptr;
  engine::platform::Settings* settings = nullptr;
  IAnalytics* analytics = nullptr;
  engine::audio::Mixer* mixer = nullptr;
  engine::net::HttpClient* http = nullptr;             // the maker's services (completions on the main thread)
  engine::platform::ISecretStore* secrets = nullptr;  // tokens; never the preferences
  std::filesystem::path dataDir;
  std::filesystem::path contentDir;
  std::filesystem::path assetDir;  // generated assets: atlas, sounds, fonts

  static GameServices& Get();
};
