#pragma once
// The platform services the game runs on, wired once by the game's start-up (desktop today,
// Android later). Game code reaches device services only through here.
#include <filesystem>

namespace engine::platform {
class PrefsStore;
class IDevice;
class Settings;
}  // namespace engine::platform
class IAnalytics;
namespace engine::audio {
class Mixer;
}

struct GameServices {
  engine::platform::PrefsStore* prefs = nullptr;
  engine::platform::IDevice* device = nullptr;
  engine::platform::Settings* settings = nullptr;
  IAnalytics* analytics = nullptr;
  engine::audio::Mixer* mixer = nullptr;
  std::filesystem::path dataDir;
  std::filesystem::path contentDir;
  std::filesystem::path assetDir;  // generated assets: atlas, sounds, fonts

  static GameServices& Get();
};
