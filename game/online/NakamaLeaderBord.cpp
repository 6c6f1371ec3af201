/*
 * Sends the player's league score and reads ladder records back as plain values the rest of the
 * game can show. A call without a session or a league name ends before the server is asked. The
 * others hand their request to the connection's Then, which runs the callback at once or in a
 * later Poll, on the main thread. Reads give back an AsyncResult straight away; the callback
 * resolves it, with nothing when the call failed. Records pass through FromRecord on their way to
 * the caller.
 */
#include "game/online/NakamaLeaderBord.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/text/Utf8.h"
#include "game/online/NakamaController.h"

namespace Nakama {

namespace {

using engine::net::LeaderboardRecord;
using engine::net::NakamaResult;

// A record with an unusable id is dropped whole, while the other fields are forced into range: a
// score of -5 becomes 0, 2000000000 becomes 1000000000, and rank 0 becomes 1.
std::optional<LeaderboardUserData> FromRecord(const LeaderboardRecord& r) {
  // A user id is a UUID on both servers; anything far from one is not a player to look up.
  if (r.ownerId.empty() || r.ownerId.size() > 64) return std::nullopt;
  LeaderboardUserData u;
  u.Id = r.ownerId;
  u.Username = engine::text::PlainText(r.username, LeaderBord::kMaxName);
  u.Score = std::clamp<std::int64_t>(r.score, 0, LeaderBord::kMaxScore);
  u.Rank = std::max<std::int64_t>(r.rank, 1);
  return u;
}

}  // namespace

void LeaderBord::SendScore(std::int64_t score, const std::string& leage, std::function<void()> written) {
  // `written` is not called on this path, nor after a failed write, so a caller must not wait on
  // it alone.
  if (!connection_.signedIn() || leage.empty()) return;
  connection_.Then<NakamaResult<LeaderboardRecord>>(
      connection_.client()->WriteLeaderboardRecord(leage, std::clamp<std::int64_t>(score, 0, kMaxScore)),
      [written = std::move(written)](NakamaResult<LeaderboardRecord>& r) {
        if (r.ok()) {
          engine::log::Info("Nakama:LeaderBord:MakedLB");
          if (written) written();
        } else
          engine::log::Error("LeaderBord Write Error: " + r.error.message);
      });
}

engine::AsyncResult<std::optional<std::vector<LeaderboardUserData>>> LeaderBord::GetUsersAround(const std::string& league,
                                                                                                int limit) {
  // The callback keeps its own copy of `done` and resolves it after this function has returned, so
  // both copies must stand for one result.
  engine::AsyncResult<std::optional<std::vector<LeaderboardUserData>>> done;
  const auto* session = connection_.session();
  if (!session || league.empty()) {
    done.Resolve(std::nullopt);
    return done;
  }
  connection_.Then<NakamaResult<std::vector<LeaderboardRecord>>>(
      connection_.client()->ListLeaderboardRecordsAroundOwner(league, session->userId, std::clamp(limit, 1, 100)),
      [done](NakamaResult<std::vector<LeaderboardRecord>>& r) mutable {
        if (!r.ok()) {
          engine::log::Error("LeaderBord Write Error: " + r.error.message);
          done.Resolve(std::nullopt);
          return;
        }
        std::vector<LeaderboardUserData> users;
        // The server's order is kept and the player's own record stays in. Dropped records can
        // make the list shorter than `limit`; an empty list still counts as success, unlike
        // nullopt.
        for (const auto& rec : *r.value)
          if (auto u = FromRecord(rec)) users.push_back(std::move(*u));
        done.Resolve(std::move(users));
      });
  return done;
}

engine::AsyncResult<std::optional<LeaderboardUserData>> LeaderBord::GetRandomUser(const std::string& league) {
  engine::AsyncResult<std::optional<LeaderboardUserData>> done;
  const auto* session = connection_.session();
  if (!session || league.empty()) {
    if (!session) engine::log::Error("LeaderBord Write Error: not signed in");
    done.Resolve(std::nullopt);
    return done;
  }
  // Copied, because the callback may run frames later and should not depend on the session object
  // still being there.
  const std::string me = session->userId;
  connection_.Then<NakamaResult<std::vector<LeaderboardRecord>>>(
      connection_.client()->ListLeaderboardRecordsAroundOwner(league, me, 100),
      [done, me](NakamaResult<std::vector<LeaderboardRecord>>& r) mutable {
        if (!r.ok()) {
          engine::log::Error("LeaderBord Write Error: " + r.error.message);
          done.Resolve(std::nullopt);
          return;
        }
        std::vector<LeaderboardUserData> others;
        for (const auto& rec : *r.value)
          if (rec.ownerId != me)
            if (auto u = FromRecord(rec)) others.push_back(std::move(*u));
        // Must come before the draw: with no candidates there is no valid index.
        if (others.empty()) {
          done.Resolve(std::nullopt);
          return;
        }
        auto* scene = engine::Scene::Current();
        // The index relies on Range leaving out its upper bound. Without a current scene there is
        // no generator to draw from, and the first record is taken.
        const int pick = scene ? scene->random.Range(0, static_cast<int>(others.size())) : 0;
        done.Resolve(others[static_cast<std::size_t>(pick)]);
      });
  return done;
}

}  // namespace Nakama
