#pragma once
// The game against a real lashkar-server process: a server on a free port with its own data,
// games (in this process, or lashkar-sim processes) pointed at it, and the server's own view of
// a player (signing in as that player's device over plain HTTP, no game code in between).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include "GameFixture.h"
#include "ServerProcess.h"
#include "TempDir.h"
#include "engine/platform/DeviceId.h"
#include "game/league/LeaderBord.h"
#include "game/online/NakamaController.h"
#include "game/base/Services.h"
#include "game/online/PlayerData.h"
#include "game/online/Storage.h"
#include "game/shell/Game.h"

namespace online {

using Json = nlohmann::json;

// The settings that point a game at the server (and shorten what a test would otherwise wait).
inline std::vector<std::string> ServerArgs(int port, std::vector<std::string> more = {}) {
  std::vector<std::string> a = {"--set", "server.online=true", "--set", "server.port=" + std::to_string(port),
                                "--set", "server.startWait=10", "--set", "server.quitWait=10"};
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// A server that keeps its data dir across Stop and Start, on the same port.
class Server {
public:
  explicit Server(const std::filesystem::path& dir, std::map<std::string, std::string> env = {})
      : dir_(dir), env_(std::move(env)) {
    Start();
  }
  void Start() {
    process_.reset();
    process_ = std::make_unique<ServerProcess>(ServerProcess::Options{dir_, {}, env_, port_});
    port_ = process_->port();
  }
  // The same data and port with other keys (a new signing key voids every token).
  void Restart(std::map<std::string, std::string> env) {
    env_ = std::move(env);
    Kill();
    Start();
  }
  // SIGKILL: nothing gets to finish.
  void Kill() {
    if (process_) process_->Kill();
  }
  int port() const { return port_; }
  bool running() const { return process_ && process_->running(); }

private:
  std::filesystem::path dir_;
  std::map<std::string, std::string> env_;
  int port_ = 0;
  std::unique_ptr<ServerProcess> process_;
};

// The server's own view of a player: signed in with the player's device id.
struct Account {
  int port = 0;
  std::string token, userId;
  Account(int serverPort, const std::string& deviceId) : port(serverPort) {
    auto r = Send(port, "POST", "/v2/account/authenticate/device?create=true", Json{{"id", deviceId}}.dump(), BasicKey());
    const Json j = r.json();
    if (r.status == 200 && j.is_object()) {
      token = j.value("token", "");
      auto s = engine::net::NakamaClient::DecodeToken(token);
      if (s) userId = s->userId;
    }
  }
  std::string Bearer() const { return "Bearer " + token; }
  // The player's objects as the server holds them: key -> the stored record ({"value", "revision", ...}).
  std::map<std::string, Json> Objects(const std::string& ofUser = "") const {
    std::map<std::string, Json> out;
    auto r = Send(port, "GET", "/v2/storage/Tank/" + (ofUser.empty() ? userId : ofUser) + "?limit=100", "", Bearer());
    const Json j = r.json();
    if (!j.is_object() || !j.contains("objects")) return out;
    for (const auto& o : j["objects"]) out[o.value("key", "")] = Json::parse(o.value("value", "null"), nullptr, false);
    return out;
  }
  std::map<std::string, int> ReadPermissions() const {
    std::map<std::string, int> out;
    auto r = Send(port, "GET", "/v2/storage/Tank/" + userId + "?limit=100", "", Bearer());
    const Json j = r.json();
    if (j.is_object() && j.contains("objects"))
      for (const auto& o : j["objects"]) out[o.value("key", "")] = o.value("permission_read", 0);
    return out;
  }
  int Write(const std::string& key, const Json& record, int read = 2) const {
    Json body = {{"objects", Json::array({{{"collection", "Tank"}, {"key", key}, {"value", record.dump()},
                                           {"permission_read", read}, {"permission_write", 1}}})}};
    return Send(port, "PUT", "/v2/storage", body.dump(), Bearer()).status;
  }
  int Rename(const std::string& name) const {
    return Send(port, "PUT", "/v2/account", Json{{"username", name}}.dump(), Bearer()).status;
  }
  int Score(const std::string& board, long long score) const {
    return Send(port, "POST", "/v2/leaderboard/" + board, Json{{"score", std::to_string(score)}}.dump(), Bearer()).status;
  }
};

inline std::string DeviceIdOf(const std::filesystem::path& dataDir) {
  std::ifstream in(dataDir / engine::platform::DeviceId::kFileName);
  std::string id;
  std::getline(in, id);
  return id;
}

// Runs frames (and hands over the replies that arrived) until `done`, or the wall clock limit:
// replies come on their own time, so waits are polled, never slept out.
inline bool Settle(GameRun& run, const std::function<bool()>& done, double wallSeconds = 30) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    if (auto* n = NakamaController::Instance()) n->WaitForReplies(std::chrono::milliseconds(2000));
    if (done()) return true;
    run.Advance(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// Plays `seconds` of frames, each one after the server's answers to what was asked before it
// (as lashkar-sim does), so what the server says lands at the same moment of play every run.
inline void Play(GameRun& run, double seconds) {
  const long long frames = static_cast<long long>(seconds * 60.0 + 0.5);
  for (long long i = 0; i < frames; ++i) {
    if (auto* n = NakamaController::Instance()) n->WaitForReplies(std::chrono::milliseconds(5000));
    run.Advance(1.0 / 60);
  }
}

inline NakamaController& Connection() { return *NakamaController::Instance(); }
inline bool Online() {
  auto* n = NakamaController::Instance();
  return n && n->phase() == NakamaController::Phase::Online;
}
inline bool NothingWaits() {
  auto* p = GameServices::Get().player;
  return p && p->DocumentsToUpload().empty() && !NakamaController::Storage()->uploading();
}

// ---- lashkar-sim processes ----

const std::string kSim = LASHKAR_BINARY_DIR "/apps/lashkar-sim";

struct SimRun {
  int exitCode = -1;
  std::string output;
  Json state;
};

inline Json ReadJsonFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return Json::parse(ss.str(), nullptr, false);
}

// One run of the headless game; `input` is its script (JSON lines).
inline SimRun RunSim(const std::filesystem::path& dataDir, const std::vector<std::string>& args,
                     const std::vector<Json>& input = {}) {
  const auto inputFile = dataDir.string() + ".input.jsonl", stateFile = dataDir.string() + ".state.json";
  std::filesystem::remove(stateFile);
  {
    std::ofstream in(inputFile);
    for (const auto& line : input) in << line.dump() << "\n";
  }
  std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + kSim + "' --data-dir '" + dataDir.string() +
                    "' --input '" + inputFile + "' --state '" + stateFile + "'";
  for (const auto& a : args) cmd += " '" + a + "'";
  cmd += " 2>&1";
  SimRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : (WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1);
  if (std::filesystem::exists(stateFile)) r.state = ReadJsonFile(stateFile);
  return r;
}

// Where the game's buttons are on the reference screen, read from the game's own scene (so a
// script taps what a player would, wherever the screens put it).
struct Spots {
  engine::Vec2 make, play, fight, rankTab, boardTab, nameField, nameSubmit, leagueClose;
};
Spots FindSpots();

// A script line: a tap at a point at a moment.
inline std::vector<Json> TapAt(double at, engine::Vec2 p) {
  return {{{"at", at}, {"touch", "down"}, {"x", p.x}, {"y", p.y}}, {{"at", at + 0.05}, {"touch", "up"}, {"x", p.x}, {"y", p.y}}};
}

}  // namespace online
