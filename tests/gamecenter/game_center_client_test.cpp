// The game's game-center client against the real lashkar-server process: a guest signs in once,
// the cup count reaches the server's leaderboard and comes back in the game's panel, a token the
// server no longer takes signs in again once, the token never sits in the preferences or the log,
// plain http is refused away from this machine, and the cross-promotion list and pictures arrive
// and are kept by hash.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "ClosedPort.h"
#include "ServerProcess.h"
#include "TempDir.h"
#include "engine/core/Log.h"
#include "engine/net/Sha256.h"
#include "engine/platform/PrefsStore.h"
#include "game/online/PlayerData.h"
#include "engine/platform/SecretStore.h"
#include "game/base/Services.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/NameCurrency.h"
#include "game/online/AdController.h"
#include "game/online/GameCenterUi.h"
#include "unit/menus/MenuFixture.h"

namespace {

// No desktop keyring in these tests: secrets go to the owner-only file.
const bool kNoKeyring = [] {
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  return true;
}();

// The game-center client on, at this base address (test games have it off unless they say so).
std::vector<std::string> At(const std::string& base) {
  return {"--set", "gameCenter.enabled=true", "--set", "gameCenter.baseUrl=" + base + "/gamecenter", "--set",
          "ads.house=false"};
}
std::vector<std::string> Args(const ServerProcess& server) { return At(server.base()); }

// Frames until the condition holds (the replies come from another process), at most ~10 s.
// Frames until `done`, waiting for the server between them: a headless frame takes a fraction of a
// millisecond, so frames alone would give a reply on loopback no time at all under load. At most
// 2000 frames (half a minute of game time) and ten seconds.
bool Until(MenuGame& run, const std::function<bool()>& done) {
  for (int i = 0; i < 2000 && !done(); ++i) {
    run.Advance(1.0 / 60.0);
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

GameCenter& Center() { return *GameCenter::instance; }

// Test games share this machine with other tests and with a playing game, whose server holds the
// shipped settings' fixed port: a test game talks to a server only when its test names one.
TEST(GameCenterClient, ATestGameTalksToNoServerUnlessItsTestNamesOne) {
  TempDir dir;
  MenuGame run(dir.path());
  EXPECT_EQ(GameCenter::instance, nullptr);
  EXPECT_EQ(run.scene().FindObjectOfType<AdController>(true), nullptr);
}

TEST(GameCenterClient, TheCupCountReachesTheServerAndComesBackInTheLeaderboard) {
  TempDir dir;
  ServerProcess server({dir.path() / "server", {"--media-dir", LASHKAR_BINARY_DIR "/promo"}, {}, 0});
  ASSERT_TRUE(server.running());
  MenuGame run(dir.path() / "player", Args(server));
  ASSERT_TRUE(Until(run, [] { return Center().IsRegister(); })) << "a guest signs in at the first start";

  CurrencyManager::Instance()->AddCurrency(CurrencyManager::CurrencyNeeded{static_cast<int>(SpecialData::NameCurrency::Cup), BigDouble(700)},
                                           "Test", "Cups");
  // Another player of the same league, straight on the wire.
  Wire login = Send(server.port(), "POST", "/gamecenter/auth/login/guest", R"({"device_id":"rival","game_id":2})");
  const std::string rival = "Bearer " + login.json()["data"]["access_token"].get<std::string>();
  ASSERT_EQ(Send(server.port(), "PUT", "/gamecenter/games/score", R"({"game_id":2,"score_1":900})", rival).status, 200);
  ASSERT_TRUE(Until(run, [&] {
    Wire w = Send(server.port(), "GET", "/gamecenter/games/leader-boards?game_id=2&count=10&order_by_key=score_1&league=Silver", "", rival);
    return w.status == 200 && w.json()["data"]["league"].size() == 2;
  })) << "the game's score is on the server";

  auto* board = run.scene().FindObjectOfType<Korvel::system::Server::LeaderBordPanel>(true);
  ASSERT_NE(board, nullptr);
  board->Open();
  ASSERT_TRUE(Until(run, [] { return !Center().boardLoading && Center().rows.size() == 2; }));
  EXPECT_EQ(Center().leage->name, "Silver");
  EXPECT_EQ(Center().rows[0].score, 900);
  EXPECT_EQ(Center().rows[1].score, 700);
  EXPECT_EQ(Center().userRank, 2);
  EXPECT_TRUE(board->userShower->gameObject().activeSelf());
  EXPECT_EQ(board->userShower->score_txt->text, "700");
  EXPECT_EQ(board->userShower->rank_txt->text, "2");
  EXPECT_TRUE(board->rows[1]->gameObject().activeSelf());
  EXPECT_FALSE(board->rows[2]->gameObject().activeSelf()) << "rows beyond the answer stay hidden";
}

// Cups won in a battle fly to their counter, and the change event carries what the counter shows
// (without the cups still on their way). The score is what the player owns, from the moment the
// cups are credited, and sent once, not again as each piece lands.
TEST(GameCenterClient, CupsStillFlyingToTheirCounterAreInTheScoreAtOnce) {
  TempDir dir;
  ServerProcess server({dir.path() / "server", {}, {}, 0});
  MenuGame run(dir.path() / "player", Args(server));
  ASSERT_TRUE(Until(run, [] { return Center().IsRegister(); }));
  engine::log::Capture log;
  const int cup = static_cast<int>(SpecialData::NameCurrency::Cup);
  CurrencyManager::Instance()->AddCurrency(CurrencyManager::CurrencyNeeded{cup, BigDouble(30)}, engine::Vec3{0, 0, 0},
                                           "Test", "Cups", 5);
  ASSERT_GT(CurrencyManager::Instance()->GetCurrency(cup)->inFlight, BigDouble::Zero) << "the cups are flying";
  std::vector<std::string> sent;
  auto scores = [&] {
    sent.clear();
    for (auto& l : log.lines())
      if (l.find("Score : ") != std::string::npos) sent.push_back(l.substr(l.find("Score : ")));
    return sent;
  };
  EXPECT_EQ(scores(), std::vector<std::string>{"Score : 30"});
  run.Advance(10);  // every piece has landed
  ASSERT_EQ(CurrencyManager::Instance()->GetCurrency(cup)->inFlight, BigDouble::Zero);
  EXPECT_EQ(scores(), std::vector<std::string>{"Score : 30"});

  Wire login = Send(server.port(), "POST", "/gamecenter/auth/login/guest", R"({"device_id":"rival","game_id":2})");
  const std::string rival = "Bearer " + login.json()["data"]["access_token"].get<std::string>();
  std::string last;
  ASSERT_TRUE(Until(run, [&] {
    Wire w = Send(server.port(), "GET", "/gamecenter/games/leader-boards?game_id=2&count=10&order_by_key=score_1&league=Bronze", "", rival);
    last = w.body;
    if (w.status != 200) return false;
    const auto reply = w.json();
    for (auto& row : reply["data"]["league"])
      if (row.value("score_1", -1) == 30) return true;
    return false;
  })) << "the server holds the count the player owns: " << last;
}

TEST(GameCenterClient, ATokenTheServerNoLongerTakesSignsInAgainOnceAndTheTokenStaysSecret) {
  TempDir dir;
  auto player = dir.path() / "player";
  int port = 0;
  std::string firstToken;
  {
    ServerProcess server({dir.path() / "server-a", {}, {}, 0});
    port = server.port();
    engine::log::Capture log;
    MenuGame run(player, Args(server));
    ASSERT_TRUE(Until(run, [] { return Center().IsRegister(); }));
    firstToken = *GameServices::Get().secrets->Get(GameCenter::kTokenName);
    EXPECT_FALSE(log.Contains(firstToken)) << "the token is never logged";
    EXPECT_EQ(GameServices::Get().player->RawString(GameCenter::kTokenName).value_or(""), "") << "nor kept in the preferences";
    EXPECT_STREQ(GameServices::Get().secrets->Kind(), "file");
  }
  struct stat st {};
  ASSERT_EQ(::stat((player / engine::platform::FileSecretStore::kFileName).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600) << "readable by the player alone";

  // A new server (another database) on the same address: the stored token is refused.
  ServerProcess server({dir.path() / "server-b", {}, {}, port});
  ASSERT_TRUE(server.running());
  MenuGame run(player, Args(server));
  Center().SendScore(42, GameCenter::ScoreType::score_1);
  ASSERT_TRUE(Until(run, [] { return Center().Snapshot()["lastScore"] == "score saved"; }));
  run.Advance(1);  // every other call of the start (the app list) has its answer too
  // (The app list's refusal may come back while the game is still starting, so the sign-in is
  // counted at the end.)
  EXPECT_GE(Center().tokenRefusals(), 1) << "the stored token was used as it is";
  EXPECT_EQ(Center().signIns(), 1) << "refused, signed in again once, for every call waiting";
  EXPECT_NE(*GameServices::Get().secrets->Get(GameCenter::kTokenName), firstToken);
}

// Two calls go out with a token the service no longer takes; the second one's refusal comes back
// only after the first one has signed in again and been answered. The second call uses the new
// token: it neither clears it nor signs in a second time.
TEST(GameCenterClient, ARefusalThatComesBackAfterAnotherCallsSignInUsesItsToken) {
  std::mutex m;
  std::condition_variable cv;
  int signIns = 0, refused = 0;
  bool freshSeen = false;
  httplib::Server stub;
  auto handle = [&](const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(m);
    if (req.path == "/gamecenter/auth/login/guest") {
      ++signIns;
      res.set_content(R"({"status":"successful","data":{"access_token":"new-token"}})", "application/json");
      return;
    }
    if (req.get_header_value("Authorization") == "Bearer new-token") {
      freshSeen = true;
      cv.notify_all();
      res.set_content(R"({"status":"successful","data":[]})", "application/json");
      return;
    }
    if (req.get_header_value("Authorization").empty()) {  // the version text asks without a token
      res.set_content(R"({"status":"successful","data":{}})", "application/json");
      return;
    }
    // Both calls are out with the old token before the first refusal goes back; the second
    // refusal waits until the first call has come again with the new token.
    const int me = ++refused;
    cv.notify_all();
    if (me == 1)
      cv.wait_for(lock, std::chrono::seconds(10), [&] { return refused >= 2; });
    else
      cv.wait_for(lock, std::chrono::seconds(10), [&] { return freshSeen; });
    res.status = 401;
    res.set_content(R"({"status":"failed"})", "application/json");
  };
  stub.Get(".*", handle);
  stub.Put(".*", handle);
  stub.Post(".*", handle);
  const int port = stub.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { stub.listen_after_bind(); });
  struct Stop {
    httplib::Server& s;
    std::thread& t;
    ~Stop() {
      s.stop();
      t.join();
    }
  } stop{stub, serving};

  TempDir dir;
  {
    auto prefs = engine::platform::PrefsStore::OpenInDataDir(dir.path());
    prefs->SetString(GameCenter::kTokenName, "old-token");  // signed in by an earlier run
  }
  MenuGame run(dir.path(), At("http://127.0.0.1:" + std::to_string(port)));
  Center().SendScore(42, GameCenter::ScoreType::score_1);  // beside the start's app list
  ASSERT_TRUE(Until(run, [&] {
    std::lock_guard lock(m);
    return refused >= 2 && Center().Snapshot()["lastScore"] == "score saved";
  }));
  run.Advance(1);
  std::lock_guard lock(m);
  EXPECT_EQ(refused, 2);
  EXPECT_EQ(signIns, 1);
  EXPECT_EQ(Center().signIns(), 1);
  EXPECT_EQ(GameServices::Get().secrets->Get(GameCenter::kTokenName), std::optional<std::string>("new-token"));
}

TEST(GameCenterClient, ATokenAnEarlierBuildLeftInThePreferencesMovesToTheSecretStore) {
  TempDir dir;
  {
    auto prefs = engine::platform::PrefsStore::OpenInDataDir(dir.path());
    prefs->SetString(GameCenter::kTokenName, "old-token");
  }
  ClosedPort nobody;
  MenuGame run(dir.path(), At(nobody.base()));
  EXPECT_TRUE(Center().IsRegister());
  EXPECT_EQ(GameServices::Get().player->RawString(GameCenter::kTokenName).value_or(""), "") << "no longer in the clear";
  EXPECT_EQ(GameServices::Get().secrets->Get(GameCenter::kTokenName), std::optional<std::string>("old-token"));
}

TEST(GameCenterClient, PlainHttpToAnotherMachineIsNeverSent) {
  TempDir dir;
  engine::log::Capture log;
  MenuGame run(dir.path(), At("http://192.0.2.1"));
  Center().SendScore(5, GameCenter::ScoreType::score_1);
  Center().ShowLeaderBord(5, GameCenter::ScoreType::score_1);
  run.Advance(0.5);
  EXPECT_EQ(Center().requestsSent(), 0);
  EXPECT_TRUE(log.Contains("is not used"));
}

TEST(GameCenterClient, AHighScoreOutsideEveryLeagueAsksForNothing) {
  TempDir dir;
  ClosedPort nobody;
  MenuGame run(dir.path(), At(nobody.base()));
  const int before = Center().requestsSent();
  Center().ShowLeaderBord(-5, GameCenter::ScoreType::score_1);
  EXPECT_EQ(Center().leage, nullptr);
  EXPECT_FALSE(Center().boardLoading) << "no waiting sign that stays";
  EXPECT_EQ(Center().requestsSent(), before);
  EXPECT_EQ(Center().FindLeage(499)->name, "Bronze");
  EXPECT_EQ(Center().FindLeage(500)->name, "Silver");
  EXPECT_EQ(Center().FindNextLeage(*Center().FindLeage(0))->name, "Silver");
}

TEST(CrossPromotion, TheListAndPicturesComeFromTheServiceAndAreKeptByHash) {
  TempDir dir;
  ServerProcess server({dir.path() / "server", {"--media-dir", LASHKAR_BINARY_DIR "/promo"}, {}, 0});
  auto player = dir.path() / "player";
  {
    MenuGame run(player, Args(server));
    auto* promo = run.scene().FindObjectOfType<AdController>(true);
    ASSERT_NE(promo, nullptr);
    ASSERT_TRUE(Until(run, [&] {
      return promo->nowAds.size() == 2 && !promo->nowAds[0].picture.empty() && !promo->nowAds[1].picture.empty();
    }));
    for (auto& a : promo->nowAds) {
      std::ifstream in(player / "promo" / a.picture, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), {});
      EXPECT_EQ(a.picture, engine::net::Sha256Hex(bytes) + ".png") << "named by the hash of its bytes";
    }
  }
  server.Stop();
  // Offline: the kept list and pictures still show, the close waits 2 s of real time, the click
  // opens the shown app's own link.
  MenuGame run(player, Args(server));
  auto* promo = run.scene().FindObjectOfType<AdController>(true);
  run.Advance(0.1);
  ASSERT_EQ(promo->nowAds.size(), 2u);
  run.scene().time.timeScale = 0;  // a paused game: the countdown runs on real time
  promo->ShowAds();
  ASSERT_TRUE(promo->showing());
  run.Tap(promo->quit_btn);
  EXPECT_TRUE(promo->showing()) << "not closable before its countdown";
  run.Advance(2.1);
  EXPECT_TRUE(promo->quit_btn->interactable);
  const std::string link = promo->nowAds[static_cast<size_t>(promo->index)].LinkDownload;
  run.Tap(promo->click_btn);
  EXPECT_FALSE(promo->showing());
  ASSERT_FALSE(run.launcher->launched.empty());
  EXPECT_EQ(run.launcher->launched.back().back(), link);
}

TEST(CrossPromotion, UnusableEntriesAreLeftOutAndAnEmptyListShowsNothing) {
  const auto list = nlohmann::json::parse(R"([
    {"Name":"ok","Package":"ir.korvel.a","LinkDownload":"https://korvel.ir/a","LinkPhoto":"media/a.png","LinkPhotoPortrait":"media/a_p.png"},
    {"Name":"file","Package":"ir.korvel.b","LinkDownload":"file:///etc/passwd","LinkPhoto":"media/b.png","LinkPhotoPortrait":"media/b.png"},
    {"Name":"http","Package":"ir.korvel.c","LinkDownload":"http://korvel.ir/c","LinkPhoto":"media/c.png","LinkPhotoPortrait":"media/c.png"},
    {"Name":"up","Package":"ir.korvel.d","LinkDownload":"https://korvel.ir/d","LinkPhoto":"../../secret","LinkPhotoPortrait":"media/d.png"},
    {"Name":"pkg","Package":"ir korvel;rm","LinkDownload":"https://korvel.ir/e","LinkPhoto":"media/e.png","LinkPhotoPortrait":"media/e.png"},
    "not an object"
  ])");
  auto apps = AdController::ParseApps(list);
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0].Name, "ok");

  TempDir dir;
  ClosedPort nobody;
  MenuGame run(dir.path(), At(nobody.base()));
  auto* promo = run.scene().FindObjectOfType<AdController>(true);
  promo->nowAds.clear();
  EXPECT_FALSE(promo->ADShowing());
  EXPECT_FALSE(promo->showing());
  EXPECT_EQ(promo->index, -1);
  promo->nowAds = apps;  // listed, but its picture is not on the device yet
  EXPECT_FALSE(promo->ADShowing());
}

}  // namespace
