#pragma once
// Other players as opponents, from the game server: a random player of the league's leaderboard
// (Nakama::LeaderBord::GetRandomUser) and that player's documents (Storage::FindData). What comes
// back is another player's: the record is bounded by the leaderboard calls, the army and the
// profile are validated by the search itself (merge_save::SanitizeEnemyArmy, SanitizeProfile).
// Offline, or with nobody else in the league, both answer nothing and the search generates an
// opponent.
#include "game/merge/MergeHooks.h"

class ServerOpponents : public MergeHooks::IOpponentSource {
public:
  engine::AsyncResult<std::optional<LeagueUser>> GetRandomUser(const std::string& league) override;
  engine::AsyncResult<std::optional<nlohmann::ordered_json>> FindData(const std::string& ownerId,
                                                                     const std::string& key) override;
};
