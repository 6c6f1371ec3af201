#pragma once
// The game's leaderboard calls: the league score on every cup change, the records around the
// player for the league screen, and a random other player of a league for the opponent search.
// Everything a record holds came from another player: ids are bounded, names are plain text,
// scores and ranks are clamped before anyone reads them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Coroutine.h"

class NakamaController;

namespace Nakama {

struct LeaderboardUserData {
  std::string Id;        // the owner's user id
  std::string Username;  // plain text, at most kMaxName code points
  std::int64_t Score = 0;
  std::int64_t Rank = 0;
};

class LeaderBord {
public:
  // Scores read back lie in [0, kMaxScore]; ranks from 1.
  static constexpr std::int64_t kMaxScore = 1000000000;
  static constexpr std::size_t kMaxName = 24;

  explicit LeaderBord(NakamaController& connection) : connection_(connection) {}

  // Writes `score` (never below 0) to the league's leaderboard, not waited for. No session:
  // nothing. Logs "Nakama:LeaderBord:MakedLB", or "LeaderBord Write Error: " and why.
  // `written`: called once the server holds the record (a ladder asked for after it shows it).
  void SendScore(std::int64_t score, const std::string& leage, std::function<void()> written = nullptr);
  // Up to `limit` (1..100) records around the player, best first; nothing without a session or
  // when the call fails (logged "LeaderBord Write Error: ...").
  engine::AsyncResult<std::optional<std::vector<LeaderboardUserData>>> GetUsersAround(const std::string& league,
                                                                                      int limit);
  // One other player of the 100 around the player, drawn uniformly; nothing when there is none
  // or the call fails.
  engine::AsyncResult<std::optional<LeaderboardUserData>> GetRandomUser(const std::string& league);

private:
  NakamaController& connection_;
};

}  // namespace Nakama
