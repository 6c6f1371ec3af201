#pragma once
// The game's one connection to the game server. Built from the settings (server.scheme, .host,
// .port, .serverKey; a host other than the loopback is reached over https only), it signs the
// player in with the device id, fetches the player's documents into the cache (Storage) and
// hands the cache and the leaderboard calls to the rest of the game.
//
// The start-up never holds the game: Boot waits for the sign-in and the fetch at most
// server.startWait seconds (a server that refuses answers at once), then the game plays offline.
// A failed sign-in or fetch is tried again, 5 s later and then at longer intervals up to a
// minute; when the server answers, online features resume (the fetch, the uploads waiting on
// the device, the league's score). A fetch that brings a later copy of a document the running
// game has already read asks the game to build its scene again (TakeReloadRequest).
//
// Uploads: once the documents were fetched, at once, every server.uploadEvery seconds of play
// (unscaled), on focus loss and at quit (UploadAndWait). Main thread only; replies are handled
// in Update, and by the waits below, which drain the scene's dispatcher themselves.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Delegate.h"
#include "engine/core/Object.h"
#include "engine/net/NakamaClient.h"

namespace engine::platform {
class Settings;
}
namespace Nakama {
class LeaderBord;
}
class Storage;

class NakamaController : public engine::Component {
public:
  struct Config {
    std::string scheme = "http";
    std::string host = "127.0.0.1";
    std::string serverKey;  // a secret: never logged or shown
    int port = 7350;
  };
  // Where the connection stands.
  enum class Phase { Off, SigningIn, Fetching, Online, Waiting };

  NakamaController();
  ~NakamaController() override;

  static NakamaController* Instance();
  // The document cache and its uploads (the player data's); null when no game runs.
  static ::Storage* Storage();
  // The leaderboard calls; null without a connection object.
  static Nakama::LeaderBord* LeaderBord();

  // ---- settings ----
  bool online = true;        // server.online: false, and no server is ever asked
  Config local;              // the address in use (server.*)
  double startWait = 3;      // server.startWait: seconds Boot waits for the start-up
  double quitWait = 2;       // server.quitWait: seconds the quit waits for the last upload
  void Configure(const engine::platform::Settings& settings, std::string deviceId);

  // ---- the start-up ----
  // Starts the sign-in (and then the fetch). Boot calls it before the scene is built.
  void Begin();
  // Drains replies until the start-up is over (online, or failed for now) or `limit` passed.
  // True when the documents were fetched.
  bool WaitForStart(std::chrono::milliseconds limit);
  Phase phase() const { return phase_; }
  bool signedIn() const;
  const engine::net::NakamaSession* session() const;
  engine::net::NakamaClient* client() { return client_.get(); }
  // Device sign-in: logs "Register successful!" and the user id, or "Register failed: " and why.
  engine::AsyncResult<bool> RegisterNormal();

  // ---- accounts ----
  struct RenameResult {
    bool ok = false;
    bool refused = false;  // the server answered no (the name is taken, or not allowed)
    std::string message;   // the server's words, or what went wrong
  };
  // Sets the account's user name, every other field unchanged; without a connection the
  // result says so at once (not refused).
  engine::AsyncResult<RenameResult> ChangeUsername(std::string newUsername);

  // ---- other players ----
  // Another player's document (Storage::FindData).
  engine::AsyncResult<std::optional<nlohmann::ordered_json>> FindData(const std::string& ownerId, const std::string& key);

  // ---- uploads ----
  // Uploads what waits now; at quit, waits for the answer at most `limit`.
  void UploadAndWait(std::chrono::milliseconds limit);

  // Runs `then` with the value once `result` is ready: at once when it is (an answer given
  // without asking the server), else at the Poll that finds it ready.
  template <class T>
  void Then(engine::AsyncResult<T> result, std::function<void(T&)> then) {
    if (result.ready()) {
      then(result.value());
      return;
    }
    watchers_.push_back([result, then = std::move(then)]() mutable {
      if (!result.ready()) return false;
      then(result.value());
      return true;
    });
  }
  // Handles the replies that arrived: Update does it every frame, the waits while they wait.
  void Poll();
  // Between frames: hands over replies until no request is out, or `limit` passed. Headless runs
  // call it before each frame, so what the server answers lands at the same moment of play
  // however slow the machine (a server that does not answer costs at most `limit` a frame).
  void WaitForReplies(std::chrono::milliseconds limit);
  // Requests sent and not yet handed back.
  std::size_t inFlight() const;

  // Told each time the connection comes online (signed in and the documents fetched).
  engine::Event<> onOnline;
  // A later server copy replaced documents the running game had read: it must build its scene
  // again. Reading the request clears it.
  bool TakeReloadRequest();

  // What the player's connection is, for lashkar-sim's state.
  nlohmann::json Snapshot() const;

  static void ResetStatics();
  // The instance again after a reset within this run (the scene rebuilt from the server's
  // copies keeps its connection).
  void KeepAsInstance();

protected:
  void Update() override;
  void OnApplicationFocus(bool focus) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

private:
  void StartSignIn();
  void StartFetch();
  void WentOnline();
  void RetryLater();
  double Now() const;

  std::unique_ptr<engine::net::HttpClient> http_;
  std::unique_ptr<engine::net::NakamaClient> client_;
  std::unique_ptr<Nakama::LeaderBord> leaderBord_;
  std::string deviceId_;
  std::vector<std::function<bool()>> watchers_;
  Phase phase_ = Phase::Off;
  std::string refusal_;  // why the address can never be reached (plain http to a remote host)
  double retryAt_ = 0;
  double retryDelay_ = 5;
  bool reload_ = false;
  bool quitting_ = false;
  // The focus went: what the other components write for it goes up with the rest this frame.
  bool uploadForFocusLoss_ = false;
};
