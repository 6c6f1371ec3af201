// The game's client (engine/net) against a real lashkar-server: the calls the game makes, the
// sign-in again after a 401, and what it does with refused addresses and bad replies.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ServerProcess.h"
#include "engine/net/NakamaClient.h"
#include "support/TempDir.h"

using namespace engine::net;
using nlohmann::json;

namespace {

// Drains the main-thread queue until the result arrives (the game's frame loop does this).
template <class T>
T Wait(engine::Dispatcher& d, engine::AsyncResult<T> r) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!r.ready() && std::chrono::steady_clock::now() < deadline) {
    if (d.Drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(r.ready()) << "no answer";
  return r.ready() ? std::move(r.value()) : T{};
}

NakamaConfig ConfigFor(int port) {
  NakamaConfig c;
  c.port = port;
  c.serverKey = "defaultkey";
  return c;
}

class ClientTest : public ::testing::Test {
protected:
  TempDir dir;
  std::unique_ptr<ServerProcess> server = std::make_unique<ServerProcess>(ServerProcess::Options{dir.path(), {}, {}, 0});
  engine::Dispatcher main;
  HttpClient http{main};
  NakamaClient client{http, ConfigFor(server->port())};
  template <class T>
  T Wait(engine::AsyncResult<T> r) {
    return ::Wait(main, std::move(r));
  }
  // The same port and data, other flags: the client keeps talking to the same address.
  void Restart(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    int port = server->port();
    server.reset();
    server = std::make_unique<ServerProcess>(ServerProcess::Options{dir.path(), std::move(args), std::move(env), port});
  }
};

TEST_F(ClientTest, TheGamesCallsRoundTrip) {
  auto s = Wait(client.AuthenticateDevice("client-device-0001"));
  ASSERT_TRUE(s.ok()) << s.error.message;
  EXPECT_TRUE(s.value->created);
  EXPECT_EQ(s.value->userId.size(), 36u);
  EXPECT_FALSE(Wait(client.AuthenticateDevice("client-device-0001")).value->created);

  auto renamed = Wait(client.UpdateAccount({.username = "پهلوان"}));
  ASSERT_TRUE(renamed.ok()) << renamed.error.message;
  EXPECT_EQ(client.session()->username, "پهلوان");  // the session was refreshed with the new name
  auto account = Wait(client.GetAccount());
  ASSERT_TRUE(account.ok());
  EXPECT_EQ(account.value->username, "پهلوان");
  EXPECT_EQ(account.value->deviceIds, std::vector<std::string>{"client-device-0001"});

  const std::string me = client.session()->userId;
  auto acks = Wait(client.WriteStorageObjects({{"Tank", "Main", R"({"value":{"coins":12}})", 1, 1, {}},
                                               {"Tank", "Profile", R"({"value":{"cup":40}})", 2, 1, {}}}));
  ASSERT_TRUE(acks.ok()) << acks.error.message;
  ASSERT_EQ(acks.value->size(), 2u);
  EXPECT_EQ((*acks.value)[1].key, "Profile");
  auto list = Wait(client.ListStorageObjects("Tank", me, 100));
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list.value->objects.size(), 2u);
  EXPECT_EQ(json::parse(list.value->objects[0].value)["value"]["coins"], 12);
  EXPECT_TRUE(list.value->cursor.empty());
  auto read = Wait(client.ReadStorageObjects({{"Tank", "Profile", me}}));
  ASSERT_TRUE(read.ok());
  ASSERT_EQ(read.value->size(), 1u);
  EXPECT_EQ((*read.value)[0].permissionRead, 2);

  auto rec = Wait(client.WriteLeaderboardRecord("Gold", 420));
  ASSERT_TRUE(rec.ok()) << rec.error.message;
  EXPECT_EQ(rec.value->score, 420);
  EXPECT_EQ(rec.value->rank, 1);
  EXPECT_EQ(rec.value->username, "پهلوان");
  auto around = Wait(client.ListLeaderboardRecordsAroundOwner("Gold", me, 10));
  ASSERT_TRUE(around.ok());
  ASSERT_EQ(around.value->size(), 1u);
  EXPECT_EQ((*around.value)[0].ownerId, me);
}

TEST_F(ClientTest, ServerErrorsArriveWithStatusCodeAndMessage) {
  ASSERT_TRUE(Wait(client.AuthenticateDevice("client-device-0002")).ok());
  auto missing = Wait(client.WriteLeaderboardRecord("NoSuchLeague", 1));
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.error.httpStatus, 404);
  EXPECT_EQ(missing.error.code, 5);
  EXPECT_EQ(missing.error.message, "Leaderboard not found.");
  auto negative = Wait(client.WriteLeaderboardRecord("Gold", -3));
  EXPECT_EQ(negative.error.httpStatus, 400);

  NakamaConfig wrong = ConfigFor(server->port());
  wrong.serverKey = "not-the-key";
  NakamaClient other(http, wrong);
  auto refused = Wait(other.AuthenticateDevice("client-device-0003"));
  EXPECT_EQ(refused.error.httpStatus, 401);
  EXPECT_EQ(refused.error.message, "Server key invalid");
}

TEST_F(ClientTest, CallsBeforeAnySignInFailAtOnce) {
  auto r = Wait(client.GetAccount());
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error.httpStatus, 0);
  EXPECT_EQ(http.inFlight(), 0u);
}

TEST_F(ClientTest, AnExpiredTokenSignsInAgainOnceAndTheCallGoesThrough) {
  Restart({"--token-lifetime", "60"});
  ASSERT_TRUE(Wait(client.AuthenticateDevice("client-device-0004")).ok());
  const std::string oldToken = client.session()->token;
  // The server comes back with its clock two minutes on: the game's token has expired meanwhile.
  Restart({"--token-lifetime", "60", "--clock-offset", "120"});
  auto w = Wait(client.WriteStorageObjects({{"Tank", "Main", R"({"value":{"coins":1}})", 1, 1, {}}}));
  ASSERT_TRUE(w.ok()) << w.error.message;
  EXPECT_NE(client.session()->token, oldToken);
  EXPECT_FALSE(client.session()->created);
}

TEST_F(ClientTest, CallsMeetingA401TogetherAllGoThroughAfterOneSignIn) {
  ASSERT_TRUE(Wait(client.AuthenticateDevice("client-device-0005")).ok());
  const std::string oldToken = client.session()->token;
  // A new signing key voids every token, as a real Nakama restart does; the device is still known.
  Restart({}, {{"LASHKAR_SESSION_KEY", "another-signing-key"}});
  std::vector<engine::AsyncResult<NakamaResult<NakamaAccount>>> calls;
  for (int i = 0; i < 5; ++i) calls.push_back(client.GetAccount());
  std::string tokenAfterFirst;
  for (auto& c : calls) {
    auto r = Wait(std::move(c));
    EXPECT_TRUE(r.ok()) << r.error.message;
    if (tokenAfterFirst.empty()) tokenAfterFirst = client.session()->token;
  }
  EXPECT_NE(client.session()->token, oldToken);
  // One sign-in served them all: the session did not change again after the first answer.
  EXPECT_EQ(client.session()->token, tokenAfterFirst);
}

TEST_F(ClientTest, ASecondRefusalReachesTheCaller) {
  ASSERT_TRUE(Wait(client.AuthenticateDevice("client-device-0006")).ok());
  // The operator changed both keys: the token is void and the sign-in again is refused too, so the
  // caller gets the first 401 (and no loop of sign-ins).
  Restart({}, {{"LASHKAR_SERVER_KEY", "rotated-key-1"}, {"LASHKAR_SESSION_KEY", "rotated-signing-key"}});
  auto r = Wait(client.GetAccount());
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error.httpStatus, 401);
  EXPECT_EQ(r.error.message, "Auth token invalid");
}

// ---- the transport ----

TEST(HttpTransport, PlainHttpGoesOnlyToTheLoopback) {
  struct Case {
    const char* url;
    bool refused;
  } cases[] = {
      {"http://127.0.0.1:7350/v2/account", false}, {"http://localhost:7350/", false},
      {"http://127.1.2.3/", false},                 {"http://[::1]:7350/", false},
      {"https://game.example.org/v2", false},       {"http://game.example.org/v2", true},
      {"http://10.0.0.5:7350/", true},              {"http://127.0.0.1.example.org/", true},
      {"ftp://127.0.0.1/", true},                   {"not a url", true},
  };
  for (const auto& c : cases) EXPECT_EQ(HttpClient::RefusalFor(c.url).has_value(), c.refused) << c.url;

  engine::Dispatcher main;
  HttpClient http(main);
  HttpRequest req;
  req.url = "http://game.example.org/v2/account";
  auto r = Wait(main, http.Send(req));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.error.find("https"), std::string::npos);
}

class StubServer {
public:
  explicit StubServer(std::function<void(const httplib::Request&, httplib::Response&)> handler) {
    http_.Get(".*", handler);
    http_.Post(".*", handler);
    port_ = http_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { http_.listen_after_bind(); });
    while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~StubServer() {
    http_.stop();
    thread_.join();
  }
  int port() const { return port_; }

private:
  httplib::Server http_;
  int port_ = 0;
  std::thread thread_;
};

TEST(HttpTransport, RepliesAreDecompressedAndBounded) {
  std::string seenEncoding;
  StubServer stub([&](const httplib::Request& req, httplib::Response& res) {
    seenEncoding = req.get_header_value("Accept-Encoding");
    res.set_content(std::string(req.path == "/big" ? 4096 : 100, 'x'), "text/plain");  // gzipped by the stub
  });
  engine::Dispatcher main;
  HttpClient http(main);
  HttpRequest req;
  req.url = "http://127.0.0.1:" + std::to_string(stub.port()) + "/small";
  req.headers.emplace_back("Injected", "a\r\nX-Evil: 1");
  auto small = Wait(main, http.Send(req));
  EXPECT_TRUE(small.ok()) << small.error;
  EXPECT_EQ(small.body, std::string(100, 'x'));
  EXPECT_NE(seenEncoding.find("gzip"), std::string::npos);

  req.url = "http://127.0.0.1:" + std::to_string(stub.port()) + "/big";
  req.maxReplyBytes = 1000;
  auto big = Wait(main, http.Send(req));
  EXPECT_FALSE(big.ok());
  EXPECT_EQ(big.error, "the reply is too large");
  EXPECT_TRUE(big.body.empty());
}

TEST(HttpTransport, MalformedRepliesAreErrorsNotCrashes) {
  std::string reply;
  StubServer stub([&](const httplib::Request&, httplib::Response& res) { res.set_content(reply, "application/json"); });
  engine::Dispatcher main;
  HttpClient http(main);
  NakamaClient client(http, ConfigFor(stub.port()));
  const char* replies[] = {
      "not json",
      "[1,2,3]",
      R"({"token":"abc","refresh_token":"def"})",
      R"({"token":5})",
  };
  for (const char* r : replies) {
    reply = r;
    auto s = Wait(main, client.AuthenticateDevice("client-device-0007"));
    EXPECT_FALSE(s.ok()) << r;
    EXPECT_EQ(s.error.httpStatus, 200) << r;
  }
  // A well-formed sign-in, then records whose fields have the wrong types.
  reply = R"({"token":"eyJhbGciOiJIUzI1NiJ9.eyJ1aWQiOiJ1c2VyLTEiLCJ1c24iOiJuYW1lIiwiZXhwIjo5OTk5OTk5OTk5fQ.c2ln"})";
  ASSERT_TRUE(Wait(main, client.AuthenticateDevice("client-device-0007")).ok());
  for (const char* r : {R"({"records":[{"owner_id":"x","score":"12a","rank":"1"}]})",
                        R"({"records":[{"owner_id":"x","score":"1","rank":[1]}]})", R"({"records":{"a":1}})"}) {
    reply = r;
    auto l = Wait(main, client.ListLeaderboardRecordsAroundOwner("Gold", "x", 10));
    EXPECT_FALSE(l.ok()) << r;
  }
}

// Two calls go out with a token the server has voided; the second one's refusal comes back only
// after the first one's sign-in and retry. The second call must use the token that sign-in
// brought, not sign in once more.
TEST(HttpTransport, ARefusalThatComesBackAfterAnotherCallsSignInUsesItsToken) {
  const std::string oldToken = "eyJhbGciOiJIUzI1NiJ9.eyJ1aWQiOiJ1c2VyLTEiLCJ1c24iOiJuYW1lIiwiZXhwIjo5OTk5OTk5OTk5fQ.b2xk";
  const std::string newToken = "eyJhbGciOiJIUzI1NiJ9.eyJ1aWQiOiJ1c2VyLTEiLCJ1c24iOiJuYW1lIiwiZXhwIjo5OTk5OTk5OTk5fQ.bmV3";
  std::mutex m;
  std::condition_variable cv;
  int signIns = 0, refused = 0;
  bool freshSeen = false;
  StubServer stub([&](const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(m);
    if (req.path == "/v2/account/authenticate/device") {
      // The first sign-in hands out the old token; every later one the new.
      res.set_content(json{{"token", signIns++ == 0 ? oldToken : newToken}}.dump(), "application/json");
      return;
    }
    if (req.get_header_value("Authorization") == "Bearer " + newToken) {
      freshSeen = true;
      cv.notify_all();
      res.set_content(R"({"user":{"id":"user-1","username":"name"}})", "application/json");
      return;
    }
    // The old token: the first refusal at once, the next one held until a call with the new token
    // has come in (the client has taken the first sign-in's answer by then).
    if (refused++ > 0) cv.wait_for(lock, std::chrono::seconds(10), [&] { return freshSeen; });
    res.status = 401;
    res.set_content(R"({"code":16,"message":"Auth token invalid"})", "application/json");
  });
  engine::Dispatcher main;
  HttpClient http(main);
  NakamaClient client(http, ConfigFor(stub.port()));
  ASSERT_TRUE(Wait(main, client.AuthenticateDevice("client-device-0008")).ok());
  auto first = client.GetAccount();
  auto second = client.GetAccount();
  EXPECT_TRUE(Wait(main, std::move(first)).ok());
  EXPECT_TRUE(Wait(main, std::move(second)).ok());
  std::lock_guard lock(m);
  EXPECT_EQ(refused, 2);
  EXPECT_EQ(signIns, 2) << "the first sign-in and one more for both refused calls";
  EXPECT_EQ(client.session()->token, newToken);
}

// A call refused for a token that a sign-in has replaced since it was sent (its 401 was slow to
// come back) goes again with the new token; it does not sign in once more.
TEST(HttpTransport, ALateRefusalOfAReplacedTokenSendsAgainWithoutASecondSignIn) {
  std::mutex mu;
  std::condition_variable cv;
  int signIns = 0, voidBelow = 1;  // tokens of sign-ins numbered below voidBelow are refused
  bool releaseLate = false;
  auto token = [](int n) {
    return "eyJhbGciOiJIUzI1NiJ9.eyJ1aWQiOiJ1c2VyLTEiLCJ1c24iOiJuYW1lIiwiZXhwIjo5OTk5OTk5OTk5fQ.c2ln" + std::to_string(n);
  };
  StubServer stub([&](const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(mu);
    if (req.path == "/v2/account/authenticate/device") {
      res.set_content(json{{"token", token(++signIns)}}.dump(), "application/json");
      return;
    }
    const std::string bearer = req.get_header_value("Authorization");
    int used = 0;
    for (int n = 1; n <= signIns; ++n)
      if (bearer == "Bearer " + token(n)) used = n;
    if (used < voidBelow) {
      // The storage call's refusal is held back until the account call has gone through.
      if (req.path.rfind("/v2/storage/", 0) == 0) cv.wait_for(lock, std::chrono::seconds(10), [&] { return releaseLate; });
      res.status = 401;
      res.set_content(R"({"code":16,"message":"Auth token invalid"})", "application/json");
      return;
    }
    res.set_content(req.path == "/v2/account" ? R"({"user":{}})" : R"({"objects":[]})", "application/json");
  });
  engine::Dispatcher main;
  HttpClient http(main);
  NakamaClient client(http, ConfigFor(stub.port()));
  ASSERT_TRUE(Wait(main, client.AuthenticateDevice("client-device-0008")).ok());
  {
    std::lock_guard lock(mu);
    voidBelow = 2;  // the first token is void from now on
  }
  auto late = client.ListStorageObjects("Tank", "user-1", 10);
  auto account = Wait(main, client.GetAccount());
  EXPECT_TRUE(account.ok()) << account.error.message;
  {
    std::lock_guard lock(mu);
    releaseLate = true;
  }
  cv.notify_all();
  auto list = Wait(main, std::move(late));
  EXPECT_TRUE(list.ok()) << list.error.message;
  std::lock_guard lock(mu);
  EXPECT_EQ(signIns, 2) << "one sign-in at the start, one after the token was voided";
}

TEST(HttpTransport, AClientThatGoesFirstDropsItsCallbacks) {
  StubServer stub([&](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
  engine::Dispatcher main;
  bool called = false;
  {
    HttpClient http(main);
    HttpRequest req;
    req.url = "http://127.0.0.1:" + std::to_string(stub.port()) + "/";
    http.Send(req, [&](HttpResponse) { called = true; });
    // Let the reply arrive and wait on the queue, then drop the client before the drain.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (main.Empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  main.Drain();
  EXPECT_FALSE(called);
}

}  // namespace
