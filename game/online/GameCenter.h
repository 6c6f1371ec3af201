#pragma once
// The maker's game-center service: guest sign-in by device id, score submission, the league
// leaderboard query and the version text, under one base address (setting "gameCenter.baseUrl",
// https, or http only to this machine). The access token lives in the platform's secret store,
// never in the preferences or the log. A call without a token signs in first; a 401 signs in again
// once and repeats the call. Replies are read only when the service says it succeeded, and every
// member is checked; anything else changes nothing. Main thread only.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"

namespace engine::net {
class HttpClient;
struct HttpResponse;
}  // namespace engine::net
namespace engine::platform {
class ISecretStore;
}

namespace Korvel::system::Server {

// A league of the query: scores from score.x inclusive to score.y exclusive.
struct Leage {
  std::string name;
  std::int64_t from = 0, to = 0;
  bool Chek(std::int64_t _score) const { return from <= _score && _score < to; }
};

enum class ScoreType { score_1 = 0, score_2 = 1, score_3 = 2, score_4 = 3, score_5 = 4 };
const char* ToString(ScoreType t);

// content/gamecenter.json as the game reads it: the game's id and the league ranges (the other
// members are the service's).
struct GameCenterContent {
  int gameId = 2;
  std::vector<Leage> leages;
  static GameCenterContent Load(const std::filesystem::path& contentDir);
};

// One leaderboard entry as shown.
struct LeaderBordRow {
  std::string name;
  std::int64_t score = 0;
  std::int64_t rank = 0;
};

}  // namespace Korvel::system::Server

class GameCenter : public engine::Component {
public:
  using Leage = Korvel::system::Server::Leage;
  using ScoreType = Korvel::system::Server::ScoreType;
  // The name the token is kept under (the preferences key an earlier build used for it).
  static constexpr const char* kTokenName = "ldknawoin_159";

  static inline GameCenter* instance = nullptr;

  std::string url_Main;  // the base address, ending with "/"
  int GameID = 2;
  bool loading = false;  // a sign-in is in flight
  int countplayer = 10;
  std::vector<Leage> leages;
  engine::net::HttpClient* http = nullptr;
  engine::platform::ISecretStore* secrets = nullptr;
  std::string deviceId;

  // What the last query found (the panel shows it).
  const Leage* leage = nullptr;
  std::int64_t score = 0;  // the high score of the last query
  std::vector<Korvel::system::Server::LeaderBordRow> rows;
  std::int64_t userRank = 0;
  bool boardLoading = false;
  std::string versionText, mandatoryUpdate;  // from the service
  std::function<void()> onChanged;          // the panel redraws

  // An address the game may talk to: https anywhere, http only to the loopback; the reason otherwise.
  static std::optional<std::string> RefusalFor(const std::string& baseUrl);

  bool IsRegister();
  // Signs in when there is no token yet.
  void Init();
  void SignIn(std::function<void(bool ok)> done = {});

  // Sends the score in the chosen column (the others 0). One at a time: a score given while one is
  // on its way is sent after it, and only the latest.
  void SendScore(std::int64_t _value, ScoreType _type);
  // Finds the league of the high score and asks for its leaderboard; nothing is asked for a score
  // outside every league.
  void ShowLeaderBord(std::int64_t _highScore, ScoreType _type);
  const Leage* FindLeage(std::int64_t _score) const;
  const Leage* FindNextLeage(const Leage& l) const;
  void QueryVersion();
  // The cross-promotion app list as the service sends it (ok false: no usable answer).
  void Apps(std::function<void(bool ok, const nlohmann::json& list)> done);

  int requestsSent() const { return sent_; }
  int signIns() const { return signIns_; }
  int tokenRefusals() const { return tokenRefusals_; }  // calls answered 401 for their token
  nlohmann::json Snapshot();

protected:
  void Awake() override;
  void OnDestroy() override;

private:
  using Done = std::function<void(const engine::net::HttpResponse&)>;
  struct Call {
    std::string method, path, body;
    Done done;
    bool retried = false;
  };
  // An authorised call: queued behind a sign-in when there is no token.
  void Authorised(Call call);
  void Send(Call call, const std::string& token);
  void SignedIn(bool ok);
  std::optional<std::string> Token();
  void SetToken(const std::string& token);
  void ReadBoard(const nlohmann::json& data);

  std::deque<Call> waiting_;  // calls waiting for the sign-in
  std::vector<std::function<void(bool)>> signInDone_;
  bool scoreInFlight_ = false;
  std::optional<std::pair<std::int64_t, ScoreType>> nextScore_;
  std::optional<std::string> token_;  // read once from the store
  bool tokenRead_ = false;
  bool refused_ = false;
  int sent_ = 0;
  int signIns_ = 0;
  int tokenRefusals_ = 0;
  std::string lastStatus_;
};
