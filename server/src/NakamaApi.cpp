/*
 * Serves accounts, storage objects and leaderboard records over HTTP in the style of Nakama's v2
 * REST interface, backed by SQLite. Register ties routes to handlers; a handler first checks the
 * server key or the session token, then the request, and only then enters the store through a Read
 * or Write callback. Device login and refresh hand out signed tokens whose claims Bearer later
 * turns back into the caller's user id and name. Bad input ends in an ApiError thrown from
 * wherever it is noticed. Zero numbers and empty lists are mostly left out of replies, so a client
 * must read a missing member as its default.
 */
#include "server/src/NakamaApi.h"

#include <algorithm>
#include <ctime>

#include "server/src/Crypto.h"
#include "server/src/Jwt.h"

namespace server {

using nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace {

constexpr int kMaxNumScore = 1000000;
constexpr size_t kMaxMetadataBytes = 16 * 1024;
constexpr size_t kMaxIdsPerRead = 100;

// A default-constructed ojson is null and would print as "null". Testing empty() turns it into
// "{}", so handlers can declare a reply, add members only when there are some, and still answer
// with an object.
Reply Json(const ojson& j) { return {200, j.empty() ? "{}" : j.dump(), "application/json"}; }

// Nakama refuses ASCII control characters in user names; every other byte sequence is accepted.
bool HasControl(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    // Where plain char is signed, UTF-8 bytes from 0x80 up are negative and would pass the "below
    // 0x20" test as control characters. The cast keeps them allowed.
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

// The length is counted in bytes, not characters: a name of 65 two-byte letters has 130 bytes and
// is refused.
void CheckUsername(const std::string& name) {
  if (name.empty() || name.size() > 128) throw ApiError(Code::InvalidArgument, "Username invalid, must be 1-128 bytes.");
  if (HasControl(name))
    throw ApiError(Code::InvalidArgument, "Username invalid, no spaces or control characters allowed.");
}

std::string EncodeCursor(const ojson& state) { return Base64UrlEncode(state.dump()); }
// Text that is not Base64, not JSON, or JSON other than an object ends in the same
// InvalidArgument, because j is then null or a non-object. The members inside are not checked
// here; ListStorage checks each one as it needs it.
json DecodeCursor(const std::string& text) {
  std::string raw;
  json j;
  if (Base64Decode(text, raw)) {
    try {
      j = json::parse(raw);
    } catch (const json::exception&) {
      j = nullptr;
    }
  }
  if (!j.is_object()) throw ApiError(Code::InvalidArgument, "Malformed cursor was used.");
  return j;
}

struct StoredObject {
  std::string collection, key, userId, value, version;
  std::int64_t read = 0, write = 0, create = 0, update = 0;
};
// Permissions of 0 are left out, so a missing "permission_read" or "permission_write" means 0 and
// not the write default of 1.
ojson ObjectJson(const StoredObject& o) {
  ojson j;
  j["collection"] = o.collection;
  j["key"] = o.key;
  j["user_id"] = o.userId;
  j["value"] = o.value;
  j["version"] = o.version;
  if (o.read) j["permission_read"] = o.read;
  if (o.write) j["permission_write"] = o.write;
  j["create_time"] = Rfc3339(o.create);
  j["update_time"] = Rfc3339(o.update);
  return j;
}
// Columns are taken by position, so their order in OBJECT_COLUMNS, the indexes here and the member
// order of StoredObject must change together.
StoredObject ObjectFrom(const Stmt& s) {
  return {s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Int(5), s.Int(6), s.Int(7), s.Int(8)};
}
// A macro rather than a constant, so that it joins the neighbouring SQL literals at compile time.
#define OBJECT_COLUMNS "collection, key, user_id, value, version, read, write, create_time, update_time"

struct Record {
  std::string owner, username, metadata;
  std::int64_t score = 0, subscore = 0, numScore = 0, create = 0, update = 0;
};
#define RECORD_COLUMNS "owner_id, username, score, subscore, num_score, metadata, create_time, update_time"
// The indexes do not run in order: metadata is the third member of Record but column 5 of
// RECORD_COLUMNS. Adding a column or member means checking every index here.
Record RecordFrom(const Stmt& s) {
  return {s.Text(0), s.Text(1), s.Text(5), s.Int(2), s.Int(3), s.Int(4), s.Int(6), s.Int(7)};
}
// Score, subscore and rank are sent as text, the JSON form protobuf gives 64-bit integers, while
// num_score stays a number. A score or subscore of 0 is left out. The caller supplies the rank,
// since a Record does not hold it.
ojson RecordJson(const std::string& board, const Record& r, std::int64_t rank) {
  ojson j;
  j["leaderboard_id"] = board;
  j["owner_id"] = r.owner;
  j["username"] = r.username;
  if (r.score) j["score"] = std::to_string(r.score);
  if (r.subscore) j["subscore"] = std::to_string(r.subscore);
  j["num_score"] = r.numScore;
  j["metadata"] = r.metadata;
  j["create_time"] = Rfc3339(r.create);
  j["update_time"] = Rfc3339(r.update);
  j["rank"] = std::to_string(rank);
  j["max_num_score"] = kMaxNumScore;
  return j;
}

// Gives nullopt when the owner has no record on this board. Handlers take that as a normal case,
// except WriteRecord just after its own write.
std::optional<Record> FindRecord(Db& db, const std::string& board, const std::string& owner) {
  auto s = db.Prepare("SELECT " RECORD_COLUMNS " FROM records WHERE leaderboard_id=? AND owner_id=?");
  s.Bind(1, board).Bind(2, owner);
  if (!s.Step()) return std::nullopt;
  return RecordFrom(s);
}

// Ranks run best first: higher score, then higher subscore, then the higher owner id.
std::int64_t RankOf(Db& db, const std::string& board, const Record& r) {
  // Counts the records strictly better than r and adds one. SQLite compares the row values from
  // left to right: against (50, 0, "b"), the row (50, 0, "c") is greater on owner id alone and
  // counts as better. Equal scores of different owners therefore get different ranks. The ORDER BY
  // clauses of the lists below use the same three columns and must stay in step with this.
  auto s = db.Prepare(
      "SELECT count(*) FROM records WHERE leaderboard_id=? AND (score, subscore, owner_id) > (?, ?, ?)");
  s.Bind(1, board).Bind(2, r.score).Bind(3, r.subscore).Bind(4, r.owner);
  // A count without GROUP BY gives exactly one row, 0 for no match, so the result of Step needs no
  // test.
  s.Step();
  return s.Int(0) + 1;
}

// Only an empty text takes the fallback. A spelling outside these lists, such as "yes", is an
// error and not a silent false.
bool ParseBool(const std::string& text, bool fallback) {
  if (text.empty()) return fallback;
  if (text == "true" || text == "1" || text == "True" || text == "TRUE" || text == "t") return true;
  if (text == "false" || text == "0" || text == "False" || text == "FALSE" || text == "f") return false;
  throw ApiError(Code::InvalidArgument, "Invalid boolean value.");
}

}  // namespace

// A missing limit means 1, not the maximum. The lower bound of 1 matters to callers:
// RecordsAroundOwner computes limit - 1 as a size, and ListStorage takes the last row of a full
// page.
int ParseLimit(const httplib::Request& req) {
  if (!req.has_param("limit")) return 1;
  auto v = ParseInt64(req.get_param_value("limit"));
  if (!v || *v < 1 || *v > 100) throw ApiError(Code::InvalidArgument, "Invalid limit - limit must be between 1 and 100.");
  return static_cast<int>(*v);
}

NakamaApi::NakamaApi(Store& store, const ServerConfig& config) : store_(store), config_(config) {
  for (const auto& b : config.leaderboards) boards_.emplace(b.id, b);
}

// Token times and stored times both come from this clock, so a clockOffset shifts them together
// and expiry checks still agree with the tokens issued.
std::int64_t NakamaApi::Now() const { return static_cast<std::int64_t>(std::time(nullptr)) + config_.clockOffset; }

// Each "{}" in a path becomes an entry of c.params, in order from the left. On /v2/storage PUT
// writes and POST reads, since a read sends its list of ids in the body.
void NakamaApi::Register(Router& r) {
  r.Add("GET", "/healthcheck", [](Call&) { return Json(ojson::object()); });
  r.Add("POST", "/v2/account/authenticate/device", [this](Call& c) { return AuthenticateDevice(c); });
  r.Add("POST", "/v2/account/session/refresh", [this](Call& c) { return RefreshSession(c); });
  r.Add("GET", "/v2/account", [this](Call& c) { return GetAccount(c); });
  r.Add("PUT", "/v2/account", [this](Call& c) { return UpdateAccount(c); });
  r.Add("PUT", "/v2/storage", [this](Call& c) { return WriteStorage(c); });
  r.Add("POST", "/v2/storage", [this](Call& c) { return ReadStorage(c); });
  // Without a user_id parameter the empty id selects the public objects of all owners. The route
  // with two path parts passes the user id from the path instead.
  r.Add("GET", "/v2/storage/{}", [this](Call& c) {
    return ListStorage(c, c.req.has_param("user_id") ? c.req.get_param_value("user_id") : std::string());
  });
  r.Add("GET", "/v2/storage/{}/{}", [this](Call& c) { return ListStorage(c, c.params[1]); });
  r.Add("POST", "/v2/leaderboard/{}", [this](Call& c) { return WriteRecord(c); });
  r.Add("GET", "/v2/leaderboard/{}", [this](Call& c) { return ListRecords(c); });
  r.Add("GET", "/v2/leaderboard/{}/owner/{}", [this](Call& c) { return RecordsAroundOwner(c); });
}

// ---- keys and tokens ----

void NakamaApi::CheckServerKey(const httplib::Request& req) const {
  if (!req.has_header("Authorization")) throw ApiError(Code::Unauthenticated, "Server key required");
  const std::string h = req.get_header_value("Authorization");
  std::string decoded;
  // rfind with position 0 can match only at the start, so this is a prefix test; 6 is the length
  // of "Basic ".
  if (h.rfind("Basic ", 0) != 0 || !Base64Decode(h.substr(6), decoded))
    throw ApiError(Code::Unauthenticated, "Server key invalid");
  // The key is the user part of "user:password" and the rest is ignored. Without a colon find
  // gives npos and substr takes the whole text, so "key:" and "key" count the same.
  std::string key = decoded.substr(0, decoded.find(':'));
  if (!ConstantTimeEqual(key, config_.serverKey)) throw ApiError(Code::Unauthenticated, "Server key invalid");
}

// Signs one token with the given key; session and refresh tokens differ only in key and lifetime.
// With now at 1000 and a lifetime of 60, "exp" is 1060, and jwt::Verify reports Expired from
// second 1060 on.
std::string NakamaApi::IssueToken(const std::string& key, std::int64_t lifetime, const std::string& uid,
                                  const std::string& usn, const json& vars) const {
  std::int64_t now = Now();
  ojson claims;
  claims["tid"] = NewUuid();
  claims["uid"] = uid;
  claims["usn"] = usn;
  if (vars.is_object() && !vars.empty()) claims["vrs"] = vars;
  claims["exp"] = now + lifetime;
  claims["iat"] = now;
  // Ties the token to this store: Bearer and RefreshSession refuse a token whose "sid" is not the
  // id of the store in use.
  claims["sid"] = store_.id();
  return jwt::Sign(claims, key);
}

// The two tokens are signed with separate keys. As long as the configured keys differ, Bearer
// refuses a refresh token and RefreshSession refuses a session token. "created" is sent only when
// true.
ojson NakamaApi::SessionReply(const std::string& uid, const std::string& usn, const json& vars, bool created) const {
  ojson j;
  if (created) j["created"] = true;
  j["token"] = IssueToken(config_.sessionKey, config_.tokenLifetime, uid, usn, vars);
  j["refresh_token"] = IssueToken(config_.refreshKey, config_.refreshLifetime, uid, usn, vars);
  return j;
}

// Works from the token alone and never asks the database, so a session can name a user whose row
// is gone. Handlers that need the row must look for it themselves, as GetAccount does.
NakamaApi::Session NakamaApi::Bearer(const httplib::Request& req) const {
  if (!req.has_header("Authorization")) throw ApiError(Code::Unauthenticated, "Auth token required");
  const std::string h = req.get_header_value("Authorization");
  if (h.rfind("Bearer ", 0) != 0) throw ApiError(Code::Unauthenticated, "Auth token invalid");
  auto v = jwt::Verify(std::string_view(h).substr(7), config_.sessionKey, Now());
  if (v.check != jwt::Check::Valid) throw ApiError(Code::Unauthenticated, "Auth token invalid");
  const json& c = v.claims;
  auto uid = c.find("uid"), usn = c.find("usn"), sid = c.find("sid");
  // The order of the tests matters: each iterator is compared with end() and its type checked
  // before the value is used. The uid must also be a UUID, because handlers use it as a database
  // key without further checks.
  if (uid == c.end() || !uid->is_string() || !IsUuid(uid->get_ref<const std::string&>()) || usn == c.end() ||
      !usn->is_string() || sid == c.end() || !sid->is_string() || *sid != store_.id())
    throw ApiError(Code::Unauthenticated, "Auth token invalid");
  // Vars start as null and stay null when the token has no "vrs" claim.
  Session s{uid->get<std::string>(), usn->get<std::string>(), nullptr};
  if (auto vrs = c.find("vrs"); vrs != c.end()) s.vars = *vrs;
  return s;
}

// ---- accounts ----

Reply NakamaApi::AuthenticateDevice(Call& c) {
  CheckServerKey(c.req);
  json body = ParseBody(c.req.body);
  auto id = StringMember(body, "id", "device ID");
  if (!id || id->empty()) throw ApiError(Code::InvalidArgument, "Device ID is required.");
  if (id->size() < 10 || id->size() > 128)
    throw ApiError(Code::InvalidArgument, "Device ID invalid, must be 10-128 bytes.");
  // Every value must be a text. The whole object then goes into both tokens as "vrs", so large
  // vars make every later request of the session larger.
  json vars = json::object();
  if (const json* v = Member(body, "vars"); v && !v->is_null()) {
    if (!v->is_object()) throw ApiError(Code::InvalidArgument, "Invalid vars - must be an object of texts.");
    for (auto it = v->begin(); it != v->end(); ++it)
      if (!it->is_string()) throw ApiError(Code::InvalidArgument, "Invalid vars - must be an object of texts.");
    vars = *v;
  }
  // Creation is the default: a client must send create=false to get NotFound for an unknown
  // device.
  bool create = ParseBool(c.req.has_param("create") ? c.req.get_param_value("create") : "", true);
  std::string wanted = c.req.has_param("username") ? c.req.get_param_value("username") : "";
  // Checked before the lookup, so a malformed name is refused even for a known device, for which
  // the name would otherwise have no effect.
  if (!wanted.empty()) CheckUsername(wanted);

  struct Found {
    std::string uid, usn;
  };
  // Takes the Db as a parameter so that the same query can run on the read side and again inside
  // the write.
  auto lookup = [&](Db& db) -> std::optional<Found> {
    auto s = db.Prepare("SELECT u.id, u.username FROM devices d JOIN users u ON u.id = d.user_id WHERE d.id = ?");
    s.Bind(1, *id);
    if (!s.Step()) return std::nullopt;
    return Found{s.Text(0), s.Text(1)};
  };
  if (auto f = store_.Read(lookup)) return Json(SessionReply(f->uid, f->usn, vars, false));
  if (!create) throw ApiError(Code::NotFound, "User account not found.");

  Found made;
  bool created = false;
  store_.Write([&](Db& db) {
    // The first lookup ended before this write began. Without the second one, two first logins
    // from one device could both try to create a user. The later one now gets the account already
    // made, its wanted username is ignored, and "created" stays false.
    if (auto f = lookup(db)) {  // another request made it meanwhile
      made = *f;
      return;
    }
    auto taken = [&](const std::string& name) {
      auto s = db.Prepare("SELECT 1 FROM users WHERE username = ?");
      s.Bind(1, name);
      return s.Step();
    };
    std::string name = wanted;
    if (!name.empty()) {
      // A requested name that is taken is an error, thrown before anything is inserted. A
      // generated name is simply drawn again until it is free.
      if (taken(name)) throw ApiError(Code::AlreadyExists, "Username is already in use.");
    } else {
      do name = RandomUsername();
      while (taken(name));
    }
    std::string uid = NewUuid();
    std::int64_t now = Now();
    db.Prepare("INSERT INTO users(id, username, create_time, update_time) VALUES(?, ?, ?, ?)")
        .Bind(1, uid).Bind(2, name).Bind(3, now).Bind(4, now).Run();
    db.Prepare("INSERT INTO devices(id, user_id) VALUES(?, ?)").Bind(1, *id).Bind(2, uid).Run();
    made = {uid, name};
    created = true;
  });
  return Json(SessionReply(made.uid, made.usn, vars, created));
}

Reply NakamaApi::RefreshSession(Call& c) {
  CheckServerKey(c.req);
  json body = ParseBody(c.req.body);
  auto token = StringMember(body, "token", "refresh token");
  if (!token || token->empty()) throw ApiError(Code::InvalidArgument, "Refresh token is required.");
  auto v = jwt::Verify(*token, config_.refreshKey, Now());
  const json& cl = v.claims;
  // Claims are null when the token is invalid, so the check result must be tested before any claim
  // is read.
  if (v.check != jwt::Check::Valid || !cl.contains("uid") || !cl["uid"].is_string() || cl.value("sid", "") != store_.id())
    throw ApiError(Code::Unauthenticated, "Refresh token invalid or expired.");
  std::string uid = cl["uid"].get<std::string>();
  // The username is read again instead of being copied from the token, so a rename since login
  // reaches the new session token. A user who no longer exists is refused here.
  auto usn = store_.Read([&](Db& db) -> std::optional<std::string> {
    auto s = db.Prepare("SELECT username FROM users WHERE id = ?");
    s.Bind(1, uid);
    if (!s.Step()) return std::nullopt;
    return s.Text(0);
  });
  if (!usn) throw ApiError(Code::Unauthenticated, "Refresh token invalid or expired.");
  json vars = json::object();
  if (auto vrs = cl.find("vrs"); vrs != cl.end()) vars = *vrs;
  // Vars in the body replace those of the token as a whole and are not merged: {"a":"1"} in the
  // token and {"b":"2"} in the body give only b. An empty object clears them.
  if (const json* bv = Member(body, "vars"); bv && bv->is_object()) vars = *bv;
  ojson j;
  j["token"] = IssueToken(config_.sessionKey, config_.tokenLifetime, uid, *usn, vars);
  // The same refresh token goes back, so refreshing does not extend it. Once its own "exp" is
  // reached, the client must authenticate by device again.
  j["refresh_token"] = *token;
  return Json(j);
}

Reply NakamaApi::GetAccount(Call& c) {
  Session s = Bearer(c.req);
  return store_.Read([&](Db& db) {
    auto q = db.Prepare(
        "SELECT id, username, display_name, avatar_url, lang_tag, location, timezone, create_time, update_time "
        "FROM users WHERE id = ?");
    q.Bind(1, s.uid);
    // Reached when the token is still valid but its user row is gone.
    if (!q.Step()) throw ApiError(Code::NotFound, "User account not found.");
    ojson user;
    user["id"] = q.Text(0);
    user["username"] = q.Text(1);
    // These names must follow the column order of the query: entry i is read from column 2 + i, so
    // "timezone" at 4 is column 6. Empty ones are left out of the reply.
    const char* optional[] = {"display_name", "avatar_url", "lang_tag", "location", "timezone"};
    for (int i = 0; i < 5; ++i)
      if (auto t = q.Text(2 + i); !t.empty()) user[optional[i]] = t;
    user["create_time"] = Rfc3339(q.Int(7));
    user["update_time"] = Rfc3339(q.Int(8));
    ojson j;
    j["user"] = user;
    // The wallet is a text holding JSON, not a nested object, and is the same for every account.
    j["wallet"] = "{}";
    ojson devices = ojson::array();
    auto d = db.Prepare("SELECT id FROM devices WHERE user_id = ? ORDER BY id");
    d.Bind(1, s.uid);
    while (d.Step()) devices.push_back({{"id", d.Text(0)}});
    if (!devices.empty()) j["devices"] = devices;
    return Json(j);
  });
}

// Changes only the members present in the body. Everything that can be checked without the
// database is checked before the write starts, so one overlong field stops the whole update.
Reply NakamaApi::UpdateAccount(Call& c) {
  Session s = Bearer(c.req);
  json body = ParseBody(c.req.body);
  struct Field {
    const char* name;
    size_t max;
    const char* message;
  };
  // The names serve both as JSON members and as column names of users, so a new entry needs a
  // column of the same name.
  static const Field fields[] = {
      {"display_name", 255, "Display name invalid, must be 0-255 bytes."},
      {"avatar_url", 512, "Avatar URL invalid, must be 0-512 bytes."},
      {"lang_tag", 18, "Lang tag invalid, must be 0-18 bytes."},
      {"location", 255, "Location invalid, must be 0-255 bytes."},
      {"timezone", 255, "Timezone invalid, must be 0-255 bytes."},
  };
  auto username = StringMember(body, "username", "username");
  if (username) CheckUsername(*username);
  std::vector<std::pair<const char*, std::string>> updates;
  for (const auto& f : fields)
    if (auto v = StringMember(body, f.name, f.name)) {
      if (v->size() > f.max) throw ApiError(Code::InvalidArgument, f.message);
      updates.emplace_back(f.name, *v);
    }
  if (!username && updates.empty()) throw ApiError(Code::InvalidArgument, "No fields to update.");
  store_.Write([&](Db& db) {
    std::int64_t now = Now();
    if (username) {
      // Leaving out the caller's own row lets a client send its present name again without being
      // told that it is taken.
      auto t = db.Prepare("SELECT 1 FROM users WHERE username = ? AND id <> ?");
      t.Bind(1, *username).Bind(2, s.uid);
      if (t.Step()) throw ApiError(Code::InvalidArgument, "Username is already in use.");
      db.Prepare("UPDATE users SET username = ?, update_time = ? WHERE id = ?")
          .Bind(1, *username).Bind(2, now).Bind(3, s.uid).Run();
      // The UPDATE matches by id, so no changed row means that the user does not exist.
      if (db.Changes() == 0) throw ApiError(Code::NotFound, "User account not found.");
    }
    for (const auto& [name, value] : updates) {
      // Column names come from the fixed table above, never from the request.
      std::string sql = std::string("UPDATE users SET ") + name + " = ?, update_time = ? WHERE id = ?";
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db.raw(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) db.Fail("prepare");
      // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the statement does not
      // depend on how long value or s.uid live.
      sqlite3_bind_text(st, 1, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 2, now);
      sqlite3_bind_text(st, 3, s.uid.data(), static_cast<int>(s.uid.size()), SQLITE_TRANSIENT);
      int rc = sqlite3_step(st);
      // The statement is finalized before rc is examined, so it is released on the failure path
      // too.
      sqlite3_finalize(st);
      if (rc != SQLITE_DONE) db.Fail("update");
    }
  });
  return Json(ojson::object());
}

// ---- storage ----

Reply NakamaApi::WriteStorage(Call& c) {
  Session s = Bearer(c.req);
  json body = ParseBody(c.req.body);
  const json* objects = Member(body, "objects");
  // A missing, null or empty list is a success with an empty reply, and the store is not entered.
  if (!objects || objects->is_null() || (objects->is_array() && objects->empty())) return Json(ojson::object());
  if (!objects->is_array()) throw ApiError(Code::InvalidArgument, "Invalid objects - must be a list.");
  // Defaults for an object sent without permissions: the owner can read it (1) and write it again
  // (1).
  struct Pending {
    std::string collection, key, value;
    std::optional<std::string> version;
    std::string newVersion;
    std::int64_t read = 1, write = 1;
  };
  // All entries are parsed and checked here before the write begins, so a malformed last entry
  // stops the batch before the first one is stored.
  std::vector<Pending> todo;
  for (const json& o : *objects) {
    if (!o.is_object()) throw ApiError(Code::InvalidArgument, "Invalid collection or key value supplied. They must be set.");
    Pending p;
    p.collection = StringMember(o, "collection", "collection").value_or("");
    p.key = StringMember(o, "key", "key").value_or("");
    if (p.collection.empty() || p.key.empty() || p.collection.size() > 128 || p.key.size() > 128)
      throw ApiError(Code::InvalidArgument, "Invalid collection or key value supplied. They must be set.");
    const json* value = Member(o, "value");
    // The value has to be a text that parses as a JSON object: the text "{\"a\":1}" passes, while
    // the text "[1]" or a nested object is refused.
    bool isObject = false;
    if (value && value->is_string()) {
      try {
        isObject = json::parse(value->get_ref<const std::string&>()).is_object();
      } catch (const json::exception&) {
      }
    }
    if (!isObject) throw ApiError(Code::InvalidArgument, "Value must be a JSON object.");
    // The text is kept as sent and not written out again from the parsed form. The version below
    // is its MD5, so a change in spacing alone gives a new version.
    p.value = value->get<std::string>();
    if (const json* r = Member(o, "permission_read"); r && !r->is_null()) {
      if (!r->is_number_integer() || r->get<std::int64_t>() < 0 || r->get<std::int64_t>() > 2)
        throw ApiError(Code::InvalidArgument, "Invalid Read permission supplied. It must be either 0, 1 or 2.");
      p.read = r->get<std::int64_t>();
    }
    // Storing an object with write permission 0 succeeds this once. The next write to the same key
    // finds that 0 and is refused, so a client cannot undo it.
    if (const json* w = Member(o, "permission_write"); w && !w->is_null()) {
      if (!w->is_number_integer() || w->get<std::int64_t>() < 0 || w->get<std::int64_t>() > 1)
        throw ApiError(Code::InvalidArgument, "Invalid Write permission supplied. It must be either 0 or 1.");
      p.write = w->get<std::int64_t>();
    }
    // An empty version counts as no condition, the same as leaving it out.
    if (auto v = StringMember(o, "version", "version"); v && !v->empty()) p.version = v;
    p.newVersion = Md5Hex(p.value);
    todo.push_back(std::move(p));
  }
  ojson acks = ojson::array();
  store_.Write([&](Db& db) {
    std::int64_t now = Now();
    for (const auto& p : todo) {
      // Entries are handled in order and each sees the rows written before it. If a batch names
      // the same new key twice, the second entry finds the first one's row, and a version of "*"
      // there fails.
      auto q = db.Prepare("SELECT version, write FROM storage WHERE collection=? AND user_id=? AND key=?");
      q.Bind(1, p.collection).Bind(2, s.uid).Bind(3, p.key);
      std::optional<std::string> existing;
      std::int64_t existingWrite = 1;
      if (q.Step()) {
        existing = q.Text(0);
        existingWrite = q.Int(1);
      }
      if (p.version) {
        // "*" means create only and passes when there is no row. Any other version must equal the
        // stored one, so a client that read version A is refused if another device has since
        // stored B. A concrete version for an object that does not exist fails as well.
        bool ok = *p.version == "*" ? !existing : (existing && *existing == *p.version);
        if (!ok) throw ApiError(Code::InvalidArgument, "Storage write rejected - version check failed.");
      }
      // Write permission 0 keeps an object out of every client's reach, its owner's too.
      if (existing && existingWrite == 0)
        throw ApiError(Code::InvalidArgument, "Storage write rejected - permission denied.");
      const std::string& version = p.newVersion;
      // On conflict create_time is not in the SET list, so an overwritten object keeps its first
      // creation time while the other non-key columns are replaced.
      db.Prepare(
            "INSERT INTO storage(collection, user_id, key, value, version, read, write, create_time, update_time) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(collection, user_id, key) DO UPDATE SET "
            "value=excluded.value, version=excluded.version, read=excluded.read, write=excluded.write, "
            "update_time=excluded.update_time")
          .Bind(1, p.collection).Bind(2, s.uid).Bind(3, p.key).Bind(4, p.value).Bind(5, version)
          .Bind(6, p.read).Bind(7, p.write).Bind(8, now).Bind(9, now).Run();
      ojson ack;
      ack["collection"] = p.collection;
      ack["key"] = p.key;
      ack["version"] = version;
      ack["user_id"] = s.uid;
      acks.push_back(ack);
    }
  });
  ojson j;
  j["acks"] = acks;
  return Json(j);
}

Reply NakamaApi::ReadStorage(Call& c) {
  Session s = Bearer(c.req);
  json body = ParseBody(c.req.body);
  const json* ids = Member(body, "object_ids");
  if (!ids || ids->is_null() || (ids->is_array() && ids->empty())) return Json(ojson::object());
  if (!ids->is_array()) throw ApiError(Code::InvalidArgument, "Invalid object ids - must be a list.");
  if (ids->size() > kMaxIdsPerRead) throw ApiError(Code::InvalidArgument, "Too many object ids - at most 100.");
  struct Id {
    std::string collection, key, userId;
  };
  std::vector<Id> want;
  for (const json& o : *ids) {
    // A missing user_id stays empty and is looked up as such; it is not replaced by the caller's
    // id.
    Id id{StringMember(o, "collection", "collection").value_or(""), StringMember(o, "key", "key").value_or(""),
          StringMember(o, "user_id", "user ID").value_or("")};
    if (id.collection.empty() || id.key.empty())
      throw ApiError(Code::InvalidArgument, "Invalid collection or key value supplied. They must be set.");
    if (!id.userId.empty() && !IsUuid(id.userId))
      throw ApiError(Code::InvalidArgument, "Invalid user ID - make sure user ID is a valid UUID.");
    // Lower case here lets a UUID sent in capitals match in the query and in the owner test below.
    id.userId = Lower(id.userId);
    want.push_back(std::move(id));
  }
  return store_.Read([&](Db& db) {
    ojson objects = ojson::array();
    for (const auto& id : want) {
      auto q = db.Prepare("SELECT " OBJECT_COLUMNS " FROM storage WHERE collection=? AND user_id=? AND key=?");
      q.Bind(1, id.collection).Bind(2, id.userId).Bind(3, id.key);
      // Missing objects and those the caller may not see are both skipped without a word. The
      // reply can be shorter than the request, so clients must match by collection, key and user
      // and not by position.
      if (!q.Step()) continue;
      StoredObject o = ObjectFrom(q);
      // The owner needs read permission 1 or 2, anyone else exactly 2. With 0 not even the owner
      // gets the object.
      bool visible = o.userId == s.uid ? o.read >= 1 : o.read == 2;
      if (visible) objects.push_back(ObjectJson(o));
    }
    ojson j;
    if (!objects.empty()) j["objects"] = objects;
    return Json(j);
  });
}

// An empty userId lists everyone's public objects, the caller's own id lists the caller's readable
// ones, and another id lists that player's public ones. Each case has its own sort order, and its
// cursor condition must use the same columns as its ORDER BY, or pages would skip or repeat rows.
Reply NakamaApi::ListStorage(Call& c, std::string userId) {
  Session s = Bearer(c.req);
  const std::string& collection = c.params[0];
  int limit = ParseLimit(c.req);
  if (!userId.empty() && !IsUuid(userId))
    throw ApiError(Code::InvalidArgument, "Invalid user ID - make sure user ID is a valid UUID.");
  userId = Lower(userId);
  // A null cursor marks the first page; an empty cursor parameter counts as none.
  json cursor = c.req.has_param("cursor") && !c.req.get_param_value("cursor").empty()
                    ? DecodeCursor(c.req.get_param_value("cursor"))
                    : json();
  auto cursorInt = [&](const char* k) {
    // The cursor comes back from the client, so presence and type are tested before use.
    // contains() also comes first because operator[] on a missing key would add a null member.
    if (!cursor.contains(k) || !cursor[k].is_number_integer()) throw ApiError(Code::InvalidArgument, "Malformed cursor was used.");
    return cursor[k].get<std::int64_t>();
  };
  auto cursorStr = [&](const char* k) {
    if (!cursor.contains(k) || !cursor[k].is_string()) throw ApiError(Code::InvalidArgument, "Malformed cursor was used.");
    return cursor[k].get<std::string>();
  };
  return store_.Read([&](Db& db) {
    std::vector<StoredObject> rows;
    auto take = [&](Stmt& q) {
      while (q.Step()) rows.push_back(ObjectFrom(q));
    };
    if (userId == s.uid) {
      // The owner sees read 1 and 2, ordered by read permission then key.
      if (cursor.is_null()) {
        auto q = db.Prepare("SELECT " OBJECT_COLUMNS " FROM storage WHERE collection=? AND user_id=? AND read>=1 "
                            "ORDER BY read, key LIMIT ?");
        // One row more than the page holds is fetched, in this and the other queries, to learn
        // whether another page exists without a count.
        q.Bind(1, collection).Bind(2, userId).Bind(3, limit + 1);
        take(q);
      } else {
        auto q = db.Prepare("SELECT " OBJECT_COLUMNS " FROM storage WHERE collection=? AND user_id=? AND read>=1 "
                            "AND (read, key) > (?, ?) ORDER BY read, key LIMIT ?");
        q.Bind(1, collection).Bind(2, userId).Bind(3, cursorInt("r")).Bind(4, cursorStr("k")).Bind(5, limit + 1);
        take(q);
      }
    } else if (!userId.empty()) {
      // Another player's objects: public ones only, by key.
      if (cursor.is_null()) {
        auto q = db.Prepare("SELECT " OBJECT_COLUMNS " FROM storage WHERE collection=? AND user_id=? AND read=2 "
                            "ORDER BY key LIMIT ?");
        q.Bind(1, collection).Bind(2, userId).Bind(3, limit + 1);
        take(q);
      } else {
        auto q = db.Prepare("SELECT " OBJECT_COLUMNS " FROM storage WHERE collection=? AND user_id=? AND read=2 "
                            "AND key > ? ORDER BY key LIMIT ?");
        q.Bind(1, collection).Bind(2, userId).Bind(3, cursorStr("k")).Bind(4, limit + 1);
        take(q);
      }
    } else {
      // No user: the public objects of everyone in the collection, by owner then key.
      if (cursor.is_null()) {
        auto q = db.Prepare("SELECT " OBJECT_COLUMNS " FROM storage WHERE collection=? AND read=2 "
                            "ORDER BY user_id, key LIMIT ?");
        q.Bind(1, collection).Bind(2, limit + 1);
        take(q);
      } else {
        auto q = db.Prepare("SELECT " OBJECT_COLUMNS " FROM storage WHERE collection=? AND read=2 "
                            "AND (user_id, key) > (?, ?) ORDER BY user_id, key LIMIT ?");
        q.Bind(1, collection).Bind(2, cursorStr("u")).Bind(3, cursorStr("k")).Bind(4, limit + 1);
        take(q);
      }
    }
    ojson j;
    // With limit 2 and three rows found, the third only proves that there is more. It is dropped,
    // and the cursor names the second, so the next page starts strictly after it and finds the
    // third again.
    bool more = static_cast<int>(rows.size()) > limit;
    if (more) rows.resize(static_cast<size_t>(limit));
    if (!rows.empty()) {
      ojson list = ojson::array();
      for (const auto& o : rows) list.push_back(ObjectJson(o));
      j["objects"] = list;
    }
    if (more) {
      const auto& last = rows.back();
      // All three parts are stored whichever list was asked for: the owner's list resumes from r
      // and k, another player's from k, and the list of everyone from u and k.
      j["cursor"] = EncodeCursor({{"r", last.read}, {"k", last.key}, {"u", last.userId}});
    }
    return Json(j);
  });
}

// ---- leaderboards ----

const LeaderboardDef& NakamaApi::Board(const std::string& id) const {
  auto it = boards_.find(id);
  if (it == boards_.end()) throw ApiError(Code::NotFound, "Leaderboard not found.");
  return it->second;
}

Reply NakamaApi::WriteRecord(Call& c) {
  Session s = Bearer(c.req);
  const std::string& boardId = c.params[0];
  // An unknown board is refused before the body is parsed. Its maxScore bounds the score and the
  // subscore alike.
  const LeaderboardDef& board = Board(boardId);
  json body = ParseBody(c.req.body);
  // Scores travel to every other player of the league: only what a player could have.
  std::int64_t score = Int64Member(body, "score", "score").value_or(0);
  // A missing score or subscore counts as 0, which on an existing record replaces the old value
  // and does not keep it.
  std::int64_t subscore = Int64Member(body, "subscore", "subscore").value_or(0);
  const std::string range = "between 0 and " + std::to_string(board.maxScore) + ".";
  if (score < 0 || score > board.maxScore) throw ApiError(Code::InvalidArgument, "Invalid score - must be " + range);
  if (subscore < 0 || subscore > board.maxScore)
    throw ApiError(Code::InvalidArgument, "Invalid subscore - must be " + range);
  // Empty metadata keeps what the record has (a new record gets "{}").
  const std::string metadata = StringMember(body, "metadata", "metadata").value_or("");
  if (!metadata.empty()) {
    // The size is tested first, so text over 16384 bytes is never parsed.
    bool ok = metadata.size() <= kMaxMetadataBytes;
    if (ok) try {
        ok = json::parse(metadata).is_object();
      } catch (const json::exception&) {
        ok = false;
      }
    if (!ok) throw ApiError(Code::InvalidArgument, "Metadata value must be JSON, if provided.");
  }
  store_.Write([&](Db& db) {
    std::int64_t now = Now();
    // There are three outcomes: no record inserts one with num_score 1, a changed score or
    // subscore updates it and adds one to num_score, and equal values write nothing. In the last
    // case metadata, username and update_time stay as they were.
    auto old = FindRecord(db, boardId, s.uid);
    if (!old) {
      db.Prepare("INSERT INTO records(leaderboard_id, owner_id, username, score, subscore, num_score, metadata, "
                 "create_time, update_time) VALUES(?, ?, ?, ?, ?, 1, ?, ?, ?)")
          .Bind(1, boardId).Bind(2, s.uid).Bind(3, s.usn).Bind(4, score).Bind(5, subscore)
          .Bind(6, metadata.empty() ? std::string("{}") : metadata).Bind(7, now).Bind(8, now).Run();
    } else if (old->score != score || old->subscore != subscore) {
      // Operator "set": the new score replaces the old one, downwards too.
      db.Prepare("UPDATE records SET username=?, score=?, subscore=?, num_score=num_score+1, metadata=?, "
                 "update_time=? WHERE leaderboard_id=? AND owner_id=?")
          .Bind(1, s.usn).Bind(2, score).Bind(3, subscore).Bind(4, metadata.empty() ? old->metadata : metadata).Bind(5, now)
          .Bind(6, boardId).Bind(7, s.uid).Run();
    }
  });
  // The rank is counted on a read connection after the commit, to keep the one writer thread short.
  return store_.Read([&](Db& db) {
    // The record is read again so that the reply shows the stored num_score, times and metadata.
    // It may already include a later write by the same user, but record and rank are then taken
    // from the same read.
    auto r = FindRecord(db, boardId, s.uid);
    if (!r) throw ApiError(Code::Internal, "Internal server error.");
    return Json(RecordJson(boardId, *r, RankOf(db, boardId, *r)));
  });
}

Reply NakamaApi::ListRecords(Call& c) {
  // Only the check matters: any signed-in user may read the board, so the session is dropped. The
  // Board call below is likewise there just for its NotFound.
  Bearer(c.req);
  const std::string& boardId = c.params[0];
  Board(boardId);
  int limit = ParseLimit(c.req);
  std::vector<std::string> owners;
  if (c.req.has_param("owner_ids"))
    for (size_t i = 0; i < c.req.get_param_value_count("owner_ids"); ++i) {
      std::string o = c.req.get_param_value("owner_ids", i);
      if (!IsUuid(o)) throw ApiError(Code::InvalidArgument, "One or more owner IDs are invalid.");
      owners.push_back(Lower(o));
    }
  if (owners.size() > 100) throw ApiError(Code::InvalidArgument, "Too many owner IDs - at most 100.");
  return store_.Read([&](Db& db) {
    ojson j;
    ojson list = ojson::array();
    auto q = db.Prepare("SELECT " RECORD_COLUMNS " FROM records WHERE leaderboard_id=? "
                        "ORDER BY score DESC, subscore DESC, owner_id DESC LIMIT ?");
    q.Bind(1, boardId).Bind(2, limit);
    // Because the query sorts best first by the same columns RankOf compares, the position in the
    // list is the rank and no count per row is needed.
    std::int64_t rank = 0;
    while (q.Step()) list.push_back(RecordJson(boardId, RecordFrom(q), ++rank));
    if (!list.empty()) j["records"] = list;
    // Owners asked for by id come in the order of the request, with their rank on the whole board
    // even when they are outside the top list. Those without a record are left out.
    ojson mine = ojson::array();
    for (const auto& o : owners)
      if (auto r = FindRecord(db, boardId, o)) mine.push_back(RecordJson(boardId, *r, RankOf(db, boardId, *r)));
    if (!mine.empty()) j["owner_records"] = mine;
    return Json(j);
  });
}

Reply NakamaApi::RecordsAroundOwner(Call& c) {
  Bearer(c.req);
  const std::string& boardId = c.params[0];
  Board(boardId);
  int limit = ParseLimit(c.req);
  if (!IsUuid(c.params[1])) throw ApiError(Code::InvalidArgument, "Invalid owner ID provided.");
  std::string owner = Lower(c.params[1]);
  return store_.Read([&](Db& db) {
    auto mine = FindRecord(db, boardId, owner);
    // An owner without a record gets an empty object, not an error.
    if (!mine) return Json(ojson::object());
    std::int64_t rank = RankOf(db, boardId, *mine);
    std::vector<Record> above, below;  // nearest first
    // Sorted upwards so that LIMIT keeps the better records nearest to the owner and not the top
    // of the board. Each side fetches up to limit - 1 rows, because one side may have to fill the
    // whole window. With limit 1 both fetch none.
    auto a = db.Prepare("SELECT " RECORD_COLUMNS " FROM records WHERE leaderboard_id=? AND "
                        "(score, subscore, owner_id) > (?, ?, ?) ORDER BY score, subscore, owner_id LIMIT ?");
    a.Bind(1, boardId).Bind(2, mine->score).Bind(3, mine->subscore).Bind(4, owner).Bind(5, limit - 1);
    while (a.Step()) above.push_back(RecordFrom(a));
    auto b = db.Prepare("SELECT " RECORD_COLUMNS " FROM records WHERE leaderboard_id=? AND "
                        "(score, subscore, owner_id) < (?, ?, ?) ORDER BY score DESC, subscore DESC, owner_id DESC "
                        "LIMIT ?");
    b.Bind(1, boardId).Bind(2, mine->score).Bind(3, mine->subscore).Bind(4, owner).Bind(5, limit - 1);
    while (b.Step()) below.push_back(RecordFrom(b));
    // Up to half the window below the owner, the rest above; a short side leaves its room to the other.
    const size_t room = static_cast<size_t>(limit - 1);
    // With limit 10, room is 9. For an owner at rank 2 with many records below, takeBelow starts
    // at 5, takeAbove is min(1, 4) = 1, and takeBelow then grows to 8: ten records with the
    // owner's own. For the last owner takeBelow is 0 and takeAbove may reach 9. limit / 2 never
    // exceeds limit - 1 except as 0 for limit 1, where room is 0 too, so the subtractions cannot
    // wrap.
    size_t takeBelow = std::min(below.size(), static_cast<size_t>(limit / 2));
    size_t takeAbove = std::min(above.size(), room - takeBelow);
    takeBelow = std::min(below.size(), room - takeAbove);
    ojson list = ojson::array();
    // The nearest record comes first in above, so it is walked backwards to give the reply best
    // first. At rank 5 with two above, i = 1 gives rank 3 and i = 0 gives rank 4. Testing before
    // the decrement ends the loop properly with an unsigned index.
    for (size_t i = takeAbove; i-- > 0;)
      list.push_back(RecordJson(boardId, above[i], rank - static_cast<std::int64_t>(i) - 1));
    list.push_back(RecordJson(boardId, *mine, rank));
    for (size_t i = 0; i < takeBelow; ++i)
      list.push_back(RecordJson(boardId, below[i], rank + static_cast<std::int64_t>(i) + 1));
    ojson j;
    j["records"] = list;
    return Json(j);
  });
}

}  // namespace server
