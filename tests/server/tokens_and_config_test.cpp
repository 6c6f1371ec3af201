// The server's own pieces: its tokens and its content checks.
#include <gtest/gtest.h>

#include <fstream>

#include "server/src/Config.h"
#include "server/src/Crypto.h"
#include "server/src/Jwt.h"
#include "support/TempDir.h"

using namespace server;

namespace {

TEST(Tokens, OnlyAnUntouchedHs256TokenOfTheSameKeyPasses) {
  nlohmann::ordered_json claims = {{"uid", "u"}, {"exp", 2000}};
  const std::string token = jwt::Sign(claims, "key-1");
  EXPECT_EQ(jwt::Verify(token, "key-1", 1000).check, jwt::Check::Valid);
  EXPECT_EQ(jwt::Verify(token, "key-1", 1000).claims["uid"], "u");
  // The moment of exp already counts as expired: a token with exp 2000 passes at 1000 and fails at
  // 2000. It fails as Expired, a result kept apart from Invalid, which the wrong key gives.
  EXPECT_EQ(jwt::Verify(token, "key-1", 2000).check, jwt::Check::Expired);
  EXPECT_EQ(jwt::Verify(token, "key-2", 1000).check, jwt::Check::Invalid);

  // Cuts the token at its two dots: 0 gives the header, 1 the payload, anything else the
  // signature. The bad tokens below are built from these pieces, so each differs from a good one
  // in a known place.
  auto part = [&](int i) {
    size_t a = token.find('.'), b = token.find('.', a + 1);
    return i == 0 ? token.substr(0, a) : i == 1 ? token.substr(a + 1, b - a - 1) : token.substr(b + 1);
  };
  // Properly encoded JSON with a live exp, so only the signature, made for the old payload, can
  // give the change away.
  const std::string richer = Base64UrlEncode(R"({"uid":"admin","exp":2000})");
  const std::string none = Base64UrlEncode(R"({"alg":"none","typ":"JWT"})");
  // Signed with the right key, so its refusal rests on the missing exp alone: a token without an
  // end is Invalid, not valid for ever.
  const std::string noExp = jwt::Sign(nlohmann::ordered_json{{"uid", "u"}}, "key-1");
  // Checked at 1000, before the exp of 2000, so that no refusal here can come from expiry.
  for (const std::string& bad : {part(0) + "." + richer + "." + part(2),  // payload changed
                                 none + "." + part(1) + ".",              // no signature at all
                                 none + "." + part(1) + "." + part(2),    // another algorithm named
                                 part(0) + "." + part(1),                 // two parts
                                 token + ".x", std::string("..."), std::string(""), noExp})
    EXPECT_EQ(jwt::Verify(bad, "key-1", 1000).check, jwt::Check::Invalid) << bad;
}

// A signature counts only as the server writes it: the same bytes spelt another way (unused low
// bits set in the last character, padding, the other alphabet) are another token, so a token
// changed in its last characters never passes.
TEST(Tokens, ASignatureSpeltOtherwiseIsRefusedThoughItsBytesMatch) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  // Forty payloads give differing signatures, so the checks meet many last characters and both
  // kinds of signature, with and without '-' or '_'.
  for (int uid = 0; uid < 40; ++uid) {
    const std::string token = jwt::Sign(nlohmann::ordered_json{{"uid", "u" + std::to_string(uid)}, {"exp", 2000}}, "key-1");
    ASSERT_EQ(jwt::Verify(token, "key-1", 1000).check, jwt::Check::Valid);
    const std::string body = token.substr(0, token.size() - 1);
    const size_t last = alphabet.find(token.back());
    // 43 characters carry 258 bits for the 256 of the signature, so the last index is a multiple
    // of 4, at most 60. That also keeps last + 3 inside the alphabet.
    ASSERT_EQ(last % 4, 0u) << "32 bytes leave the last character's two low bits unused";
    // If the last character is 'A' (index 0), 'B' and 'D' differ from it only in the two unused
    // bits, so a lenient decoder would return the same 32 bytes. The '=' brings 43 characters to
    // the padded length of 44.
    std::vector<std::string> spellings = {body + alphabet[last + 1], body + alphabet[last + 3], token + "="};
    std::string other = token;  // the signature in the standard alphabet
    // Starts after the last dot: the header and payload are what was signed, and changing them
    // would make the signature wrong for another reason.
    for (size_t i = token.rfind('.') + 1; i < other.size(); ++i) {
      if (other[i] == '-') other[i] = '+';
      if (other[i] == '_') other[i] = '/';
    }
    // A signature without '-' or '_' comes out unchanged and is still valid, so it must not join
    // the refused spellings.
    if (other != token) spellings.push_back(other);
    for (const auto& bad : spellings) EXPECT_EQ(jwt::Verify(bad, "key-1", 1000).check, jwt::Check::Invalid) << bad;
  }
}

class ConfigFiles : public ::testing::Test {
protected:
  TempDir dir;
  // The stream is a temporary, closed at the end of its statement, so the text is in the file
  // before a following Load reads it. Writing a name again replaces the old text.
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    std::ofstream(dir.path() / name) << text;
    return dir.path() / name;
  }
  // The settings come from the map, not from the environment of the test process, so a variable
  // set on the machine cannot change a result.
  ServerConfig Load(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    return LoadConfig(
        args,
        [env](const std::string& k) -> std::optional<std::string> {
          auto it = env.find(k);
          // An absent variable is nullopt and a variable set to nothing is an empty string; the
          // case with an empty server key below needs that difference.
          if (it == env.end()) return std::nullopt;
          return it->second;
        },
        dir.path() / "server.json", dir.path() / "media");
  }
};

TEST_F(ConfigFiles, LeaguesBecomeLeaderboardsInOrder) {
  Write("leagues.json", R"({"leagues":[{"title":"A","maxCup":10,"countUser":5},{"title":"B","maxCup":20,"countUser":5}]})");
  Write("server.json", R"({"leagueFile":"leagues.json","maxScore":500,"leaderboards":[{"id":"Extra"}]})");
  // Covers both spellings of an option, value as the next argument and value after '='. Port 0 is
  // accepted, whereas 70000 is refused in the next test.
  ServerConfig c = Load({"--data-dir", "/tmp/x", "--port=0"}, {{"LASHKAR_SERVER_KEY", "k"}});
  ASSERT_EQ(c.leaderboards.size(), 3u);
  EXPECT_EQ(c.leaderboards[0].id, "A");
  EXPECT_EQ(c.leaderboards[2].maxScore, 500);
  EXPECT_EQ(c.serverKey, "k");
  EXPECT_EQ(c.port, 0);
  EXPECT_EQ(c.DefaultKeysInUse().size(), 3u);
}

TEST_F(ConfigFiles, BadContentAndSettingsStopTheStartWithTheirPlace) {
  // `says` is a fragment that the error message must contain, so the rest of the wording may
  // change freely.
  struct Case {
    std::string leagues, server;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string says;
  } cases[] = {
      {R"({"leagues":[{"title":"A","maxCup":10,"countUser":5},{"title":"B","maxCup":10,"countUser":5}]})",
       R"({"leagueFile":"leagues.json"})", {}, {}, ".leagues[1].maxCup"},
      {R"({"leagues":[{"title":"A","maxCup":10}]})", R"({"leagueFile":"leagues.json"})", {}, {}, "countUser is missing"},
      {R"({"leagues":[{"title":"A","maxCup":10,"countUser":5,"colour":1}]})", R"({"leagueFile":"leagues.json"})", {}, {},
       "colour is not a known key"},
      {"", R"({"leagueFile":"missing.json"})", {}, {}, "cannot read"},
      {"", R"({"leaderboards":[{"id":"A"},{"id":"A"}]})", {}, {}, "repeats A"},
      {"", R"({"unknown":1})", {}, {}, ".unknown is not a known key"},
      {"", "{}", {"--port", "70000"}, {}, "--port"},
      {"", "{}", {"--frobnicate"}, {}, "unknown option"},
      {"", "{}", {}, {{"LASHKAR_SESSION_KEY", "same"}, {"LASHKAR_REFRESH_KEY", "same"}}, "must differ"},
      {"", "{}", {}, {{"LASHKAR_SERVER_KEY", ""}}, "empty"},
  };
  for (const auto& c : cases) {
    // Files of earlier cases stay in the directory. That does no harm: the cases with empty
    // `leagues` do not name leagues.json, and server.json is written anew for each.
    if (!c.leagues.empty()) Write("leagues.json", c.leagues);
    Write("server.json", c.server);
    std::vector<std::string> args = {"--data-dir", "/tmp/x"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    try {
      Load(args, c.env);
      // Reached only when Load returns. The failure is not fatal, so the remaining cases still
      // run.
      ADD_FAILURE() << "accepted: " << c.says;
    } catch (const ConfigError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST_F(ConfigFiles, PromotionPicturesMustStayInsideTheMediaFolder) {
  Write("gc.json", R"({"gameId":2,"leagues":[],"apps":[{"Name":"n","Package":"p","LinkDownload":"https://x/y",
    "LinkPhoto":"../../etc/passwd","LinkPhotoPortrait":"p.png"}]})");
  Write("server.json", R"({"gameCenterFile":"gc.json"})");
  EXPECT_THROW(Load({"--data-dir", "/tmp/x"}), ConfigError);
  // The picture names no longer climb out of the folder; this time the download link is http where
  // the first text had https.
  Write("gc.json", R"({"gameId":2,"leagues":[],"apps":[{"Name":"n","Package":"p","LinkDownload":"http://x/y",
    "LinkPhoto":"l.png","LinkPhotoPortrait":"p.png"}]})");
  EXPECT_THROW(Load({"--data-dir", "/tmp/x"}), ConfigError);
}

}  // namespace
