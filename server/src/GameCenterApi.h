#pragma once
// The maker's game-center service, under /gamecenter/:
//   POST auth/login/guest                 {device_id, game_id} → access token (same device, same user)
//   PUT  games/score                      Bearer; {game_id, score_1..score_5}: each column keeps its best
//   GET  games/leader-boards?game_id=&count=&order_by_key=score_N&league=NAME   Bearer
//   GET  games/version?game_id=           the current version text and the mandatory-update text
//   GET  api/game/ads/get?game_id=        Bearer; the cross-promotion apps (pictures as paths below the base)
//   GET  media/FILE                       a picture of a listed app
// Replies are {"status":"successful"|"failed","message":...,"data":...}; a failure has an HTTP
// error status too (400 bad request, 401 no or bad token, 404 unknown league or picture).
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/src/Config.h"
#include "server/src/Router.h"
#include "server/src/Store.h"

namespace server {

class GameCenterApi {
public:
  using Clock = std::function<std::int64_t()>;
  GameCenterApi(Store& store, const ServerConfig& config, Clock now);
  void Register(Router& router);

private:
  std::int64_t Caller(const httplib::Request& req) const;  // the signed-in user's id
  void CheckGame(std::int64_t gameId) const;

  // The top `count` of a league by one score column, and the caller's rank in it (0: not in it).
  nlohmann::ordered_json LeagueData(std::int64_t user, int column, const GameCenterLeague& league,
                                    std::int64_t count) const;

  Reply Login(Call& c);
  Reply SubmitScore(Call& c);
  Reply LeaderBoard(Call& c);
  Reply Version(Call& c);
  Reply Apps(Call& c);
  Reply Media(Call& c);

  Store& store_;
  const ServerConfig& config_;
  Clock now_;
};

}  // namespace server
