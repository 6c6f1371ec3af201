/*
 * Fetches opponents from the game server for the arena's search, first a random league user and
 * then that user's documents by owner id. Both calls hand back an AsyncResult, and when the server
 * side is absent it is already resolved to an empty optional.
 */
#include "game/merge/ServerOpponents.h"

#include "game/online/NakamaController.h"
#include "game/online/NakamaLeaderBord.h"

engine::AsyncResult<std::optional<LeagueUser>> ServerOpponents::GetRandomUser(const std::string& league) {
  engine::AsyncResult<std::optional<LeagueUser>> done;
  auto* n = NakamaController::Instance();
  auto* lb = NakamaController::LeaderBord();
  if (!n || !lb || league.empty()) {
    // Resolved before it is returned, so a caller waiting on it is answered at once instead of
    // never.
    done.Resolve(std::nullopt);
    return done;
  }
  // The callback keeps its own copy of done, and resolving that copy has to reach the one returned
  // below.
  n->Then<std::optional<Nakama::LeaderboardUserData>>(lb->GetRandomUser(league),
                                                        [done](std::optional<Nakama::LeaderboardUserData>& u) mutable {
                                                          if (!u) {
                                                            done.Resolve(std::nullopt);
                                                            return;
                                                          }
                                                          done.Resolve(LeagueUser{u->Id, u->Username, u->Score, u->Rank});
                                                        });
  return done;
}

engine::AsyncResult<std::optional<nlohmann::ordered_json>> ServerOpponents::FindData(const std::string& ownerId,
                                                                                    const std::string& key) {
  if (auto* n = NakamaController::Instance()) return n->FindData(ownerId, key);
  engine::AsyncResult<std::optional<nlohmann::ordered_json>> none;
  none.Resolve(std::nullopt);
  return none;
}
