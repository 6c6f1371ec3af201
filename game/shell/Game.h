#pragma once
// One run of the game: wires the platform services, builds the scene in its start-up order and
// drives frames. The desktop window, the headless simulator and the scenario tests all use it.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"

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
class NakamaController;
class ServerOpponents;

struct GameOptions {
  std::vector<std::string> args;  // command line (for --data-dir and --set key=value)
  std::filesystem::path dataDir;  // empty: resolved from args, LASHKAR_DATA_DIR, XDG
  std::filesystem::path contentDir;
  std::filesystem::path assetDir;
  std::uint64_t seed = 1;
  bool headless = true;          // no window, no sound card
  bool offscreen = false;        // headless but rendering (for screenshots)
  std::shared_ptr<engine::platform::IDevice> device;  // null: the desktop device
  // Told the number of each commit of the player data before and after it is made (from the first
  // one, during Boot): lashkar-sim's kill points and commit log.
  std::function<void(std::uint64_t)> beforeCommit;
  std::function<void(std::uint64_t)> afterCommit;
};

namespace engine::render {
class IRenderer;
class RenderSystem;
class SdlRenderer;
}  // namespace engine::render
namespace engine::ui {
class UISystem;
}
namespace engine::audio {
class Mixer;
class AudioDevice;
}

class Game {
public:
  explicit Game(GameOptions options);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Builds the scene; false (with a log line) when content, the settings or the data directory
  // are unusable.
  bool Boot();
  // One frame; the writes it made are committed at its end.
  void Frame(float dt);
  // The normal way out: the quit broadcast (and its saves) runs, then everything is committed.
  void Quit();
  bool quitRequested() const { return scene_.input.quitRequested(); }
  // The desktop window's loop: events, frame, pacing, until the window closes.
  void RunWindow();
  // Writes the last rendered frame (offscreen or window) to a PNG.
  bool Screenshot(const std::string& path, std::string* error = nullptr);
  engine::audio::Mixer* mixer() { return mixer_.get(); }

  engine::Scene& scene() { return scene_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  // The player's saved state (null before Boot).
  PlayerData* player() { return player_.get(); }
  // The game server connection (null before Boot).
  NakamaController* nakama() { return nakama_; }
  // What a player owns and sees, for the simulator's --state and for tests.
  nlohmann::json Snapshot() const;

  static std::filesystem::path DefaultContentDir();
  static std::filesystem::path DefaultAssetDir();

private:
  bool CheckSettings();
  void StartEngine();
  void StartConnection(const std::string& deviceId);
  void BuildScene();
  // The scene again from the documents as they are now (a later server copy arrived).
  void ReloadScene();
  void BuildOnline();

  GameOptions options_;
  std::filesystem::path dataDir_;
  engine::Scene scene_;
  std::unique_ptr<PlayerData> player_;
  std::shared_ptr<engine::platform::IDevice> device_;
  std::unique_ptr<engine::platform::Settings> settings_;
  std::unique_ptr<IAnalytics> analytics_;
  NakamaController* nakama_ = nullptr;  // kept across scene loads, destroyed with the scene
  std::unique_ptr<ServerOpponents> opponents_;
  std::unique_ptr<engine::platform::ISecretStore> secrets_;
  std::unique_ptr<engine::net::HttpClient> http_;  // after the scene: gone before it
  engine::render::SdlRenderer* window_ = nullptr;
  std::unique_ptr<engine::render::RenderSystem> render_;
  std::unique_ptr<engine::ui::UISystem> ui_;
  std::unique_ptr<engine::audio::Mixer> mixer_;
  std::unique_ptr<engine::audio::AudioDevice> audio_;
  bool booted_ = false;
  bool quit_ = false;
};
