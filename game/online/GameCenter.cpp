/*
 * Talks to the game-center service: guest sign-in, score upload, leaderboard, version and app
 * list. Init comes first, since it checks the address and adds the slash that the request paths
 * rely on. Calls that need a token go through Authorised, which sends them at once or parks them
 * in waiting_ while SignIn runs; SignedIn then sends or fails the parked calls. A 401 sends a call
 * round this loop one more time. Answers are read only while the component lives and only when
 * their status is "successful".
 */
#include "game/online/GameCenter.h"

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "game/online/PlayerData.h"
#include "engine/platform/SecretStore.h"
#include "game/base/Content.h"
#include "game/base/PerGame.h"
#include "game/base/Services.h"

using engine::log::Info;
using nlohmann::json;

namespace Korvel::system::Server {

const char* ToString(ScoreType t) {
  static const char* names[] = {"score_1", "score_2", "score_3", "score_4", "score_5"};
  const int i = static_cast<int>(t);
  // A number outside the five columns falls back to the first one instead of reading past the
  // array.
  return i >= 0 && i < 5 ? names[i] : "score_1";
}

GameCenterContent GameCenterContent::Load(const std::filesystem::path& contentDir) {
  const json root = LoadContentFile(contentDir, "gamecenter.json");
  ContentNode n(root, "gamecenter.json", "");
  GameCenterContent c;
  c.gameId = n.Required<int>("gameId");
  for (auto& l : n.Array("leagues")) {
    Leage g;
    g.name = l.Required<std::string>("name");
    const auto& range = l.Raw("score");
    // The types are checked before get, and from must lie below to: [0, 100] passes, [100, 100] is
    // refused as an empty range.
    if (!range.is_array() || range.size() != 2 || !range[0].is_number_integer() || !range[1].is_number_integer() ||
        range[0].get<std::int64_t>() >= range[1].get<std::int64_t>())
      l.Fail("score", "expected [from, to) with from below to");
    g.from = range[0].get<std::int64_t>();
    g.to = range[1].get<std::int64_t>();
    c.leages.push_back(g);
  }
  if (c.leages.empty()) n.Fail("leagues", "needs at least one league");
  return c;  // the rest of the file is the service's
}

}  // namespace Korvel::system::Server

namespace {

// Exists for its initialiser, which registers the reset at program start, so a new game does not
// find the instance of the previous one.
const bool registered = PerGame::OnReset([] { GameCenter::instance = nullptr; });

// The service's answer as the game reads it: a JSON object whose status is "successful".
std::optional<json> Successful(const engine::net::HttpResponse& r) {
  // Transport and HTTP failures end here before the body is looked at. The type of status is
  // tested before get, which would throw on anything but a string.
  if (!r.ok()) return std::nullopt;
  json j = json::parse(r.body, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("status") || !j["status"].is_string() ||
      j["status"].get<std::string>() != "successful")
    return std::nullopt;
  return j;
}

// The reason for the log. A reply that arrived but was not accepted shows its status, so a 200
// with an unusable body reads "HTTP 200".
std::string Why(const engine::net::HttpResponse& r) {
  if (!r.error.empty()) return r.error;
  return "HTTP " + std::to_string(r.status);
}

}  // namespace

std::optional<std::string> GameCenter::RefusalFor(const std::string& baseUrl) {
  if (baseUrl.empty()) return std::string("no address is set");
  return engine::net::HttpClient::RefusalFor(baseUrl);
}

void GameCenter::Awake() {
  Info("-----------< Game Server >----------");
  // The first instance wins and a later one destroys its own object.
  if (instance && instance != this) {
    scene().Destroy(&gameObject());
    return;
  }
  instance = this;
  scene().DontDestroyOnLoad(&gameObject());
}

void GameCenter::OnDestroy() {
  // A duplicate destroyed by Awake must not clear the pointer to the instance in use.
  if (instance == this) instance = nullptr;
}

std::optional<std::string> GameCenter::Token() {
  // The store is read once, on first use; afterwards token_ is the truth for the run, including
  // "no token".
  if (!tokenRead_) {
    tokenRead_ = true;
    if (secrets) token_ = secrets->Get(kTokenName);
    // An earlier build kept the token in plain preferences: it moves into the secret store.
    if (auto* player = GameServices::Get().player)
      if (auto old = player->Find(save_keys::GameCenterTokenOld)) {
        // The old token is used only when the store has none and accepts it. The preference is
        // blanked in either case, so a token that could not be moved means a fresh sign-in.
        if (!token_ && !old->empty() && secrets && secrets->Set(kTokenName, *old)) token_ = *old;
        if (!old->empty()) player->Set(save_keys::GameCenterTokenOld, std::string());  // no longer in the clear
      }
    if (token_ && token_->empty()) token_.reset();
  }
  return token_;
}

void GameCenter::SetToken(const std::string& token) {
  token_ = token.empty() ? std::nullopt : std::optional<std::string>(token);
  // Keeps a later Token from reading the store over this value. Without a store the token lasts
  // for this run only.
  tokenRead_ = true;
  if (!secrets) return;
  if (token.empty())
    secrets->Remove(kTokenName);
  else
    secrets->Set(kTokenName, token);
}

bool GameCenter::IsRegister() { return Token().has_value(); }

void GameCenter::Init() {
  // refused_ stays set, so SignIn, Authorised and QueryVersion send nothing to this address.
  if (auto why = RefusalFor(url_Main)) {
    refused_ = true;
    engine::log::Error("Game center: " + url_Main + " is not used: " + *why);
    return;
  }
  // Paths such as "games/score" are appended directly, so the address has to end in a slash.
  if (!url_Main.empty() && url_Main.back() != '/') url_Main += '/';
  if (!IsRegister()) SignIn();
}

void GameCenter::SignIn(std::function<void(bool)> done) {
  // Queued before the loading test: a caller who arrives during a running sign-in is answered by
  // that one and no second request goes out.
  if (done) signInDone_.push_back(std::move(done));
  if (loading) return;
  // Fails at once, inside the call, so done may run before SignIn returns.
  if (refused_ || !http || deviceId.empty()) {
    SignedIn(false);
    return;
  }
  loading = true;
  ++signIns_;
  engine::net::HttpRequest req;
  req.method = "POST";
  req.url = url_Main + "auth/login/guest";
  req.headers = {{"Content-Type", "application/json"}};
  req.body = json{{"device_id", deviceId}, {"game_id", GameID}}.dump();
  ++sent_;
  auto alive = lifeToken();
  http->Send(std::move(req), [this, alive](engine::net::HttpResponse r) {
    // The answer may come after the component is gone; the shared flag is tested before a member
    // is touched.
    if (!*alive) return;
    auto j = Successful(r);
    Info("Game center sign-in: " + (j ? std::string("successful") : Why(r)));
    bool ok = false;
    if (j && (*j).contains("data") && (*j)["data"].is_object()) {
      const auto& d = (*j)["data"];
      if (d.contains("access_token") && d["access_token"].is_string() && !d["access_token"].get<std::string>().empty()) {
        SetToken(d["access_token"].get<std::string>());
        ok = true;
      }
    }
    // Must come before SignedIn: its callbacks may make new calls, and Authorised parks calls
    // while loading is true.
    loading = false;
    SignedIn(ok);
  });
}

void GameCenter::SignedIn(bool ok) {
  // Both lists are moved out first because the callbacks may add to them again; new entries then
  // wait for the next sign-in instead of changing a list being walked.
  auto done = std::move(signInDone_);
  signInDone_.clear();
  auto calls = std::move(waiting_);
  waiting_.clear();
  for (auto& f : done)
    if (f) f(ok);
  for (auto& c : calls) {
    // The token is tested for each call, as a callback run earlier in this loop may have cleared
    // it.
    if (ok && token_) {
      Send(std::move(c), *token_);
    } else if (c.done) {
      engine::net::HttpResponse none;
      none.error = "not signed in";
      c.done(none);
    }
  }
}

void GameCenter::Authorised(Call call) {
  if (refused_ || !http) {
    engine::net::HttpResponse none;
    none.error = refused_ ? "the address is refused" : "no connection";
    if (call.done) call.done(none);
    return;
  }
  // While a sign-in runs even a known token is not used, since it may be about to be replaced.
  if (auto t = Token(); t && !loading) {
    Send(std::move(call), *t);
    return;
  }
  // Parked before SignIn, which can fail at once and answer everything in waiting_; in the other
  // order this call would miss that answer.
  waiting_.push_back(std::move(call));
  SignIn();
}

void GameCenter::Send(Call call, const std::string& token) {
  engine::net::HttpRequest req;
  req.method = call.method;
  req.url = url_Main + call.path;
  req.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token}};
  req.body = call.body;
  ++sent_;
  auto alive = lifeToken();
  // The call and the token it went out with are copied into the handler, for the retry and for the
  // comparison below.
  http->Send(std::move(req), [this, alive, call, token](engine::net::HttpResponse r) mutable {
    if (!*alive) return;
    if (r.status == 401) ++tokenRefusals_;
    if (r.status == 401 && !call.retried) {
      // The token is no longer taken (a new server, an expiry): sign in again, once. A call sent
      // before another call's sign-in came back uses the token that sign-in brought.
      call.retried = true;
      // Say two calls went out with token A and both get 401. The first clears A and signs in; if
      // B has arrived when the second answer comes, B differs from A and is kept.
      if (auto now = Token(); now && *now == token) SetToken("");
      Authorised(std::move(call));
      return;
    }
    // A second 401 of the same call ends here and goes to the caller, so a refusing server cannot
    // cause an endless loop.
    if (call.done) call.done(r);
  });
}

// ---- scores and the leaderboard ----

void GameCenter::SendScore(std::int64_t _value, ScoreType _type) {
  if (_value < 0) _value = 0;
  // One upload runs at a time and only the latest waiting score is kept: of 10, 20 and 30 sent in
  // quick succession, 10 and 30 go out.
  if (scoreInFlight_) {
    nextScore_ = {_value, _type};
    return;
  }
  Info("Score : " + std::to_string(_value));
  json body{{"game_id", GameID}};
  // All five columns are sent, with the value in the chosen one and 0 in the others.
  for (int i = 0; i < 5; ++i) body[ToString(static_cast<ScoreType>(i))] = i == static_cast<int>(_type) ? _value : 0;
  scoreInFlight_ = true;
  Authorised({"PUT", "games/score", body.dump(), [this](const engine::net::HttpResponse& r) {
                // Cleared before the waiting score is sent, or SendScore would only park it again.
                scoreInFlight_ = false;
                auto j = Successful(r);
                lastStatus_ = j ? "score saved" : Why(r);
                Info("Game center score: " + lastStatus_);
                if (nextScore_) {
                  auto next = *nextScore_;
                  nextScore_.reset();
                  SendScore(next.first, next.second);
                }
              }});
}

const GameCenter::Leage* GameCenter::FindLeage(std::int64_t _score) const {
  const Leage* found = nullptr;
  for (auto& l : leages)
    if (l.Chek(_score)) found = &l;  // the last one that holds it
  return found;
}

// Matches by name and relies on the order of leages. Null for the last league and for one not in
// the list.
const GameCenter::Leage* GameCenter::FindNextLeage(const Leage& l) const {
  for (size_t i = 0; i + 1 < leages.size(); ++i)
    if (leages[i].name == l.name) return &leages[i + 1];
  return nullptr;
}

void GameCenter::ShowLeaderBord(std::int64_t _highScore, ScoreType _type) {
  // Points into leages, so that list must not change while leage is in use. Without a matching
  // league no request is made.
  leage = FindLeage(_highScore);
  score = _highScore;
  if (!leage) {
    boardLoading = false;
    if (onChanged) onChanged();
    return;
  }
  boardLoading = true;
  if (onChanged) onChanged();
  const std::string path = "games/leader-boards?game_id=" + std::to_string(GameID) +
                           "&count=" + std::to_string(countplayer) + "&order_by_key=" + ToString(_type) +
                           "&league=" + engine::net::UrlEncode(leage->name);
  const int column = static_cast<int>(_type);
  Authorised({"GET", path, "", [this, column](const engine::net::HttpResponse& r) {
                boardLoading = false;
                auto j = Successful(r);
                if (j && (*j).contains("data") && (*j)["data"].is_object()) {
                  json d = (*j)["data"];
                  // The column asked for travels with the data, because the rows hold their scores
                  // under its name. The copy above is what allows adding it.
                  d["__column"] = column;
                  ReadBoard(d);
                } else {
                  Info("Game center leaderboard: " + Why(r));
                }
                if (onChanged) onChanged();
              }});
}

void GameCenter::ReadBoard(const json& data) {
  const std::string column = ToString(static_cast<ScoreType>(data.value("__column", 0)));
  std::vector<Korvel::system::Server::LeaderBordRow> out;
  if (data.contains("league") && data["league"].is_array()) {
    std::int64_t rank = 0;
    for (const auto& e : data["league"]) {
      if (out.size() >= 100) break;  // never more rows than the service may send
      // Rank is the place in the service's list and counts skipped entries too: with a broken
      // second entry, the rows get ranks 1 and 3.
      ++rank;
      if (!e.is_object()) continue;
      Korvel::system::Server::LeaderBordRow row;
      row.rank = rank;
      if (e.contains(column) && e[column].is_number_integer()) row.score = e[column].get<std::int64_t>();
      // A row shows the player's name only when the entry has one to show; a reused row never
      // keeps the name of an earlier query.
      if (e.contains("user") && e["user"].is_object()) {
        const auto& u = e["user"];
        // A name is taken only if the user's "data" is absent, null or an empty text; otherwise
        // the row keeps its rank and score without a name.
        const bool plain = !u.contains("data") || u["data"].is_null() || (u["data"].is_string() && u["data"].get<std::string>().empty());
        if (plain && u.contains("username") && u["username"].is_string()) row.name = u["username"].get<std::string>().substr(0, 64);
      }
      out.push_back(row);
    }
  }
  // Replaced in one step after reading, so an answer without a league list leaves an empty board
  // and not the rows of an earlier query.
  rows = std::move(out);
  userRank = data.contains("userRank") && data["userRank"].is_number_integer() ? data["userRank"].get<std::int64_t>() : 0;
}

// Needs no token and so bypasses Authorised. On failure the known texts stay and onChanged is not
// raised.
void GameCenter::QueryVersion() {
  if (refused_ || !http) return;
  engine::net::HttpRequest req;
  req.url = url_Main + "games/version?game_id=" + std::to_string(GameID);
  ++sent_;
  auto alive = lifeToken();
  http->Send(std::move(req), [this, alive](engine::net::HttpResponse r) {
    if (!*alive) return;
    auto j = Successful(r);
    if (!j || !(*j).contains("data") || !(*j)["data"].is_object()) return;
    const auto& d = (*j)["data"];
    if (d.contains("current_version") && d["current_version"].is_string())
      versionText = d["current_version"].get<std::string>().substr(0, 32);
    if (d.contains("mandatory_update") && d["mandatory_update"].is_string())
      mandatoryUpdate = d["mandatory_update"].get<std::string>().substr(0, 32);
    if (onChanged) onChanged();
  });
}

void GameCenter::Apps(std::function<void(bool, const json&)> done) {
  Authorised({"GET", "api/game/ads/get?game_id=" + std::to_string(GameID), "",
              [done](const engine::net::HttpResponse& r) {
                auto j = Successful(r);
                // An empty list from the service counts as success; a failure passes false with an
                // empty array, so done can tell them apart.
                const bool ok = j && (*j).contains("data") && (*j)["data"].is_array();
                if (done) done(ok, ok ? (*j)["data"] : json::array());
              }});
}

// Not const, because IsRegister may read the secret store and move an old token. The token itself
// is left out of the result.
nlohmann::json GameCenter::Snapshot() {
  json j;
  j["registered"] = IsRegister();
  j["secretStore"] = secrets ? secrets->Kind() : "none";
  j["refused"] = refused_;
  j["league"] = leage ? leage->name : std::string();
  j["score"] = score;
  j["userRank"] = userRank;
  json list = json::array();
  for (auto& r : rows) list.push_back({{"name", r.name}, {"score", r.score}, {"rank", r.rank}});
  j["rows"] = list;
  j["lastScore"] = lastStatus_;
  j["version"] = versionText;
  return j;
}
