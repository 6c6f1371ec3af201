// lashkar-server as a real process: who may write and read what, what survives a restart or a kill,
// tokens across time, bad requests and bounds. The wire answers of the common cases are checked by
// the JavaScript conformance test; these are the behaviours behind them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ServerProcess.h"
#include "support/TempDir.h"

using nlohmann::json;

namespace {

// Drives the server process over HTTP and checks the rules behind its answers: ownership and
// permissions, durability, token lifetimes, input bounds, leaderboard windows and parallel writes.
// SignIn turns a device id into a Player holding both tokens and the claims read from the session
// token, and the other helpers send requests with that Player's bearer value. The ServerTest
// fixture owns one data folder and one process at a time, so a test can restart the server with
// other flags and find its earlier data. A Player outlives a restart, which is how the tests try
// old tokens on a new process.
struct Player {
  std::string token, refresh, uid, usn;
  std::string bearer() const { return "Bearer " + token; }
};

// Reads one string claim from a JWT, whose form is header.payload.signature, by decoding the
// middle part. The signature is not checked, since the tests just want to know what the server
// wrote. A claim that is missing or not a string makes get throw.
std::string ClaimOf(const std::string& token, const char* claim) {
  auto a = token.find('.'), b = token.find('.', a + 1);
  std::string p = token.substr(a + 1, b - a - 1), raw;
  // JWTs use the URL form of base64, with - and _ in place of + and /, and leave the padding out.
  for (auto& c : p) c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (p.size() % 4) p += '=';
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  unsigned acc = 0;
  int bits = 0;
  for (char c : p) {
    // Padding ends the data, and leftover bits are dropped: "YQ==" gives 12 bits, of which 8
    // become 'a' and 4 are discarded.
    if (c == '=') break;
    acc = (acc << 6) | static_cast<unsigned>(alphabet.find(c));
    bits += 6;
    // Each character adds 6 bits and a byte leaves as soon as 8 are there. Over four characters
    // the count goes 6, 12 to 4, 10 to 2, 8 to 0, so they yield three bytes. Old bits stay in the
    // upper part of acc, and the mask removes them.
    if (bits >= 8) {
      bits -= 8;
      raw += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  return json::parse(raw)[claim].get<std::string>();
}

// Signs in and creates the account if the device is new. The username goes into the query
// unescaped, so pass one that needs no URL encoding; an empty one is left out.
Player SignIn(int port, const std::string& device, const std::string& username = "") {
  std::string path = "/v2/account/authenticate/device?create=true";
  if (!username.empty()) path += "&username=" + username;
  Wire w = Send(port, "POST", path, json{{"id", device}}.dump(), BasicKey());
  EXPECT_EQ(w.status, 200) << w.body;
  json j = w.json();
  Player p{j.value("token", ""), j.value("refresh_token", ""), "", ""};
  // After a failed sign-in there is no token to decode, so the Player comes back with empty fields
  // and the EXPECT above has recorded the failure.
  if (!p.token.empty()) {
    p.uid = ClaimOf(p.token, "uid");
    p.usn = ClaimOf(p.token, "usn");
  }
  return p;
}

// Returns the reply body whatever the status, so a test that expects a refusal can pass its code
// and then look at the error message.
json WriteObjects(int port, const Player& p, json objects, int expectStatus = 200) {
  Wire w = Send(port, "PUT", "/v2/storage", json{{"objects", objects}}.dump(), p.bearer());
  EXPECT_EQ(w.status, expectStatus) << w.body;
  return w.json();
}

// Gives the keys in the order the server listed them, which the visibility test relies on. reader
// supplies the token and owner the path, so one player can list another's objects.
std::vector<std::string> ListedKeys(int port, const Player& reader, const std::string& owner, int limit = 100) {
  Wire w = Send(port, "GET", "/v2/storage/Tank/" + owner + "?limit=" + std::to_string(limit), "", reader.bearer());
  EXPECT_EQ(w.status, 200) << w.body;
  std::vector<std::string> keys;
  // The empty array stands in when the reply has no "objects" field, so an empty listing gives no
  // keys instead of an exception.
  for (const auto& o : w.json().value("objects", json::array())) keys.push_back(o["key"]);
  return keys;
}

// The value is dumped to text because the storage API carries it as a string of JSON, not as a
// nested object. write defaults to 1, so a test that wants the owner locked out passes 0.
json Obj(const std::string& key, const json& value, int read, int write = 1) {
  return {{"collection", "Tank"}, {"key", key}, {"value", value.dump()}, {"permission_read", read},
          {"permission_write", write}};
}

// dir must be declared before server, because Start uses it in the initialiser of server.
class ServerTest : public ::testing::Test {
protected:
  TempDir dir;
  std::unique_ptr<ServerProcess> server = Start();
  // Ask for the port on each request: every Start passes 0 as the port, so a number saved before a
  // Restart may no longer hold.
  int port() const { return server->port(); }
  std::unique_ptr<ServerProcess> Start(std::vector<std::string> args = {}) {
    return std::make_unique<ServerProcess>(ServerProcess::Options{dir.path() / "data", std::move(args), {}, 0});
  }
  // The old process is dropped before the new one starts, so two never work on the same data
  // folder. Flags are not carried over: a test that still needs one must pass it again.
  void Restart(std::vector<std::string> args = {}, bool kill = false) {
    if (kill) server->Kill();
    server.reset();
    server = Start(std::move(args));
  }
};

// ---- who writes what ----

TEST_F(ServerTest, AWriteAlwaysLandsInTheCallersOwnObjects) {
  Player a = SignIn(port(), "device-owner-a"), b = SignIn(port(), "device-owner-b");
  WriteObjects(port(), a, {Obj("Main", {{"value", 1}}, 2)});
  // b names a's user id in the object: the server writes b's own object, never a's.
  json forged = Obj("Main", {{"value", 666}}, 2);
  // Set by hand because Obj has no user_id field.
  forged["user_id"] = a.uid;
  json acks = WriteObjects(port(), b, {forged});
  EXPECT_EQ(acks["acks"][0]["user_id"], b.uid);
  Wire w = Send(port(), "GET", "/v2/storage/Tank/" + a.uid + "?limit=10", "", a.bearer());
  // The stored text is parsed before comparing, so spacing does not matter. It must still be a's 1
  // and not b's 666.
  EXPECT_EQ(json::parse(w.json()["objects"][0]["value"].get<std::string>()), (json{{"value", 1}}));
}

TEST_F(ServerTest, WritePermissionZeroKeepsEvenTheOwnerOut) {
  Player a = SignIn(port(), "device-locked-a");
  WriteObjects(port(), a, {Obj("Locked", json::object(), 2, 0)});
  // This write asks for permission 1, the default of Obj, and is still refused: the 0 already
  // stored decides, not the value in the request.
  json err = WriteObjects(port(), a, {Obj("Locked", {{"x", 1}}, 2)}, 400);
  EXPECT_EQ(err["message"], "Storage write rejected - permission denied.");
}

TEST_F(ServerTest, VisibilityFollowsReadPermission) {
  Player owner = SignIn(port(), "device-vis-owner"), other = SignIn(port(), "device-vis-other");
  // Written out of order on purpose of the check: the sorted result below cannot come from
  // insertion order.
  WriteObjects(port(), owner, {Obj("b_public", json::object(), 2), Obj("a_private", json::object(), 1),
                               Obj("c_hidden", json::object(), 0), Obj("a_public", json::object(), 2)});
  // The owner: read 1 before read 2, by key within each; read 0 is hidden even from the owner.
  EXPECT_EQ(ListedKeys(port(), owner, owner.uid), (std::vector<std::string>{"a_private", "a_public", "b_public"}));
  // Another player sees just the two objects with read permission 2.
  EXPECT_EQ(ListedKeys(port(), other, owner.uid), (std::vector<std::string>{"a_public", "b_public"}));

  // One id of each kind: private, public, hidden and never written. Those the caller may not read
  // are left out of a 200 reply just like the one that does not exist.
  json ids = json::array();
  for (const char* k : {"a_private", "a_public", "c_hidden", "nothing"})
    ids.push_back({{"collection", "Tank"}, {"key", k}, {"user_id", owner.uid}});
  auto readKeys = [&](const Player& p) {
    Wire w = Send(port(), "POST", "/v2/storage", json{{"object_ids", ids}}.dump(), p.bearer());
    EXPECT_EQ(w.status, 200);
    std::vector<std::string> keys;
    for (const auto& o : w.json().value("objects", json::array())) keys.push_back(o["key"]);
    return keys;
  };
  EXPECT_EQ(readKeys(owner), (std::vector<std::string>{"a_private", "a_public"}));
  EXPECT_EQ(readKeys(other), (std::vector<std::string>{"a_public"}));
}

TEST_F(ServerTest, ListingPagesWithACursorUntilTheEnd) {
  Player p = SignIn(port(), "device-pages-1");
  json objects = json::array();
  // Seven objects at three a page make pages of 3, 3 and 1, hence the three pages expected below.
  for (int i = 0; i < 7; ++i) objects.push_back(Obj("k" + std::to_string(i), json::object(), 2));
  WriteObjects(port(), p, objects);
  std::vector<std::string> seen;
  std::string cursor;
  int pages = 0;
  // An empty cursor marks the last page. The bound of 10 ends the loop if the server keeps sending
  // one.
  do {
    std::string path = "/v2/storage/Tank/" + p.uid + "?limit=3" + (cursor.empty() ? "" : "&cursor=" + cursor);
    json j = Send(port(), "GET", path, "", p.bearer()).json();
    for (const auto& o : j["objects"]) seen.push_back(o["key"]);
    cursor = j.value("cursor", "");
    ++pages;
  } while (!cursor.empty() && pages < 10);
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(seen, (std::vector<std::string>{"k0", "k1", "k2", "k3", "k4", "k5", "k6"}));
  // %21%21 is "!!" once decoded, which is not a cursor the server gave out.
  Wire bad = Send(port(), "GET", "/v2/storage/Tank/" + p.uid + "?limit=3&cursor=%21%21", "", p.bearer());
  EXPECT_EQ(bad.status, 400);
}

// ---- what survives ----

TEST_F(ServerTest, AKilledServerKeepsEverythingItAcknowledged) {
  Player p = SignIn(port(), "device-durable-1", "durable_name");
  WriteObjects(port(), p, {Obj("Main", {{"value", {{"coins", 42}}}}, 1)});
  // The 200 is asserted before the kill, because the promise covers acknowledged writes.
  ASSERT_EQ(Send(port(), "POST", "/v2/leaderboard/Gold", R"({"score":"321"})", p.bearer()).status, 200);

  Restart({}, /*kill=*/true);
  // The same device finds the same account; the old token still works (same signing key, same store).
  Player again = SignIn(port(), "device-durable-1");
  EXPECT_EQ(again.uid, p.uid);
  // The second sign-in sends no username, so the name in the new token has to come from the stored
  // account.
  EXPECT_EQ(again.usn, "durable_name");
  // p still holds the token from before the kill.
  EXPECT_EQ(ListedKeys(port(), p, p.uid), (std::vector<std::string>{"Main"}));
  json around = Send(port(), "GET", "/v2/leaderboard/Gold/owner/" + p.uid + "?limit=10", "", p.bearer()).json();
  ASSERT_EQ(around["records"].size(), 1u);
  EXPECT_EQ(around["records"][0]["score"], "321");
}

TEST_F(ServerTest, ATokenOfAnotherDatabaseIsRefused) {
  Player p = SignIn(port(), "device-other-db");
  TempDir other;
  // Its own empty folder, next to the fixture's server, which keeps running.
  ServerProcess fresh({other.path(), {}, {}, 0});
  // Same signing key, but the account does not exist there: the token must not pass.
  Wire w = Send(fresh.port(), "GET", "/v2/account", "", p.bearer());
  EXPECT_EQ(w.status, 401);
  EXPECT_EQ(w.json()["message"], "Auth token invalid");
}

// ---- tokens across time ----

TEST_F(ServerTest, TokensExpireAndTheRefreshTokenOutlivesThem) {
  // The session token lives 60 seconds and the refresh token 3600, so the offsets below fall
  // between the two limits (120) and then beyond both (7300).
  Restart({"--token-lifetime", "60", "--refresh-lifetime", "3600"});
  Player p = SignIn(port(), "device-expiry-1");
  // Shows the token worked at first, so the 401 that follows comes from its age.
  ASSERT_EQ(Send(port(), "GET", "/v2/account", "", p.bearer()).status, 200);

  // Two minutes later (the server's clock moved on): the session token is dead, the refresh token lives.
  Restart({"--token-lifetime", "60", "--refresh-lifetime", "3600", "--clock-offset", "120"});
  Wire expired = Send(port(), "GET", "/v2/account", "", p.bearer());
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.headers["Www-Authenticate"], "Auth token invalid");
  Wire refreshed = Send(port(), "POST", "/v2/account/session/refresh", json{{"token", p.refresh}}.dump(), BasicKey());
  ASSERT_EQ(refreshed.status, 200) << refreshed.body;
  // A copy, so p keeps the original refresh token for the last step.
  Player fresh = p;
  fresh.token = refreshed.json()["token"];
  EXPECT_EQ(Send(port(), "GET", "/v2/account", "", fresh.bearer()).status, 200);

  // Two hours later the refresh token is dead too.
  Restart({"--token-lifetime", "60", "--refresh-lifetime", "3600", "--clock-offset", "7300"});
  Wire late = Send(port(), "POST", "/v2/account/session/refresh", json{{"token", p.refresh}}.dump(), BasicKey());
  EXPECT_EQ(late.status, 401);
}

TEST_F(ServerTest, ASessionTokenIsNoRefreshTokenAndTheReverse) {
  // Both tokens are fresh, so age cannot be the reason for either 401.
  Player p = SignIn(port(), "device-swap-1");
  EXPECT_EQ(Send(port(), "POST", "/v2/account/session/refresh", json{{"token", p.token}}.dump(), BasicKey()).status,
            401);
  EXPECT_EQ(Send(port(), "GET", "/v2/account", "", "Bearer " + p.refresh).status, 401);
}

TEST_F(ServerTest, LeaderboardRecordsCarryTheNameOfTheToken) {
  Player p = SignIn(port(), "device-name-1", "first_name");
  ASSERT_EQ(Send(port(), "PUT", "/v2/account", R"({"username":"second_name"})", p.bearer()).status, 200);
  // The account is already renamed, but p.token was issued earlier and carries the old name, and
  // the record takes that one.
  json old = Send(port(), "POST", "/v2/leaderboard/Gold", R"({"score":"10"})", p.bearer()).json();
  EXPECT_EQ(old["username"], "first_name");
  // Refreshing issues a token with the current name, so the next record shows it.
  p.token = Send(port(), "POST", "/v2/account/session/refresh", json{{"token", p.refresh}}.dump(), BasicKey())
                .json()["token"];
  json renamed = Send(port(), "POST", "/v2/leaderboard/Gold", R"({"score":"11"})", p.bearer()).json();
  EXPECT_EQ(renamed["username"], "second_name");
}

// ---- bad requests and bounds ----

TEST_F(ServerTest, BadBodiesAreRefusedWithoutTouchingTheStore) {
  Player p = SignIn(port(), "device-bad-1");
  struct Case {
    const char* method;
    const char* path;
    std::string body;
    int status;
  } cases[] = {
      {"PUT", "/v2/storage", "{not json", 400},
      {"PUT", "/v2/storage", "[1,2]", 400},
      {"PUT", "/v2/storage", R"({"objects":"Main"})", 400},
      {"PUT", "/v2/storage", R"({"objects":[{"collection":"Tank","key":"K","value":"{}","permission_read":"2"}]})", 400},
      {"POST", "/v2/leaderboard/Gold", R"({"score":"12x"})", 400},
      {"POST", "/v2/leaderboard/Gold", R"({"score":1.5})", 400},
      {"POST", "/v2/leaderboard/Gold", R"({"score":"9223372036854775808"})", 400},
      {"POST", "/v2/leaderboard/Gold", R"({"score":"100000001"})", 400},
      {"POST", "/v2/leaderboard/Gold", R"({"score":"-5"})", 400},
      {"POST", "/v2/leaderboard/Gold", R"({"score":"5","subscore":"-1"})", 400},
      {"POST", "/v2/leaderboard/Gold", R"({"score":"5","metadata":"[1]"})", 400},
      {"PUT", "/v2/account", R"({"username":"bad\u0007name"})", 400},
  };
  for (const auto& c : cases) {
    Wire w = Send(port(), c.method, c.path, c.body, p.bearer());
    EXPECT_EQ(w.status, c.status) << c.path << " " << c.body;
    // Code 3 is gRPC's INVALID_ARGUMENT, expected in the body beside the HTTP 400.
    EXPECT_EQ(w.json()["code"], 3) << c.body;
  }
  // Neither an object nor a record may be left behind by the refused requests.
  EXPECT_TRUE(ListedKeys(port(), p, p.uid).empty());
  json around = Send(port(), "GET", "/v2/leaderboard/Gold/owner/" + p.uid + "?limit=10", "", p.bearer()).json();
  EXPECT_EQ(around, json::object());
}

TEST_F(ServerTest, ABodyOverTheLimitIsRefused) {
  Restart({"--max-body-bytes", "4096"});
  Player p = SignIn(port(), "device-big-1");
  // 8000 characters exceed the 4096-byte limit on their own, while 1000 leave room for the JSON
  // around them.
  std::string big(8000, 'a');
  Wire w = Send(port(), "PUT", "/v2/storage", json{{"objects", {Obj("Big", {{"v", big}}, 1)}}}.dump(), p.bearer());
  EXPECT_EQ(w.status, 413);
  EXPECT_EQ(w.json()["code"], 3);
  // Under the limit the same request goes through.
  std::string small(1000, 'a');
  EXPECT_EQ(Send(port(), "PUT", "/v2/storage", json{{"objects", {Obj("Big", {{"v", small}}, 1)}}}.dump(), p.bearer())
                .status,
            200);
}

TEST_F(ServerTest, LimitsOutsideOneToAHundredAreRefused) {
  Player p = SignIn(port(), "device-limits-1");
  // The last entry sends "limit=" with nothing after it, which counts as a bad value and not as a
  // missing one.
  for (const char* limit : {"0", "101", "-1", "ten", ""}) {
    Wire s = Send(port(), "GET", "/v2/storage/Tank/" + p.uid + "?limit=" + limit, "", p.bearer());
    EXPECT_EQ(s.status, 400) << limit;
    Wire l = Send(port(), "GET", "/v2/leaderboard/Gold/owner/" + p.uid + "?limit=" + limit, "", p.bearer());
    EXPECT_EQ(l.status, 400) << limit;
  }
}

// ---- the league window ----

TEST_F(ServerTest, RecordsAroundTheOwnerTakeHalfBelowAndFillFromTheOtherSide) {
  // 30 players with scores 10, 20, ..., 300 on one board.
  std::vector<Player> players;
  // Player i scores (i + 1) * 10, so a higher index ranks better: player 15 has 160 and rank 15,
  // with 14 players above and 15 below.
  for (int i = 0; i < 30; ++i) {
    players.push_back(SignIn(port(), "device-window-" + std::to_string(i)));
    json body = {{"score", std::to_string((i + 1) * 10)}};
    ASSERT_EQ(Send(port(), "POST", "/v2/leaderboard/Silver", body.dump(), players.back().bearer()).status, 200);
  }
  // The server takes limit / 2 from below and the rest from above. With limit 10 that is 5 below,
  // the owner and 4 above. Player 2 has just 2 below, so 10 - 1 - 2 = 7 come from above.
  struct Case {
    int player;  // index: player i has rank 30 - i
    int limit;
    int above, below;
  } cases[] = {
      {15, 10, 4, 5},   // the middle: 4 above, the owner, 5 below
      {15, 1, 0, 0},    // the owner alone
      {29, 10, 0, 9},   // the best: everything below
      {0, 10, 9, 0},    // the worst: everything above
      {2, 10, 7, 2},    // few below: the rest from above
      {27, 10, 2, 7},   // few above: the rest from below
      {15, 100, 14, 15},  // more asked than there is: everyone
  };
  for (const auto& c : cases) {
    const Player& me = players[static_cast<size_t>(c.player)];
    json j = Send(port(), "GET", "/v2/leaderboard/Silver/owner/" + me.uid + "?limit=" + std::to_string(c.limit), "",
                  me.bearer())
                 .json();
    const auto& recs = j["records"];
    // ASSERT, because the lines below index into the list.
    ASSERT_EQ(recs.size(), static_cast<size_t>(c.above + 1 + c.below)) << c.player << "/" << c.limit;
    // Finding the owner at index above, in a list of the right length, proves both sides of the
    // split at once.
    EXPECT_EQ(recs[static_cast<size_t>(c.above)]["owner_id"], me.uid);
    EXPECT_EQ(recs[static_cast<size_t>(c.above)]["rank"], std::to_string(30 - c.player));
    // Ranks must rise by exactly one, so the window has no gaps or repeats. They travel as strings
    // and are converted first.
    for (size_t i = 1; i < recs.size(); ++i)
      EXPECT_EQ(std::stoll(recs[i]["rank"].get<std::string>()), std::stoll(recs[i - 1]["rank"].get<std::string>()) + 1);
  }
}

TEST_F(ServerTest, TiesAreOrderedByOwnerIdDescending) {
  std::vector<Player> players;
  for (int i = 0; i < 4; ++i) {
    players.push_back(SignIn(port(), "device-ties-" + std::to_string(i)));
    ASSERT_EQ(Send(port(), "POST", "/v2/leaderboard/Bronze", R"({"score":"50"})", players.back().bearer()).status, 200);
  }
  json j = Send(port(), "GET", "/v2/leaderboard/Bronze/owner/" + players[0].uid + "?limit=10", "", players[0].bearer())
               .json();
  std::vector<std::string> owners;
  for (const auto& r : j["records"]) owners.push_back(r["owner_id"]);
  ASSERT_EQ(owners.size(), 4u);
  // Sorted when read backwards means descending when read forwards.
  EXPECT_TRUE(std::is_sorted(owners.rbegin(), owners.rend()));
}

// ---- many at once ----

TEST_F(ServerTest, ManyClientsAtOnceAllGetTheirWritesCommitted) {
  constexpr int kClients = 48;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  // Sized before the threads start, so each one writes its own element and the vector never moves;
  // no lock is needed.
  std::vector<std::string> uids(kClients);
  for (int i = 0; i < kClients; ++i)
    threads.emplace_back([&, i] {
      Player p = SignIn(port(), "device-crowd-" + std::to_string(i));
      uids[static_cast<size_t>(i)] = p.uid;
      for (int k = 0; k < 5; ++k) {
        json body = {{"objects", {Obj("Doc" + std::to_string(k), {{"v", i}}, 2)}}};
        if (Send(port(), "PUT", "/v2/storage", body.dump(), p.bearer()).status != 200) ++failures;
        // Client 3 sends 30 to 34, so the scores of different clients never meet and each client's
        // last is its best.
        json score = {{"score", std::to_string(i * 10 + k)}};
        if (Send(port(), "POST", "/v2/leaderboard/Master", score.dump(), p.bearer()).status != 200) ++failures;
      }
    });
  // Joining first makes uids and failures complete before they are read.
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  Player reader = SignIn(port(), "device-crowd-reader");
  // The reader is another player, so it can list the five documents because they were written with
  // read permission 2.
  for (const auto& uid : uids) EXPECT_EQ(ListedKeys(port(), reader, uid).size(), 5u);
  json top = Send(port(), "GET", "/v2/leaderboard/Master?limit=100", "", reader.bearer()).json();
  EXPECT_EQ(top["records"].size(), static_cast<size_t>(kClients));
  // One record per client, not five, and the best is 47 * 10 + 4 = 474.
  EXPECT_EQ(top["records"][0]["score"], std::to_string((kClients - 1) * 10 + 4));
}

// ---- settings ----

TEST(ServerSettings, KeysComeFromTheEnvironmentAndNeverShowInTheStartLine) {
  TempDir dir;
  ServerProcess s({dir.path(), {}, {{"LASHKAR_SERVER_KEY", "a-real-server-key-123"}}, 0});
  EXPECT_EQ(s.startLine().find("a-real-server-key-123"), std::string::npos);
  EXPECT_NE(s.startLine().find("session key"), std::string::npos);  // still on its development default
  // With its own key set, the server key must no longer be named in the start line, unlike the
  // session key above.
  EXPECT_EQ(s.startLine().find("server key,"), std::string::npos);
  std::string device = json{{"id", "device-key-check"}}.dump();
  // BasicKey without an argument gives the default key, which the configured one has replaced.
  EXPECT_EQ(Send(s.port(), "POST", "/v2/account/authenticate/device", device, BasicKey()).status, 401);
  EXPECT_EQ(Send(s.port(), "POST", "/v2/account/authenticate/device", device, BasicKey("a-real-server-key-123")).status,
            200);
}

}  // namespace
