/*
 * Keeps the game connected to its server while it stays playable offline. Begin starts a sign-in,
 * its success starts the fetch of the stored documents, and only after that does the phase become
 * Online and uploads begin. A failure in either step leads to Waiting, from where Update tries
 * again after a growing delay. Replies come through the scene's dispatcher and are picked up by
 * the watchers that Poll runs, so something has to keep calling Poll: Update during play, the Wait
 * methods while the caller is blocked. Configure must run before Begin, which reads the address it
 * sets.
 */
#include "game/online/NakamaController.h"

#include <algorithm>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Settings.h"
#include "game/base/PerGame.h"
#include "game/base/Services.h"
#include "game/online/NakamaLeaderBord.h"
#include "game/online/PlayerData.h"
#include "game/online/Storage.h"

namespace {
// Created on first use, so it does not depend on the order in which static objects of other source
// files are built.
engine::Ref<NakamaController>& instance() {
  static engine::Ref<NakamaController> ref;
  return ref;
}
constexpr double kFirstRetry = 5;
constexpr double kLongestRetry = 60;
}  // namespace

NakamaController::NakamaController() = default;
NakamaController::~NakamaController() = default;

NakamaController* NakamaController::Instance() { return instance().get(); }
::Storage* NakamaController::Storage() { return ::Storage::Instance(); }
// Null until Begin has run on the current instance, so callers have to check.
Nakama::LeaderBord* NakamaController::LeaderBord() {
  auto* n = Instance();
  return n ? n->leaderBord_.get() : nullptr;
}
void NakamaController::ResetStatics() { instance() = engine::Ref<NakamaController>(); }
void NakamaController::KeepAsInstance() { instance() = engine::Ref<NakamaController>(this); }

namespace {
// A game signs in on its own: the last game's connection in the process is not its.
const bool registered = PerGame::OnReset(&NakamaController::ResetStatics);
}  // namespace

// Waits are clamped to 0 to 30 s and the upload interval to 1 to 3600 s: a startWait of 90 becomes
// 30, an uploadEvery of 0 becomes 1. The interval is handed straight to Storage, so it takes
// effect only if Storage already exists.
void NakamaController::Configure(const engine::platform::Settings& settings, std::string deviceId) {
  online = settings.GetBool("server.online", true);
  local.scheme = settings.GetString("server.scheme", "http");
  local.host = settings.GetString("server.host", "127.0.0.1");
  local.port = settings.GetInt("server.port", 7350);
  local.serverKey = settings.GetString("server.serverKey", "defaultkey");
  startWait = std::clamp(settings.GetDouble("server.startWait", 3), 0.0, 30.0);
  quitWait = std::clamp(settings.GetDouble("server.quitWait", 2), 0.0, 30.0);
  if (auto* s = Storage()) s->delayUploadData = static_cast<float>(std::clamp(settings.GetDouble("server.uploadEvery", 60), 1.0, 3600.0));
  deviceId_ = std::move(deviceId);
}

// Unscaled time, so a paused game still reaches its next retry.
double NakamaController::Now() const { return scene().time.unscaledTime; }

bool NakamaController::signedIn() const { return client_ && client_->session().has_value(); }

// Points into the client's own session: do not keep it past OnDestroy, which drops the client.
const engine::net::NakamaSession* NakamaController::session() const {
  return client_ && client_->session() ? &*client_->session() : nullptr;
}

void NakamaController::Begin() {
  instance() = engine::Ref<NakamaController>(this);
  if (!leaderBord_) leaderBord_ = std::make_unique<Nakama::LeaderBord>(*this);
  if (auto* s = Storage()) {
    // Set before the online check below. It just raises a flag; the reading again is left to
    // whoever calls TakeReloadRequest.
    s->onReplaced = [this](const std::vector<std::string>& names) {
      std::string list;
      for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
      engine::log::Info("server: a later copy of " + list + " arrived; the game reads it again");
      reload_ = true;
    };
  }
  if (!online) {
    engine::log::Info("server: playing offline (server.online is false)");
    return;
  }
  if (!http_) {
    http_ = std::make_unique<engine::net::HttpClient>(scene().dispatcher);
    // The client works through *http_, so http_ is created first and, in OnDestroy, released last.
    client_ = std::make_unique<engine::net::NakamaClient>(
        *http_, engine::net::NakamaConfig{local.scheme, local.host, local.port, local.serverKey, 15000});
    if (auto refusal = engine::net::HttpClient::RefusalFor(client_->BaseUrl())) {
      // Asking again would be refused again: the address itself is the problem.
      refusal_ = *refusal;
      engine::log::Error("server: " + client_->BaseUrl() + " is refused (" + refusal_ + "); playing offline");
      return;
    }
  }
  StartSignIn();
}

void NakamaController::StartSignIn() {
  phase_ = Phase::SigningIn;
  Then<bool>(RegisterNormal(), [this](bool ok) {
    if (!ok) {
      RetryLater();
      return;
    }
    StartFetch();
  });
}

// Resolves to false on failure, and at once when there is no client, so the caller has one path
// for every outcome. The lambda's copy of done resolves the result already returned here.
engine::AsyncResult<bool> NakamaController::RegisterNormal() {
  engine::AsyncResult<bool> done;
  if (!client_) {
    done.Resolve(false);
    return done;
  }
  Then<engine::net::NakamaResult<engine::net::NakamaSession>>(
      client_->AuthenticateDevice(deviceId_), [done](engine::net::NakamaResult<engine::net::NakamaSession>& r) mutable {
        if (!r.ok()) {
          engine::log::Error("Register failed: " + r.error.message);
          done.Resolve(false);
          return;
        }
        engine::log::Info("Register successful!");
        engine::log::Info("User ID: " + r.value->userId);
        // A new account has no documents on the server: nothing there to protect.
        if (r.value->created)
          if (auto* player = GameServices::Get().player) player->MarkCloudFetched();
        done.Resolve(true);
      });
  return done;
}

void NakamaController::StartFetch() {
  phase_ = Phase::Fetching;
  auto* storage = Storage();
  // Without a Storage the fetch counts as failed and is tried again later, so the phase cannot
  // become Online with nothing fetched.
  if (!storage) {
    RetryLater();
    return;
  }
  Then<bool>(storage->GetData(), [this](bool ok) {
    if (!ok) {
      RetryLater();
      return;
    }
    WentOnline();
  });
}

void NakamaController::WentOnline() {
  phase_ = Phase::Online;
  retryDelay_ = kFirstRetry;
  engine::log::Info("server: online at " + client_->BaseUrl());
  // What earlier runs (or the offline part of this one) left waiting goes up now.
  if (auto* s = Storage()) {
    s->cashTime = 0;
    s->SendData();
  }
  // Comes last, so listeners already find the phase Online and the first upload started.
  onOnline.Invoke();
}

// Sets the time of the next attempt from the current delay, then doubles the delay up to the
// limit: 5, 10, 20, 40, then 60 s for each further failure.
void NakamaController::RetryLater() {
  phase_ = Phase::Waiting;
  retryAt_ = Now() + retryDelay_;
  engine::log::Info("server: no answer; playing offline, asking again in " + std::to_string(static_cast<int>(retryDelay_)) +
                    " s");
  retryDelay_ = std::min(retryDelay_ * 2, kLongestRetry);
}

// Runs each watcher once; one that returns true is finished and dropped. The list is moved out
// first because a watcher that adds another would otherwise change the vector being walked. If A,
// B and C are waiting and A finishes and adds D, the list becomes B, C, D.
void NakamaController::Poll() {
  // A watcher may add others while it runs (a sign-in starts the fetch): they wait for the next pass.
  auto now = std::move(watchers_);
  watchers_.clear();
  std::vector<std::function<bool()>> still;
  for (auto& w : now)
    if (!w()) still.push_back(std::move(w));
  for (auto& w : watchers_) still.push_back(std::move(w));
  watchers_ = std::move(still);
}

std::size_t NakamaController::inFlight() const { return http_ ? http_->inFlight() : 0; }

// Blocks the calling thread until nothing is in flight or the limit is over; even a limit of 0
// makes one pass.
void NakamaController::WaitForReplies(std::chrono::milliseconds limit) {
  if (!http_) return;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const size_t ran = scene().dispatcher.Drain();
    // Polls after draining, so a reply just delivered reaches its watcher in the same pass, and
    // before the inFlight check, because that watcher may send the next request, as the sign-in
    // does with the fetch.
    Poll();
    if (http_->inFlight() == 0 || std::chrono::steady_clock::now() >= deadline) return;
    if (ran == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Waits through both sign-in and fetch. A failure moves the phase to Waiting and ends the loop
// early, without using up the limit. After a timeout the requests go on, and the polling in Update
// can still bring the game online.
bool NakamaController::WaitForStart(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (phase_ == Phase::SigningIn || phase_ == Phase::Fetching) {
    const size_t ran = scene().dispatcher.Drain();
    Poll();
    if (std::chrono::steady_clock::now() >= deadline) break;
    if (ran == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (phase_ == Phase::SigningIn || phase_ == Phase::Fetching)
    engine::log::Info("server: no answer within " + std::to_string(limit.count()) + " ms; the game starts offline");
  return phase_ == Phase::Online;
}

void NakamaController::Update() {
  Poll();
  if (phase_ == Phase::Waiting && !quitting_ && Now() >= retryAt_) {
    // A session that is already there is kept: when just the fetch failed, only the fetch is
    // repeated.
    if (signedIn())
      StartFetch();
    else
      StartSignIn();
  }
  // The upload clock runs on unscaled time, so a paused game still uploads.
  if (phase_ == Phase::Online && !quitting_)
    if (auto* s = Storage()) {
      if (uploadForFocusLoss_) s->SendData();
      s->UpdateStorage(scene().time.unscaledDeltaTime);
    }
  // Cleared whether or not an upload went out, so one loss of focus asks for at most one extra
  // upload.
  uploadForFocusLoss_ = false;
}

void NakamaController::OnApplicationFocus(bool focus) {
  // Sent in this frame's update, not here: the energy clock and the others save for the same
  // focus loss after this component has heard of it.
  if (!focus && phase_ == Phase::Online) uploadForFocusLoss_ = true;
}

// Stops the retries and the clocked uploads in Update; Poll still runs there.
void NakamaController::OnApplicationQuit() { quitting_ = true; }

// Sends what is left and waits for that upload alone, not for other requests. Sets quitting_
// itself, so it does not rely on OnApplicationQuit having come first. When not online it returns
// at once.
void NakamaController::UploadAndWait(std::chrono::milliseconds limit) {
  quitting_ = true;
  auto* s = Storage();
  if (!s || phase_ != Phase::Online) return;
  auto sent = s->SendData();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!sent.ready() && std::chrono::steady_clock::now() < deadline) {
    const size_t ran = scene().dispatcher.Drain();
    Poll();
    if (ran == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!sent.ready()) engine::log::Info("server: the last upload got no answer in time; it goes at the next start");
}

// The result tells a refusal by the server from a failure that may pass, so the caller can decide
// whether the same name is worth trying again.
engine::AsyncResult<NakamaController::RenameResult> NakamaController::ChangeUsername(std::string newUsername) {
  engine::AsyncResult<RenameResult> done;
  if (!signedIn()) {
    done.Resolve({false, false, "not signed in"});
    return done;
  }
  engine::net::NakamaAccountUpdate update;
  update.username = newUsername;
  Then<engine::net::NakamaResult<engine::net::Done>>(
      client_->UpdateAccount(std::move(update)), [done](engine::net::NakamaResult<engine::net::Done>& r) mutable {
        if (r.ok()) {
          engine::log::Info("Username changed successfully");
          done.Resolve({true, false, ""});
          return;
        }
        engine::log::Error("Change username failed: " + r.error.message);
        // An answer of the server that says no, not a missing answer.
        const int s = r.error.httpStatus;
        // A 400 or 409 counts as a refusal of the name. 401 (session), 408 (timeout) and 429 (too
        // many requests) do not, nor does a 503, since the same name may succeed later.
        const bool refused = s >= 400 && s < 500 && s != 401 && s != 408 && s != 429;
        done.Resolve({false, refused, r.error.message});
      });
  return done;
}

engine::AsyncResult<std::optional<nlohmann::ordered_json>> NakamaController::FindData(const std::string& ownerId,
                                                                                      const std::string& key) {
  if (auto* s = Storage()) return s->FindData(ownerId, key);
  engine::AsyncResult<std::optional<nlohmann::ordered_json>> none;
  none.Resolve(std::nullopt);
  return none;
}

// Reading clears the flag, so several replacements between two calls lead to one reload.
bool NakamaController::TakeReloadRequest() {
  const bool r = reload_;
  reload_ = false;
  return r;
}

// The watchers go first, as their callbacks use this object and its client.
void NakamaController::OnDestroy() {
  // Replies still on their way are dropped with the client.
  watchers_.clear();
  client_.reset();
  http_.reset();
  // Only if the slot still holds this one: a newer controller that has taken it over stays.
  if (instance().get() == this) instance() = engine::Ref<NakamaController>();
}

nlohmann::json NakamaController::Snapshot() const {
  // Indexed by the value of phase_, so the names must keep the order of the Phase enum.
  static const char* phases[] = {"off", "signingIn", "fetching", "online", "waiting"};
  nlohmann::json j;
  j["enabled"] = online;
  j["phase"] = phases[static_cast<int>(phase_)];
  j["signedIn"] = signedIn();
  j["userId"] = session() ? session()->userId : "";
  auto* player = GameServices::Get().player;
  j["fetched"] = player && player->cloudFetched();
  nlohmann::json pending = nlohmann::json::array();
  if (player)
    for (const auto& d : player->DocumentsToUpload()) pending.push_back(d);
  j["pendingUploads"] = pending;
  return j;
}
