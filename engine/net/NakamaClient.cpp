/*
 * Turns typed game operations into JSON requests over HttpClient and turns the replies back into
 * typed results. Each operation builds a path and body and passes them to Call, which adds the
 * authorization, sorts the reply into a JSON object or an error, and handles a 401 by signing in
 * again and resending once. Into then runs the operation's parser and resolves the caller's
 * result. SignIn and Refresh go through Call with the server key instead of the session and are
 * the two places that store a new session_. The parsing helpers throw Malformed, which is caught
 * and becomes an error result before it can reach the caller.
 */
#include "engine/net/NakamaClient.h"

#include <charconv>
#include <stdexcept>

namespace engine::net {

using nlohmann::json;

namespace {

// A reply that is not what the operation promises.
struct Malformed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Returns its argument, so a check can sit inside an expression such as Str(Obj(d, "a device"),
// "id"). what names the value in the error text.
const json& Obj(const json& j, const char* what) {
  if (!j.is_object()) throw Malformed(std::string(what) + " is not an object");
  return j;
}
// A missing key and a null both read as empty text, so optional fields need no special case; any
// other type throws.
std::string Str(const json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return "";
  if (!it->is_string()) throw Malformed(std::string(key) + " is not a string");
  return it->get<std::string>();
}
// int64 as decimal text (how Nakama sends it) or as a number; absent is 0.
std::int64_t I64(const json& j, const char* key) {
  // Text must be a number from end to end: "12" gives 12, while "12x", an empty string or a value
  // beyond int64 throws. A JSON number with a fraction throws as well.
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return 0;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_string()) {
    const auto& s = it->get_ref<const std::string&>();
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc() && p == s.data() + s.size() && !s.empty()) return v;
  }
  throw Malformed(std::string(key) + " is not a whole number");
}
// Reads through I64 first, so 3000000000 is seen at full size and rejected instead of being cut
// down by the cast.
int I32(const json& j, const char* key) {
  std::int64_t v = I64(j, key);
  if (v < INT32_MIN || v > INT32_MAX) throw Malformed(std::string(key) + " is out of range");
  return static_cast<int>(v);
}
const json& List(const json& j, const char* key) {
  // The result is a reference, so the empty list for a missing key has to be static to outlive the
  // call.
  static const json empty = json::array();
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return empty;
  if (!it->is_array()) throw Malformed(std::string(key) + " is not a list");
  return *it;
}

// Missing fields become empty text or 0, while a wrong type throws. Since callers parse lists in
// one go, a single bad entry turns the whole reply into an error.
StorageObject ParseObject(const json& o) {
  Obj(o, "a storage object");
  StorageObject s;
  s.collection = Str(o, "collection");
  s.key = Str(o, "key");
  s.userId = Str(o, "user_id");
  s.value = Str(o, "value");
  s.version = Str(o, "version");
  s.permissionRead = I32(o, "permission_read");
  s.permissionWrite = I32(o, "permission_write");
  s.createTime = Str(o, "create_time");
  s.updateTime = Str(o, "update_time");
  return s;
}

// Score, subscore and rank go through I64, so they may arrive as numbers or as decimal text.
LeaderboardRecord ParseRecord(const json& r) {
  Obj(r, "a leaderboard record");
  LeaderboardRecord l;
  l.leaderboardId = Str(r, "leaderboard_id");
  l.ownerId = Str(r, "owner_id");
  l.username = Str(r, "username");
  l.score = I64(r, "score");
  l.subscore = I64(r, "subscore");
  l.rank = I64(r, "rank");
  l.numScore = I32(r, "num_score");
  l.metadata = Str(r, "metadata");
  l.createTime = Str(r, "create_time");
  l.updateTime = Str(r, "update_time");
  return l;
}

// Accepts both the URL-safe and the standard alphabet, with or without padding. Other characters
// make it return false, and out may then hold a partial result.
bool DecodeBase64Url(std::string_view text, std::string& out) {
  out.clear();
  unsigned acc = 0;
  int bits = 0;
  for (char ch : text) {
    int v;
    if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
    else if (ch == '-' || ch == '+') v = 62;
    else if (ch == '_' || ch == '/') v = 63;
    else if (ch == '=') break;
    else return false;
    // Each character adds 6 bits, and a byte is taken from the top once 8 are waiting. For "eyJ"
    // the values 30, 50 and 9 give 12 bits, which yield 0x7B and leave 4, then 10 bits, which
    // yield 0x22 and leave 2. Leftover bits at the end are dropped. At most 12 bits are pending,
    // so older bits shifted out of acc do not matter.
    acc = (acc << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  return true;
}

// HTTP Basic credentials with the key as the user name and nothing after the colon, in padded
// base64. A key "ab" makes the three bytes "ab:" and encodes to YWI6.
std::string BasicAuth(const std::string& key) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string raw = key + ":", out;
  size_t i = 0;
  for (; i + 2 < raw.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(raw[i]) << 16) | (static_cast<unsigned char>(raw[i + 1]) << 8) |
                 static_cast<unsigned char>(raw[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += alphabet[(v >> s) & 63];
  }
  // One or two bytes are left over. Two give three characters and one "=", so "a:" becomes YTo=; a
  // single byte gives two characters and "==".
  if (i < raw.size()) {
    unsigned v = static_cast<unsigned char>(raw[i]) << 16;
    if (i + 1 < raw.size()) v |= static_cast<unsigned char>(raw[i + 1]) << 8;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += i + 1 < raw.size() ? alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return "Basic " + out;
}

// Adapts a parser to the raw callback Call expects. The lambda resolves its own copy of result
// while the caller holds another. An error from Call passes through and the parser is skipped.
template <class T, class Parse>
std::function<void(NakamaResult<json>)> Into(AsyncResult<NakamaResult<T>> result, Parse parse) {
  return [result, parse](NakamaResult<json> r) mutable {
    NakamaResult<T> out;
    out.error = r.error;
    if (r.ok()) {
      try {
        // value is set only if parse returns, so a reply that throws halfway leaves it empty and
        // ok() false. Malformed and json::exception share no base below std::exception, hence two
        // handlers.
        out.value = parse(*r.value);
      } catch (const Malformed& e) {
        out.error = {200, 0, std::string("malformed reply: ") + e.what()};
      } catch (const json::exception& e) {
        out.error = {200, 0, std::string("malformed reply: ") + e.what()};
      }
    }
    result.Resolve(std::move(out));
  };
}

}  // namespace

NakamaClient::NakamaClient(HttpClient& http, NakamaConfig config) : http_(http), config_(std::move(config)) {}

std::string NakamaClient::BaseUrl() const {
  std::string host = config_.host;
  // An IPv6 address needs brackets to keep its colons apart from the port's: ::1 with port 7350
  // gives [::1]:7350. A host already in brackets is left alone.
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  return config_.scheme + "://" + host + ":" + std::to_string(config_.port);
}

// Reads the claims from the middle of a three-part token; the part after the second dot is
// required but not examined. refreshToken and created stay at their defaults for SignIn and
// Refresh to fill in.
std::optional<NakamaSession> NakamaClient::DecodeToken(const std::string& token) {
  size_t a = token.find('.');
  // If the first dot is missing, b becomes npos as well, so one test covers both cases. For
  // "h.p.s" a is 1 and b is 3, and the one character between them is decoded.
  size_t b = a == std::string::npos ? a : token.find('.', a + 1);
  if (b == std::string::npos) return std::nullopt;
  std::string payload;
  if (!DecodeBase64Url(std::string_view(token).substr(a + 1, b - a - 1), payload)) return std::nullopt;
  try {
    json c = json::parse(payload);
    NakamaSession s;
    s.token = token;
    s.userId = Str(Obj(c, "the token"), "uid");
    s.username = Str(c, "usn");
    s.expiresAt = I64(c, "exp");
    // A token without a user id counts as no token.
    if (s.userId.empty()) return std::nullopt;
    return s;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The common path of all requests. done gets either a JSON object or an error, never both. retried
// marks the second attempt, so that another 401 goes to the caller instead of starting a new
// round.
void NakamaClient::Call(std::string method, std::string pathAndQuery, std::string body, Auth auth, Raw done,
                        bool retried) {
  HttpRequest req;
  req.method = method;
  req.url = BaseUrl() + pathAndQuery;
  req.body = body;
  req.timeoutMs = config_.timeoutMs;
  req.headers.emplace_back("Content-Type", "application/json");
  req.headers.emplace_back("Accept", "application/json");
  if (auth == Auth::ServerKey) {
    req.headers.emplace_back("Authorization", BasicAuth(config_.serverKey));
  } else {
    if (!session_) {
      // Runs done before Call returns, unlike the answers from HttpClient, which come at a later
      // drain. 16 is the gRPC code for unauthenticated.
      done({std::nullopt, {0, 16, "not signed in"}});
      return;
    }
    req.headers.emplace_back("Authorization", "Bearer " + session_->token);
  }
  // session_ may be replaced while the request is under way; comparing this copy with it later
  // shows whether that happened.
  std::string sentToken = auth == Auth::Session ? session_->token : std::string();
  // req holds its own copies of method, path and body, so the originals can move into the callback
  // for a possible resend. alive is a shared flag, which can still be read after the client is
  // gone; done is then not called.
  http_.Send(std::move(req), [this, alive = alive_, method = std::move(method), path = std::move(pathAndQuery),
                              body = std::move(body), auth, done = std::move(done), retried,
                              sentToken = std::move(sentToken)](HttpResponse r) mutable {
    if (!*alive) return;  // the client went first: nothing of it may be touched
    NakamaResult<json> out;
    if (!r.error.empty()) {
      out.error = {0, 0, r.error};
    } else if (r.status >= 200 && r.status < 300) {
      try {
        // An empty body counts as an empty object, so operations that answer nothing still
        // succeed.
        out.value = r.body.empty() ? json::object() : json::parse(r.body);
        if (!out.value->is_object()) {
          out.value.reset();
          out.error = {r.status, 0, "malformed reply: not a JSON object"};
        }
      } catch (const json::exception&) {
        out.error = {r.status, 0, "malformed reply: not JSON"};
      }
    } else {
      // Starts with a generic text such as "HTTP 503", which the server's own code and message
      // replace where the body has them in the expected types. A body that is not JSON leaves the
      // generic text.
      out.error.httpStatus = r.status;
      out.error.message = "HTTP " + std::to_string(r.status);
      try {
        json e = json::parse(r.body);
        if (e.is_object()) {
          if (auto c = e.find("code"); c != e.end() && c->is_number_integer()) out.error.code = c->get<int>();
          if (auto m = e.find("message"); m != e.end() && m->is_string()) out.error.message = m->get<std::string>();
        }
      } catch (const json::exception&) {
      }
      // An expired or voided token: sign in again once, then the same call once more. A call
      // sent before a sign-in that has finished since only needs the new token.
      if (r.status == 401 && auth == Auth::Session && !retried && session_ && session_->token != sentToken) {
        // Example: A and B go out with token T1, and A's 401 leads to a sign-in that stores T2. If
        // B's 401 comes after that, session_ no longer matches what B sent, and B is resent with
        // T2 without another sign-in. If it comes before, the tokens still match and B goes on to
        // Reauthenticate.
        Call(std::move(method), std::move(path), std::move(body), auth, std::move(done), true);
        return;
      }
      if (r.status == 401 && auth == Auth::Session && !retried && !deviceId_.empty()) {
        // A call sent before another call's sign-in came back already has a fresh token to use:
        // one sign-in serves every call that met the void token, however their answers interleave.
        if (session_ && session_->token != sentToken && reauthWaiters_.empty()) {
          Call(std::move(method), std::move(path), std::move(body), auth, std::move(done), true);
          return;
        }
        // first keeps the original 401 answer. If the sign-in fails, the caller gets that error
        // and not the one from the sign-in.
        Reauthenticate([this, method, path, body, auth, done, first = out](bool ok) mutable {
          if (!ok) {
            done(std::move(first));
            return;
          }
          Call(std::move(method), std::move(path), std::move(body), auth, std::move(done), true);
        });
        return;
      }
    }
    done(std::move(out));
  });
}

// Uses the server key, so a 401 here is final and cannot lead back into Reauthenticate. The
// callback may use this without checking alive_, because Call checks it first.
void NakamaClient::SignIn(std::string deviceId, bool create, std::string username,
                          std::function<void(NakamaResult<NakamaSession>)> done) {
  std::string query = "/v2/account/authenticate/device?create=" + std::string(create ? "true" : "false");
  if (!username.empty()) query += "&username=" + UrlEncode(username);
  // The doubled braces matter: {{"id", x}} is an object with one member, while {"id", x} would be
  // a two-element array.
  json body = {{"id", deviceId}};
  Call("POST", query, body.dump(), Auth::ServerKey,
       [this, deviceId, done = std::move(done)](NakamaResult<json> r) mutable {
         NakamaResult<NakamaSession> out;
         out.error = r.error;
         if (r.ok()) {
           try {
             const json& j = Obj(*r.value, "the reply");
             auto s = DecodeToken(Str(j, "token"));
             if (!s) throw Malformed("token is not a session token");
             s->refreshToken = Str(j, "refresh_token");
             auto c = j.find("created");
             s->created = c != j.end() && c->is_boolean() && c->get<bool>();
             // Reached only once the token has decoded, so a failed or malformed sign-in leaves
             // the earlier session and device id in place.
             session_ = *s;
             deviceId_ = deviceId;
             out.value = *s;
           } catch (const Malformed& e) {
             out.error = {200, 0, std::string("malformed reply: ") + e.what()};
           }
         }
         done(std::move(out));
       });
}

void NakamaClient::Reauthenticate(std::function<void(bool)> done) {
  // Calls that meet a 401 together share one sign-in.
  reauthWaiters_.push_back(std::move(done));
  // The first caller starts the sign-in; later ones only join the list and are answered with it.
  if (reauthWaiters_.size() > 1) return;
  SignIn(deviceId_, true, "", [this](NakamaResult<NakamaSession> r) {
    // The list is emptied before the waiters run. If entries stayed behind, the next 401 would
    // join them, see a size above one and start no sign-in.
    auto waiters = std::move(reauthWaiters_);
    reauthWaiters_.clear();
    for (auto& w : waiters) w(r.ok());
  });
}

NakamaClient::Reply<NakamaSession> NakamaClient::AuthenticateDevice(std::string deviceId, bool create,
                                                                    std::string username) {
  Reply<NakamaSession> result;
  SignIn(std::move(deviceId), create, std::move(username),
         [result](NakamaResult<NakamaSession> r) mutable { result.Resolve(std::move(r)); });
  return result;
}

// Trades the refresh token for a new session. It goes out with the server key, so it also works
// when the session token itself has expired, and a 401 is not retried.
void NakamaClient::Refresh(std::function<void(NakamaResult<NakamaSession>)> done) {
  if (!session_ || session_->refreshToken.empty()) {
    done({std::nullopt, {0, 16, "not signed in"}});
    return;
  }
  json body = {{"token", session_->refreshToken}};
  Call("POST", "/v2/account/session/refresh", body.dump(), Auth::ServerKey,
       [this, done = std::move(done)](NakamaResult<json> r) mutable {
         NakamaResult<NakamaSession> out;
         out.error = r.error;
         if (r.ok()) {
           try {
             const json& j = Obj(*r.value, "the reply");
             auto s = DecodeToken(Str(j, "token"));
             if (!s) throw Malformed("token is not a session token");
             std::string refresh = Str(j, "refresh_token");
             // A reply without a refresh token keeps the current one. session_ is tested again
             // because ClearSession may have run while the request was out.
             s->refreshToken = refresh.empty() && session_ ? session_->refreshToken : refresh;
             session_ = *s;
             out.value = *s;
           } catch (const Malformed& e) {
             out.error = {200, 0, std::string("malformed reply: ") + e.what()};
           }
         }
         done(std::move(out));
       });
}

NakamaClient::Reply<NakamaSession> NakamaClient::RefreshSession() {
  Reply<NakamaSession> result;
  Refresh([result](NakamaResult<NakamaSession> r) mutable { result.Resolve(std::move(r)); });
  return result;
}

// The user object is required; its fields are optional and read as empty text. The devices list
// sits beside user in the reply, not inside it.
NakamaClient::Reply<NakamaAccount> NakamaClient::GetAccount() {
  Reply<NakamaAccount> result;
  Call("GET", "/v2/account", "", Auth::Session, Into(result, [](const json& j) {
         NakamaAccount a;
         auto user = j.find("user");
         if (user == j.end()) throw Malformed("user is missing");
         const json& u = Obj(*user, "user");
         a.userId = Str(u, "id");
         a.username = Str(u, "username");
         a.displayName = Str(u, "display_name");
         a.avatarUrl = Str(u, "avatar_url");
         a.langTag = Str(u, "lang_tag");
         a.location = Str(u, "location");
         a.timezone = Str(u, "timezone");
         a.createTime = Str(u, "create_time");
         a.updateTime = Str(u, "update_time");
         for (const json& d : List(j, "devices")) a.deviceIds.push_back(Str(Obj(d, "a device"), "id"));
         return a;
       }));
  return result;
}

NakamaClient::Reply<Done> NakamaClient::UpdateAccount(NakamaAccountUpdate update) {
  Reply<Done> result;
  json body = json::object();
  // Points into update, which lives until this function returns; the loop copies the values into
  // body before that. An unset field is left out, but one set to an empty string is sent as such.
  const std::pair<const char*, const std::optional<std::string>*> fields[] = {
      {"username", &update.username},   {"display_name", &update.displayName}, {"avatar_url", &update.avatarUrl},
      {"lang_tag", &update.langTag},    {"location", &update.location},        {"timezone", &update.timezone}};
  for (const auto& [name, value] : fields)
    if (*value) body[name] = **value;
  const bool renamed = update.username.has_value();
  // Written out instead of using Into, because a rename has a second step: the result is resolved
  // only after Refresh has answered, so a caller that awaits it can write a record next.
  Call("PUT", "/v2/account", body.dump(), Auth::Session, [this, result, renamed](NakamaResult<json> r) mutable {
    NakamaResult<Done> out;
    out.error = r.error;
    if (!r.ok()) {
      result.Resolve(std::move(out));
      return;
    }
    out.value = Done{};
    if (!renamed) {
      result.Resolve(std::move(out));
      return;
    }
    // Leaderboard records take the name from the session token: refresh it so the new name shows.
    // The rename stands whatever the refresh answers.
    Refresh([result, out](NakamaResult<NakamaSession>) mutable { result.Resolve(std::move(out)); });
  });
  return result;
}

// value goes out as a JSON string holding JSON text, not as a nested object. version is added only
// when set, so a plain overwrite carries no version key at all.
NakamaClient::Reply<std::vector<StorageAck>> NakamaClient::WriteStorageObjects(std::vector<StorageWrite> objects) {
  Reply<std::vector<StorageAck>> result;
  json list = json::array();
  for (const auto& o : objects) {
    json j = {{"collection", o.collection},
              {"key", o.key},
              {"value", o.value},
              {"permission_read", o.permissionRead},
              {"permission_write", o.permissionWrite}};
    if (o.version) j["version"] = *o.version;
    list.push_back(std::move(j));
  }
  json body = {{"objects", list}};
  Call("PUT", "/v2/storage", body.dump(), Auth::Session, Into(result, [](const json& j) {
         std::vector<StorageAck> acks;
         for (const json& a : List(j, "acks")) {
           Obj(a, "an ack");
           acks.push_back({Str(a, "collection"), Str(a, "key"), Str(a, "version"), Str(a, "user_id")});
         }
         return acks;
       }));
  return result;
}

// Uses the same path as the write but with POST instead of PUT. The result holds what the reply
// lists, in its order, so match objects by collection, key and user id and not by position in ids.
NakamaClient::Reply<std::vector<StorageObject>> NakamaClient::ReadStorageObjects(std::vector<StorageObjectId> ids) {
  Reply<std::vector<StorageObject>> result;
  json list = json::array();
  for (const auto& id : ids) list.push_back({{"collection", id.collection}, {"key", id.key}, {"user_id", id.userId}});
  json body = {{"object_ids", list}};
  Call("POST", "/v2/storage", body.dump(), Auth::Session, Into(result, [](const json& j) {
         std::vector<StorageObject> out;
         for (const json& o : List(j, "objects")) out.push_back(ParseObject(o));
         return out;
       }));
  return result;
}

NakamaClient::Reply<StorageList> NakamaClient::ListStorageObjects(std::string collection, std::string userId, int limit,
                                                                  std::string cursor) {
  Reply<StorageList> result;
  // Encoding keeps each value in its own path segment: a collection "a/b" becomes a%2Fb. limit is
  // sent as given, without a range check.
  std::string path = "/v2/storage/" + UrlEncode(collection) + "/" + UrlEncode(userId) +
                     "?limit=" + std::to_string(limit);
  // Left out for the first page. To read on, pass the cursor of the previous StorageList until it
  // comes back empty.
  if (!cursor.empty()) path += "&cursor=" + UrlEncode(cursor);
  Call("GET", path, "", Auth::Session, Into(result, [](const json& j) {
         StorageList l;
         for (const json& o : List(j, "objects")) l.objects.push_back(ParseObject(o));
         l.cursor = Str(j, "cursor");
         return l;
       }));
  return result;
}

NakamaClient::Reply<LeaderboardRecord> NakamaClient::WriteLeaderboardRecord(std::string leaderboardId,
                                                                            std::int64_t score, std::int64_t subscore,
                                                                            std::string metadata) {
  Reply<LeaderboardRecord> result;
  // Scores travel as decimal text, the form I64 also reads. JSON readers that store numbers as
  // doubles lose exactness above 2^53, and text avoids that.
  json body = {{"score", std::to_string(score)}, {"subscore", std::to_string(subscore)}};
  if (!metadata.empty()) body["metadata"] = metadata;
  Call("POST", "/v2/leaderboard/" + UrlEncode(leaderboardId), body.dump(), Auth::Session,
       Into(result, [](const json& j) { return ParseRecord(j); }));
  return result;
}

// Parses each entry with ParseRecord and keeps the order of the reply. A reply without records
// gives an empty list, not an error.
NakamaClient::Reply<std::vector<LeaderboardRecord>> NakamaClient::ListLeaderboardRecordsAroundOwner(
    std::string leaderboardId, std::string ownerId, int limit) {
  Reply<std::vector<LeaderboardRecord>> result;
  std::string path = "/v2/leaderboard/" + UrlEncode(leaderboardId) + "/owner/" + UrlEncode(ownerId) +
                     "?limit=" + std::to_string(limit);
  Call("GET", path, "", Auth::Session, Into(result, [](const json& j) {
         std::vector<LeaderboardRecord> out;
         for (const json& r : List(j, "records")) out.push_back(ParseRecord(r));
         return out;
       }));
  return result;
}

}  // namespace engine::net
