/*
 * Serves the JSON endpoints under /gamecenter/: guest login by device id, score submission, league
 * tables, version numbers, and a list of apps with their pictures. Register wraps each handler in
 * Guard, so a handler reports an error by throwing and the client gets a JSON failure reply. Login
 * issues a signed token; SubmitScore, LeaderBoard and Apps check it through Caller, while Version
 * and Media need none. Accounts and scores live in the gc_users and gc_scores tables, and both
 * score handlers get their league table from LeagueData.
 */
#include "server/src/GameCenterApi.h"

#include <fstream>
#include <sstream>

#include "server/src/Crypto.h"
#include "server/src/Jwt.h"

namespace server {

using nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace {

constexpr const char* kPrefix = "/gamecenter/";
// These names serve as JSON fields, as SQL columns and as the accepted order_by_key values. Their
// order counts too: index i is result column i in SubmitScore's query and 2 + i in LeagueData's
// list query.
const char* const kColumns[] = {"score_1", "score_2", "score_3", "score_4", "score_5"};

// Carries the HTTP status to send as it stands, unlike ApiError, whose code goes through
// HttpStatus first.
struct Failure : std::runtime_error {
  int status;
  Failure(int s, const std::string& m) : std::runtime_error(m), status(s) {}
};

Reply Ok(const std::string& message, const ojson& data) {
  ojson j;
  j["status"] = "successful";
  j["message"] = message;
  j["data"] = data;
  return {200, j.dump(), "application/json"};
}

// Handlers throw Failure; this turns it into the service's own error shape.
Handler Guard(std::function<Reply(Call&)> fn) {
  // The returned handler owns fn, so it can outlive this call. Only Failure and ApiError are
  // turned into replies here; other exceptions pass on to whoever runs the handler.
  return [fn = std::move(fn)](Call& c) -> Reply {
    try {
      return fn(c);
    } catch (const Failure& f) {
      ojson j;
      j["status"] = "failed";
      j["message"] = f.what();
      return {f.status, j.dump(), "application/json"};
    } catch (const ApiError& e) {
      ojson j;
      j["status"] = "failed";
      j["message"] = e.what();
      return {HttpStatus(e.code), j.dump(), "application/json"};
    }
  };
}

// An absent field and an explicit null both give the fallback. A string such as "5" or a fraction
// such as 1.5 is refused, not converted.
std::int64_t IntField(const json& body, const char* name, std::int64_t fallback) {
  auto it = body.find(name);
  if (it == body.end() || it->is_null()) return fallback;
  if (!it->is_number_integer()) throw Failure(400, std::string(name) + " must be a whole number");
  return it->get<std::int64_t>();
}

// The fallback covers only an absent parameter: one that is present but does not parse is a 400
// even when it is optional.
std::int64_t IntParam(const httplib::Request& req, const char* name, bool required, std::int64_t fallback = 0) {
  if (!req.has_param(name)) {
    if (required) throw Failure(400, std::string(name) + " is required");
    return fallback;
  }
  auto v = ParseInt64(req.get_param_value(name));
  if (!v) throw Failure(400, std::string(name) + " must be a whole number");
  return *v;
}

ojson UserJson(std::int64_t id, const std::string& username, const std::string& device, std::int64_t created,
               std::int64_t updated) {
  ojson u;
  u["id"] = id;
  u["username"] = username;
  u["device_id"] = device;
  u["unique_id"] = nullptr;
  u["data"] = nullptr;
  u["role"] = "guest";
  u["created_at"] = Rfc3339(created);
  u["updated_at"] = Rfc3339(updated);
  return u;
}

}  // namespace

GameCenterApi::GameCenterApi(Store& store, const ServerConfig& config, Clock now)
    : store_(store), config_(config), now_(std::move(now)) {}

// The handlers capture this, so the object must outlive the router's use of them. The {} segment
// of the media route reaches Media as params[0].
void GameCenterApi::Register(Router& r) {
  std::string p = kPrefix;
  r.Add("POST", p + "auth/login/guest", Guard([this](Call& c) { return Login(c); }));
  r.Add("PUT", p + "games/score", Guard([this](Call& c) { return SubmitScore(c); }));
  r.Add("GET", p + "games/leader-boards", Guard([this](Call& c) { return LeaderBoard(c); }));
  r.Add("GET", p + "games/version", Guard([this](Call& c) { return Version(c); }));
  r.Add("GET", p + "api/game/ads/get", Guard([this](Call& c) { return Apps(c); }));
  r.Add("GET", p + "media/{}", Guard([this](Call& c) { return Media(c); }));
}

// The server answers for a single configured game. Login and SubmitScore pass -1 for a missing
// game_id, so it is refused here as well unless -1 is the configured id.
void GameCenterApi::CheckGame(std::int64_t gameId) const {
  if (gameId != config_.gameCenter.gameId) throw Failure(400, "unknown game_id");
}

// Returns the gc_users id of the token's owner. Each refusal gives the same 401 text, so the reply
// does not tell which check failed.
std::int64_t GameCenterApi::Caller(const httplib::Request& req) const {
  const std::string h = req.get_header_value("Authorization");
  // rfind with position 0 tests for a prefix. "Bearer " is seven characters long, so a size of 7
  // means that no token follows.
  if (h.rfind("Bearer ", 0) != 0 || h.size() == 7) throw Failure(401, "unauthenticated");
  auto v = jwt::Verify(std::string_view(h).substr(7), config_.gameCenterKey, now_());
  if (v.check != jwt::Check::Valid) throw Failure(401, "unauthenticated");
  const json& c = v.claims;
  // A token that verifies must also belong here: sid ties it to this store and gid to this game. A
  // token issued over another database is therefore refused even when both servers share a key.
  if (!c.contains("gcu") || !c["gcu"].is_number_integer() || c.value("sid", "") != store_.id() ||
      c.value("gid", -1) != config_.gameCenter.gameId)
    throw Failure(401, "unauthenticated");
  return c["gcu"].get<std::int64_t>();
}

// The first login from a device creates its account, and later ones find the same row by game_id
// and device_id, so a client needs no password and keeps its scores.
Reply GameCenterApi::Login(Call& c) {
  json body;
  // A body that ParseBody rejects is answered with 400, whatever code the ApiError carries.
  try {
    body = ParseBody(c.req.body);
  } catch (const ApiError& e) {
    throw Failure(400, e.what());
  }
  auto dev = body.find("device_id");
  // The type test must come before get_ref, which throws on a value that is not a string. The
  // limit counts bytes, so non-ASCII ids reach it with fewer characters.
  if (dev == body.end() || !dev->is_string() || dev->get_ref<const std::string&>().empty() ||
      dev->get_ref<const std::string&>().size() > 128)
    throw Failure(400, "device_id must be 1-128 bytes");
  std::string device = dev->get<std::string>();
  std::int64_t gameId = IntField(body, "game_id", -1);
  CheckGame(gameId);
  // Filled inside the Write callback by whichever branch runs, then used for the token and the
  // reply.
  std::int64_t id = 0, created = 0, updated = 0;
  std::string username;
  store_.Write([&](Db& db) {
    auto q = db.Prepare("SELECT id, username, create_time, update_time FROM gc_users WHERE game_id=? AND device_id=?");
    q.Bind(1, gameId).Bind(2, device);
    if (q.Step()) {
      id = q.Int(0);
      username = q.Text(1);
      created = q.Int(2);
      updated = q.Int(3);
      return;
    }
    std::int64_t now = now_();
    // The name contains the row id, which exists only after the insert. The row therefore starts
    // with an empty name and is updated at once: id 42 becomes "guest_42".
    db.Prepare("INSERT INTO gc_users(game_id, device_id, username, create_time, update_time) VALUES(?, ?, '', ?, ?)")
        .Bind(1, gameId).Bind(2, device).Bind(3, now).Bind(4, now).Run();
    // Has to be read before another insert on this connection replaces the value.
    id = sqlite3_last_insert_rowid(db.raw());
    username = "guest_" + std::to_string(id);
    db.Prepare("UPDATE gc_users SET username=? WHERE id=?").Bind(1, username).Bind(2, id).Run();
    created = updated = now;
  });
  std::int64_t now = now_();
  // gcu, gid and sid are the claims Caller reads back, so a change to their names or types must be
  // made in both places. With the default lifetime, exp lies 365 days after now.
  ojson claims;
  claims["gcu"] = id;
  claims["gid"] = gameId;
  claims["exp"] = now + config_.gameCenterTokenLifetime;
  claims["iat"] = now;
  claims["sid"] = store_.id();
  const auto& g = config_.gameCenter;
  ojson game;
  game["id"] = g.gameId;
  game["name"] = "lashkar";
  // Counted after the write above, so a newly created account is included.
  game["player_count"] = store_.Read([&](Db& db) {
    auto q = db.Prepare("SELECT count(*) FROM gc_users WHERE game_id=?");
    q.Bind(1, gameId);
    // count(*) without GROUP BY yields exactly one row, even for an empty table, so the result of
    // Step needs no test.
    q.Step();
    return q.Int(0);
  });
  for (const char* col : kColumns) game[col] = true;
  game["mandatory_update"] = g.mandatoryUpdate;
  game["current_version"] = g.currentVersion;
  game["created_at"] = Rfc3339(0);
  game["updated_at"] = Rfc3339(0);
  ojson data;
  data["access_token"] = jwt::Sign(claims, config_.gameCenterKey);
  data["game"] = game;
  data["user"] = UserJson(id, username, device, created, updated);
  // nlohmann reads a braced list of pairs that each start with a string as an object, not as an
  // array.
  data["user_game_profile"] = {{"data", nullptr}, {"updated_at", Rfc3339(updated)}, {"created_at", Rfc3339(created)}};
  return Ok("logged in", data);
}

// Validates all five scores, merges them into the player's single row, then replies with the top
// ten of the league the player's best falls in.
Reply GameCenterApi::SubmitScore(Call& c) {
  std::int64_t user = Caller(c.req);
  json body;
  try {
    body = ParseBody(c.req.body);
  } catch (const ApiError& e) {
    throw Failure(400, e.what());
  }
  CheckGame(IntField(body, "game_id", -1));
  std::int64_t scores[5];
  // Counts from 1 so that 0 can mean that no score above zero was sent. If only score_2 is sent,
  // this becomes 2 and column below becomes 1; with no positive score, column falls back to
  // score_1.
  int firstColumn = 0;
  for (int i = 0; i < 5; ++i) {
    scores[i] = IntField(body, kColumns[i], 0);
    // Runs for each column before anything is written, so one score out of range refuses the whole
    // submission.
    if (scores[i] < 0 || scores[i] > config_.gameCenter.maxScore)
      throw Failure(400, std::string(kColumns[i]) + " must be between 0 and " +
                             std::to_string(config_.gameCenter.maxScore));
    if (scores[i] > 0 && firstColumn == 0) firstColumn = i + 1;
  }
  std::int64_t now = now_();
  store_.Write([&](Db& db) {
    // Each column keeps the player's best: a zero (a column not sent) lowers nothing.
    db.Prepare("INSERT INTO gc_scores(user_id, game_id, score_1, score_2, score_3, score_4, score_5, update_time) "
               "VALUES(?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(user_id) DO UPDATE SET "
               "score_1=max(score_1, excluded.score_1), score_2=max(score_2, excluded.score_2), "
               "score_3=max(score_3, excluded.score_3), score_4=max(score_4, excluded.score_4), "
               "score_5=max(score_5, excluded.score_5), update_time=excluded.update_time")
        .Bind(1, user).Bind(2, config_.gameCenter.gameId).Bind(3, scores[0]).Bind(4, scores[1]).Bind(5, scores[2])
        .Bind(6, scores[3]).Bind(7, scores[4]).Bind(8, now).Run();
  });
  // The reply shows the league the submitted column's best now stands in.
  int column = firstColumn ? firstColumn - 1 : 0;
  // Read back because the stored best may beat the score just sent: with 900 stored and 500
  // submitted, the league is chosen by 900.
  std::int64_t best = store_.Read([&](Db& db) {
    auto q = db.Prepare("SELECT score_1, score_2, score_3, score_4, score_5 FROM gc_scores WHERE user_id=?");
    q.Bind(1, user);
    return q.Step() ? q.Int(column) : 0;
  });
  // Stays null until a league matches. Should leagues overlap, the last match in config order
  // wins.
  ojson data;
  for (const auto& l : config_.gameCenter.leagues)
    if (best >= l.from && best < l.to) data = LeagueData(user, column, l, 10);
  // When no league covers the score, the client still gets the three usual keys, with an empty
  // list and rank 0.
  if (data.is_null()) data = {{"league", ojson::array()}, {"updated_at", Rfc3339(now)}, {"userRank", 0}};
  return Ok("score saved", data);
}

Reply GameCenterApi::LeaderBoard(Call& c) {
  std::int64_t user = Caller(c.req);
  CheckGame(IntParam(c.req, "game_id", true));
  std::int64_t count = IntParam(c.req, "count", false, 10);
  if (count < 1 || count > 100) throw Failure(400, "count must be between 1 and 100");
  std::string key = c.req.has_param("order_by_key") ? c.req.get_param_value("order_by_key") : "score_1";
  // Turns the requested name into an index, and only that index goes on to LeagueData.
  int column = -1;
  for (int i = 0; i < 5; ++i)
    if (key == kColumns[i]) column = i;
  if (column < 0) throw Failure(400, "order_by_key must be one of score_1 to score_5");
  std::string leagueName = c.req.get_param_value("league");
  // Points into the configured list, so it holds only while that list is left unchanged.
  const GameCenterLeague* league = nullptr;
  for (const auto& l : config_.gameCenter.leagues)
    if (l.name == leagueName) league = &l;
  if (!league) throw Failure(404, "league not found");

  return Ok("leader board", LeagueData(user, column, *league, count));
}

// Builds the table with three queries: the top count rows, the user's own score if it lies in this
// league, and the user's rank. The rank does not depend on the list, so a player far below the
// last listed row still gets one. column is used as an index unchecked, so callers must pass 0 to
// 4.
nlohmann::ordered_json GameCenterApi::LeagueData(std::int64_t user, int column, const GameCenterLeague& leagueRef,
                                                 std::int64_t count) const {
  const GameCenterLeague* league = &leagueRef;
  // The column name comes from the fixed list above, never from the request.
  const std::string col = kColumns[column];
  // Shared by the list and rank queries so that both cover the same players. Numbered parameters
  // let each add its own from ?4 on.
  const std::string inLeague = " FROM gc_scores s JOIN gc_users u ON u.id = s.user_id WHERE s.game_id = ?1 AND s." +
                               col + " >= ?2 AND s." + col + " < ?3";
  std::string listSql = "SELECT u.id, u.username, s.score_1, s.score_2, s.score_3, s.score_4, s.score_5, s.update_time" +
                        inLeague + " ORDER BY s." + col + " DESC, u.id ASC LIMIT ?4";
  std::string mineSql = "SELECT s." + col + " FROM gc_scores s WHERE s.user_id = ?1 AND s." + col + " >= ?2 AND s." +
                        col + " < ?3";
  // Counts the players ahead, using the same order as the list: a higher score, or an equal score
  // with a lower id. With 900 for id 4 and 700 for ids 2 and 7, user 7 has two ahead and ranks
  // third.
  std::string rankSql = "SELECT count(*)" + inLeague + " AND (s." + col + " > ?4 OR (s." + col + " = ?4 AND u.id < ?5))";
  return store_.Read([&](Db& db) {
    // Prepares, binds, passes each row to the callback and finalizes. The statement is finalized
    // before rc is judged, so it is released after a failed step too.
    auto run = [&](const std::string& sql, auto&& bind, auto&& row) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db.raw(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) db.Fail("prepare");
      bind(st);
      int rc;
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
      sqlite3_finalize(st);
      if (rc != SQLITE_DONE) db.Fail("step");
    };
    const std::int64_t gameId = config_.gameCenter.gameId;
    ojson entries = ojson::array();
    std::int64_t latest = 0;
    run(listSql,
        [&](sqlite3_stmt* st) {
          sqlite3_bind_int64(st, 1, gameId);
          sqlite3_bind_int64(st, 2, league->from);
          sqlite3_bind_int64(st, 3, league->to);
          sqlite3_bind_int64(st, 4, count);
        },
        [&](sqlite3_stmt* st) {
          ojson e;
          // SQLite owns this text and may free it at the next step, so it is copied into the entry
          // right away. A NULL column gives a null pointer, sent as an empty name.
          const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
          e["user"] = {{"id", sqlite3_column_int64(st, 0)}, {"username", name ? name : ""}, {"data", ""}};
          for (int i = 0; i < 5; ++i) e[kColumns[i]] = sqlite3_column_int64(st, 2 + i);
          latest = std::max<std::int64_t>(latest, sqlite3_column_int64(st, 7));
          entries.push_back(e);
        });
    std::int64_t rank = 0;
    // Stays empty when the user has no score inside this league's range; the rank query is then
    // skipped and userRank remains 0.
    std::optional<std::int64_t> mine;
    run(mineSql,
        [&](sqlite3_stmt* st) {
          sqlite3_bind_int64(st, 1, user);
          sqlite3_bind_int64(st, 2, league->from);
          sqlite3_bind_int64(st, 3, league->to);
        },
        [&](sqlite3_stmt* st) { mine = sqlite3_column_int64(st, 0); });
    if (mine)
      run(rankSql,
          [&](sqlite3_stmt* st) {
            sqlite3_bind_int64(st, 1, gameId);
            sqlite3_bind_int64(st, 2, league->from);
            sqlite3_bind_int64(st, 3, league->to);
            sqlite3_bind_int64(st, 4, *mine);
            sqlite3_bind_int64(st, 5, user);
          },
          [&](sqlite3_stmt* st) { rank = sqlite3_column_int64(st, 0) + 1; });
    ojson data;
    data["league"] = entries;
    // The newest change among the listed rows, not in the whole league; an empty list takes the
    // current time.
    data["updated_at"] = Rfc3339(latest ? latest : now_());
    data["userRank"] = rank;
    return data;
  });
}

// Asks for no token, so a client can check its version before logging in. Without game_id the
// configured game is assumed.
Reply GameCenterApi::Version(Call& c) {
  CheckGame(IntParam(c.req, "game_id", false, config_.gameCenter.gameId));
  ojson data;
  data["current_version"] = config_.gameCenter.currentVersion;
  data["mandatory_update"] = config_.gameCenter.mandatoryUpdate;
  return Ok("version", data);
}

Reply GameCenterApi::Apps(Call& c) {
  // Called only for its 401; the user id is not needed.
  Caller(c.req);
  CheckGame(IntParam(c.req, "game_id", false, config_.gameCenter.gameId));
  ojson list = ojson::array();
  for (const auto& a : config_.gameCenter.apps) {
    ojson j;
    j["Name"] = a.name;
    j["Package"] = a.package;
    j["LinkDownload"] = a.linkDownload;
    // A relative path that matches the media route under the same prefix, where Media looks the
    // name up in this same list.
    j["LinkPhoto"] = "media/" + a.photo;
    j["LinkPhotoPortrait"] = "media/" + a.photoPortrait;
    j["Category"] = a.category;
    list.push_back(j);
  }
  return Ok("apps", list);
}

Reply GameCenterApi::Media(Call& c) {
  const std::string& name = c.params[0];
  // Only the pictures the app list names are served: a request cannot reach any other file.
  bool listed = false;
  for (const auto& a : config_.gameCenter.apps) listed = listed || name == a.photo || name == a.photoPortrait;
  if (!listed) throw Failure(404, "no such picture");
  std::ifstream in(config_.gameCenter.mediaDir / name, std::ios::binary);
  // A listed picture whose file is absent gets the same 404 as an unlisted name.
  if (!in) throw Failure(404, "no such picture");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string type = "application/octet-stream";
  auto ends = [&](const char* ext) {
    std::string e = ext;
    // The size test keeps the subtraction from wrapping on short names. The comparison is
    // case-sensitive, so "a.PNG" goes out as application/octet-stream.
    return name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
  };
  if (ends(".png")) type = "image/png";
  else if (ends(".jpg") || ends(".jpeg")) type = "image/jpeg";
  return {200, bytes.str(), type};
}

}  // namespace server
