#pragma once
// A small typed client of the Nakama REST API, for the operations the game calls. It speaks to a
// real Nakama server and to lashkar-server alike; where the two differ, it copes in one way that
// suits both (see server/README.md, "Differences from Nakama").
//
// The client keeps the game's one session. Every call that needs it and gets 401 (the token expired,
// or a Nakama restart voided it) signs in again once with the device id of the last sign-in and
// retries; a second 401 is the caller's error. Calls made before any sign-in fail at once.
//
// Replies are outside input: every field is type-checked and a malformed reply is an error result,
// never a crash. Main thread only, like the HttpClient under it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Coroutine.h"
#include "engine/net/HttpClient.h"

namespace engine::net {

struct NakamaConfig {
  std::string scheme = "http";
  std::string host = "127.0.0.1";
  int port = 7350;
  std::string serverKey;  // a secret: never logged
  long timeoutMs = 15000;
};

struct NakamaError {
  int httpStatus = 0;   // 0: no reply (the text says why)
  int code = 0;         // the gRPC code of the reply, when it had one
  std::string message;  // the server's message, or what went wrong on our side
};

template <class T>
struct NakamaResult {
  std::optional<T> value;
  NakamaError error;
  bool ok() const { return value.has_value(); }
};
struct Done {};  // the value of a call that answers nothing but success

struct NakamaSession {
  std::string token, refreshToken;
  std::string userId, username;
  std::int64_t expiresAt = 0;  // unix seconds
  bool created = false;        // the sign-in made the account
};

struct NakamaAccount {
  std::string userId, username, displayName, avatarUrl, langTag, location, timezone;
  std::string createTime, updateTime;
  std::vector<std::string> deviceIds;
};
// Fields left empty stay as they are.
struct NakamaAccountUpdate {
  std::optional<std::string> username, displayName, avatarUrl, langTag, location, timezone;
};

struct StorageWrite {
  std::string collection, key;
  std::string value;  // JSON text of an object
  int permissionRead = 1;
  int permissionWrite = 1;
  std::optional<std::string> version;  // "*": create only; an MD5: only over that version
};
struct StorageAck {
  std::string collection, key, version, userId;
};
struct StorageObject {
  std::string collection, key, userId;
  std::string value;  // JSON text; parse it, never compare it as text
  std::string version;
  int permissionRead = 0, permissionWrite = 0;
  std::string createTime, updateTime;
};
struct StorageObjectId {
  std::string collection, key, userId;
};
struct StorageList {
  std::vector<StorageObject> objects;
  std::string cursor;  // empty: no further page
};

struct LeaderboardRecord {
  std::string leaderboardId, ownerId, username;
  std::int64_t score = 0, subscore = 0, rank = 0;
  int numScore = 0;
  std::string metadata, createTime, updateTime;
};

class NakamaClient {
public:
  template <class T>
  using Reply = AsyncResult<NakamaResult<T>>;

  NakamaClient(HttpClient& http, NakamaConfig config);
  ~NakamaClient() { *alive_ = false; }
  NakamaClient(const NakamaClient&) = delete;
  NakamaClient& operator=(const NakamaClient&) = delete;

  // Signs in with the device id; the session is kept for the calls below. A username renames the
  // account only when the sign-in creates it.
  Reply<NakamaSession> AuthenticateDevice(std::string deviceId, bool create = true, std::string username = "");
  Reply<NakamaSession> RefreshSession();
  Reply<NakamaAccount> GetAccount();
  // A new username also refreshes the session, so later leaderboard records carry the new name.
  Reply<Done> UpdateAccount(NakamaAccountUpdate update);
  Reply<std::vector<StorageAck>> WriteStorageObjects(std::vector<StorageWrite> objects);
  Reply<std::vector<StorageObject>> ReadStorageObjects(std::vector<StorageObjectId> ids);
  // limit 1..100; always sent, because servers differ on what an absent limit means.
  Reply<StorageList> ListStorageObjects(std::string collection, std::string userId, int limit, std::string cursor = "");
  Reply<LeaderboardRecord> WriteLeaderboardRecord(std::string leaderboardId, std::int64_t score,
                                                  std::int64_t subscore = 0, std::string metadata = "");
  Reply<std::vector<LeaderboardRecord>> ListLeaderboardRecordsAroundOwner(std::string leaderboardId,
                                                                          std::string ownerId, int limit);

  const std::optional<NakamaSession>& session() const { return session_; }
  void ClearSession() { session_.reset(); }
  std::string BaseUrl() const;

  // The user id, user name and expiry a session token carries; nothing when it is not a token.
  static std::optional<NakamaSession> DecodeToken(const std::string& token);

private:
  enum class Auth { ServerKey, Session };
  using Raw = std::function<void(NakamaResult<nlohmann::json>)>;
  void Call(std::string method, std::string pathAndQuery, std::string body, Auth auth, Raw done, bool retried = false);
  void SignIn(std::string deviceId, bool create, std::string username,
              std::function<void(NakamaResult<NakamaSession>)> done);
  void Refresh(std::function<void(NakamaResult<NakamaSession>)> done);
  void Reauthenticate(std::function<void(bool)> done);

  HttpClient& http_;
  NakamaConfig config_;
  std::optional<NakamaSession> session_;
  std::string deviceId_;  // of the last sign-in, for signing in again on 401
  std::vector<std::function<void(bool)>> reauthWaiters_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // replies after the client went are dropped
};

}  // namespace engine::net
