// The game-center service of lashkar-server, over HTTP: guest sign-in, scores per column, the league
// query, the version text and the cross-promotion list with its pictures.
#include <gtest/gtest.h>

#include <fstream>

#include "ServerProcess.h"
#include "support/TempDir.h"

using nlohmann::json;

namespace {

// Runs a real server process for each test and checks the game-center replies over HTTP. The
// fixture lays out a media folder beside the data folder, starts the server on both, and keeps
// that state for the length of one test. A test signs in through Login, which hands back a ready
// Authorization value, and passes it to Score and Board, which fill in game 2 and send the
// request. Tests that need a malformed request skip these helpers and call Send with a raw body or
// path.
class GameCenterTest : public ::testing::Test {
protected:
  // Members initialise in declaration order: media is built from dir, and server is started with
  // paths from both, so the three must stay in this order. Destruction runs backwards, so server
  // goes before the folder it works in.
  TempDir dir;
  std::filesystem::path media = [this] {
    auto m = dir.path() / "media";
    std::filesystem::create_directories(m);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // server starts.
    std::ofstream(m / "tower_landscape.png") << "PNGDATA";
    // One level above media, so a path with ../ in it would reach a file that exists; a 404 for it
    // then means refusal, not absence.
    std::ofstream(dir.path() / "secret.txt") << "not for clients";
    return m;
  }();
  ServerProcess server{{dir.path() / "data", {"--media-dir", media.string()}, {}, 0}};

  // A null data skips the copy; otherwise it receives the reply's user and game parts. The checks
  // are EXPECT because ASSERT cannot be used in a function that returns a value.
  std::string Login(const std::string& device, json* data = nullptr) {
    Wire w = Send(server.port(), "POST", "/gamecenter/auth/login/guest", json{{"device_id", device}, {"game_id", 2}}.dump());
    EXPECT_EQ(w.status, 200) << w.body;
    json j = w.json();
    EXPECT_EQ(j["status"], "successful");
    if (data) *data = j["data"];
    return "Bearer " + j["data"]["access_token"].get<std::string>();
  }
  Wire Score(const std::string& token, json body) {
    // body is a copy, so the caller's object stays as it was. Any game_id in it is overwritten,
    // which is why the wrong-game case below sends its own text.
    body["game_id"] = 2;
    return Send(server.port(), "PUT", "/gamecenter/games/score", body.dump(), token);
  }
  json Board(const std::string& token, const std::string& league, const std::string& key = "score_1", int count = 10) {
    Wire w = Send(server.port(), "GET",
                  "/gamecenter/games/leader-boards?game_id=2&count=" + std::to_string(count) + "&order_by_key=" + key +
                      "&league=" + league,
                  "", token);
    EXPECT_EQ(w.status, 200) << w.body;
    return w.json()["data"];
  }
};

TEST_F(GameCenterTest, TheSameDeviceIsTheSameGuest) {
  json first, again;
  Login("gc-device-1", &first);
  Login("gc-device-1", &again);
  // The data of both sign-ins is compared, since equal tokens are not promised, but the user id
  // must be.
  EXPECT_EQ(first["user"]["id"], again["user"]["id"]);
  EXPECT_EQ(first["game"]["current_version"], again["game"]["current_version"]);
  json other;
  Login("gc-device-2", &other);
  EXPECT_NE(other["user"]["id"], first["user"]["id"]);
}

TEST_F(GameCenterTest, ScoresRankWithinTheirLeagueAndKeepTheirBest) {
  // The scores put a (300) and b (450) below Silver's 500, and c (900) inside it.
  std::string a = Login("gc-rank-a"), b = Login("gc-rank-b"), c = Login("gc-rank-c");
  ASSERT_EQ(Score(a, {{"score_1", 300}}).status, 200);
  ASSERT_EQ(Score(b, {{"score_1", 450}, {"score_3", 9}}).status, 200);
  ASSERT_EQ(Score(c, {{"score_1", 900}}).status, 200);  // Silver: [500, 1500)
  ASSERT_EQ(Score(a, {{"score_1", 100}}).status, 200);  // lower: the best stays 300

  json bronze = Board(a, "Bronze");
  ASSERT_EQ(bronze["league"].size(), 2u);
  EXPECT_EQ(bronze["league"][0]["score_1"], 450);
  EXPECT_EQ(bronze["league"][1]["score_1"], 300);
  // Two players stand in Bronze, and a's 300 comes after b's 450, so a is second. The 100 sent
  // last would give the same rank, so the score check above is what proves the best was kept.
  EXPECT_EQ(bronze["userRank"], 2);
  EXPECT_EQ(Board(c, "Bronze")["userRank"], 0);  // c is not in this league
  EXPECT_EQ(Board(c, "Silver")["userRank"], 1);
  EXPECT_EQ(Board(a, "Bronze", "score_3")["league"][0]["score_3"], 9);
  // Bronze holds two players here, so one entry shows that count cuts the list.
  EXPECT_EQ(Board(a, "Bronze", "score_1", 1)["league"].size(), 1u);

  // The score reply shows the league the submitted column now stands in.
  json reply = Score(a, {{"score_1", 600}}).json()["data"];
  // 600 lifts a from Bronze into Silver, where c's 900 is still ahead, hence rank 2 with c's score
  // first.
  EXPECT_EQ(reply["userRank"], 2);
  EXPECT_EQ(reply["league"][0]["score_1"], 900);
}

TEST_F(GameCenterTest, RequestsWithoutAGoodTokenOrWithBadValuesAreRefused) {
  // A valid token, so the rows that use it must fail on their values and not on sign-in.
  std::string t = Login("gc-bad-1");
  struct Case {
    std::string method, path, body, token;
    int status;
  } cases[] = {
      {"PUT", "/gamecenter/games/score", R"({"game_id":2,"score_1":5})", "", 401},
      {"PUT", "/gamecenter/games/score", R"({"game_id":2,"score_1":5})", "Bearer nonsense", 401},
      {"PUT", "/gamecenter/games/score", R"({"game_id":2,"score_1":-5})", t, 400},
      {"PUT", "/gamecenter/games/score", R"({"game_id":2,"score_1":1000000001})", t, 400},
      {"PUT", "/gamecenter/games/score", R"({"game_id":3,"score_1":5})", t, 400},
      {"PUT", "/gamecenter/games/score", R"({"game_id":2,"score_1":"5"})", t, 400},
      {"GET", "/gamecenter/games/leader-boards?game_id=2&count=10&order_by_key=score_1&league=Gold", "", "", 401},
      {"GET", "/gamecenter/games/leader-boards?game_id=2&count=10&order_by_key=score_1&league=Nowhere", "", t, 404},
      {"GET", "/gamecenter/games/leader-boards?game_id=2&count=10&order_by_key=score_9&league=Gold", "", t, 400},
      {"GET", "/gamecenter/games/leader-boards?game_id=2&count=500&order_by_key=score_1&league=Gold", "", t, 400},
      {"GET", "/gamecenter/api/game/ads/get?game_id=2", "", "", 401},
      {"POST", "/gamecenter/auth/login/guest", R"({"game_id":2})", "", 400},
      {"POST", "/gamecenter/auth/login/guest", R"({"device_id":"d","game_id":7})", "", 400},
  };
  for (const auto& c : cases) {
    Wire w = Send(server.port(), c.method, c.path, c.body, c.token);
    EXPECT_EQ(w.status, c.status) << c.path << " " << c.body;
    // The status code alone is not enough: each refusal must also carry the JSON envelope with
    // "failed".
    EXPECT_EQ(w.json()["status"], "failed") << c.path;
  }
  // A Nakama session token is no game-center token.
  Wire s = Send(server.port(), "POST", "/v2/account/authenticate/device", R"({"id":"gc-nakama-device"})", BasicKey());
  // The token was just issued by this same server, so the 401 shows that the two kinds are kept
  // apart.
  EXPECT_EQ(Score("Bearer " + s.json()["token"].get<std::string>(), {{"score_1", 5}}).status, 401);
}

TEST_F(GameCenterTest, TheVersionTextAndTheCrossPromotionApps) {
  json v = Send(server.port(), "GET", "/gamecenter/games/version?game_id=2").json();
  EXPECT_EQ(v["status"], "successful");
  EXPECT_FALSE(v["data"]["current_version"].get<std::string>().empty());

  std::string t = Login("gc-apps-1");
  json apps = Send(server.port(), "GET", "/gamecenter/api/game/ads/get?game_id=2", "", t).json()["data"];
  // ASSERT, because apps[0] below needs an element.
  ASSERT_FALSE(apps.empty());
  EXPECT_EQ(apps[0]["LinkPhoto"], "media/tower_landscape.png");
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(apps[0]["LinkDownload"].get<std::string>().rfind("https://", 0), 0u);

  // LinkPhoto is relative: "media/tower_landscape.png" is fetched under /gamecenter/.
  Wire picture = Send(server.port(), "GET", "/gamecenter/media/tower_landscape.png");
  EXPECT_EQ(picture.status, 200);
  EXPECT_EQ(picture.body, "PNGDATA");
  // Only listed pictures: nothing else of the disk, whatever the path says.
  for (const char* path : {"/gamecenter/media/secret.txt", "/gamecenter/media/..%2Fsecret.txt",
                           "/gamecenter/media/merge_portrait.png"})
    EXPECT_EQ(Send(server.port(), "GET", path).status, 404) << path;
}

}  // namespace
