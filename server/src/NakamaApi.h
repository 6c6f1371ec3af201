#pragma once
// The game server's part of the Nakama REST API: device sign-in, session refresh, account, storage
// objects and leaderboard records, answered as a real Nakama server answers them (routes, bodies,
// status codes, messages). Where we answer differently, server/README.md lists it.
#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "server/src/Config.h"
#include "server/src/Router.h"
#include "server/src/Store.h"

namespace server {

class NakamaApi {
public:
  NakamaApi(Store& store, const ServerConfig& config);
  void Register(Router& router);
  // Unix seconds of the server's clock (with the configured offset).
  std::int64_t Now() const;

  struct Session {
    std::string uid, usn;
    nlohmann::json vars;  // null when none
  };
  // The caller of a Bearer route; throws ApiError(Unauthenticated) for a missing or bad token.
  Session Bearer(const httplib::Request& req) const;

private:
  void CheckServerKey(const httplib::Request& req) const;
  std::string IssueToken(const std::string& key, std::int64_t lifetime, const std::string& uid,
                         const std::string& usn, const nlohmann::json& vars) const;
  nlohmann::ordered_json SessionReply(const std::string& uid, const std::string& usn, const nlohmann::json& vars,
                                      bool created) const;
  const LeaderboardDef& Board(const std::string& id) const;

  Reply AuthenticateDevice(Call& c);
  Reply RefreshSession(Call& c);
  Reply GetAccount(Call& c);
  Reply UpdateAccount(Call& c);
  Reply WriteStorage(Call& c);
  Reply ReadStorage(Call& c);
  Reply ListStorage(Call& c, std::string userId);
  Reply WriteRecord(Call& c);
  Reply ListRecords(Call& c);
  Reply RecordsAroundOwner(Call& c);

  Store& store_;
  const ServerConfig& config_;
  std::map<std::string, LeaderboardDef, std::less<>> boards_;
};

// The limit query parameter: absent → 1 (as Nakama), else 1..100.
int ParseLimit(const httplib::Request& req);

}  // namespace server
