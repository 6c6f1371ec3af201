/*
 * Checks how settings are layered: values from a JSON file under dotted keys, overridden by
 * environment variables, which are in turn overridden by --set flags. Tests pass a
 * FixedEnvironment instead of the process's own, so variables set on the machine cannot change a
 * result. Typed getters then read the merged values and fall back to the caller's default when a
 * value is missing or does not convert. The captured log is checked for the warnings it must hold
 * and for the secrets it must not.
 */
#include "engine/platform/Settings.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "unit/platform/TempDir.h"

using engine::platform::FixedEnvironment;
using engine::platform::Settings;
using nlohmann::json;

namespace {

// Shared by most tests here, so a changed port, host or key means changing their expected values
// too. The serverKey text is also searched for in the log by the secrets test.
const json kFile = json::parse(R"({
  "server": {"scheme": "http", "host": "127.0.0.1", "port": 7350, "serverKey": "file-secret-1"},
  "remote": {"MergeIndexPrice": 0, "MergeOpen": 3},
  "ratio": 0.25,
  "showLog": true
})");

}  // namespace

TEST(Settings, TypedValuesFromTheFile) {
  engine::log::Capture quiet;
  Settings s = Settings::FromJson(kFile, {}, FixedEnvironment({}));
  EXPECT_EQ(s.GetString("server.host"), "127.0.0.1");
  EXPECT_EQ(s.GetInt("server.port"), 7350);
  // A number in the file can be read as text as well as by its own type.
  EXPECT_EQ(s.GetString("server.port"), "7350");
  EXPECT_TRUE(s.GetBool("showLog"));
  EXPECT_DOUBLE_EQ(s.GetDouble("ratio"), 0.25);
  EXPECT_EQ(s.GetString("remote.MergeOpen"), "3");
  // Keys come back with their full dotted name, ready to be passed to a getter.
  EXPECT_EQ(s.Keys("remote"), (std::vector<std::string>{"remote.MergeIndexPrice", "remote.MergeOpen"}));
  EXPECT_FALSE(s.Has("server"));  // objects are not values
  EXPECT_EQ(s.GetString("missing.key", "dflt"), "dflt");
  EXPECT_EQ(s.GetInt("missing", 4), 4);
}

TEST(Settings, EnvironmentBeatsFileAndFlagBeatsBoth) {
  // Rows without an override expect the file's 7350 and 127.0.0.1. In "--set=server.host=a=b" the
  // key ends at the first '=' after the flag's own, so the value is "a=b". The last row has an
  // unrelated flag with its own argument, which must not upset the --set that follows.
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::vector<std::string> args;
    int port;
    std::string host;
  } cases[] = {
      {"file only", {}, {}, 7350, "127.0.0.1"},
      {"env", {{"LASHKAR_SERVER_PORT", "7351"}}, {}, 7351, "127.0.0.1"},
      {"flag", {}, {"--set", "server.port=7352"}, 7352, "127.0.0.1"},
      {"flag over env", {{"LASHKAR_SERVER_PORT", "7351"}}, {"--set", "server.port=7352"}, 7352, "127.0.0.1"},
      {"flag with equals and a value holding '='", {}, {"--set=server.host=a=b"}, 7350, "a=b"},
      {"last flag wins", {}, {"--set", "server.port=1", "--set", "server.port=2"}, 2, "127.0.0.1"},
      {"other flags are left alone", {}, {"--data-dir", "/x", "--set", "server.host=h"}, 7350, "h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::log::Capture quiet;
    Settings s = Settings::FromJson(kFile, c.args, FixedEnvironment(c.env));
    EXPECT_EQ(s.GetInt("server.port"), c.port);
    EXPECT_EQ(s.GetString("server.host"), c.host);
  }
}

TEST(Settings, OverrideOfAKeyNotInTheFile) {
  engine::log::Capture quiet;
  // No key in the file matches LASHKAR_NEW_THING, so the key has to be formed from the variable's
  // name: the prefix goes and the words join as newThing. The text "on" reads as true.
  Settings s = Settings::FromJson(kFile, {"--set", "ads.zone=abc"}, FixedEnvironment({{"LASHKAR_NEW_THING", "on"}}));
  EXPECT_EQ(s.GetString("ads.zone"), "abc");
  EXPECT_TRUE(s.GetBool("newThing"));
}

TEST(Settings, EnvironmentNames) {
  // Dots become underscores and a capital after a small letter starts a new word. A run of
  // capitals stays together up to the one that begins the next word, so HTTPTimeout gives
  // HTTP_TIMEOUT; a digit starts no word, so b2c gives B2C.
  std::pair<const char*, const char*> cases[] = {
      {"server.port", "LASHKAR_SERVER_PORT"},
      {"server.serverKey", "LASHKAR_SERVER_SERVER_KEY"},
      {"gameCenter.baseUrl", "LASHKAR_GAME_CENTER_BASE_URL"},
      {"remote.MergeIndexPrice", "LASHKAR_REMOTE_MERGE_INDEX_PRICE"},
      {"showLog", "LASHKAR_SHOW_LOG"},
      {"net.HTTPTimeout", "LASHKAR_NET_HTTP_TIMEOUT"},
      {"a.b2c", "LASHKAR_A_B2C"},
  };
  for (auto [key, name] : cases) EXPECT_EQ(Settings::EnvName(key), name) << key;
}

TEST(Settings, WrongTypesFallBackToTheDefaultWithAWarning) {
  engine::log::Capture capture;
  Settings s = Settings::FromJson(kFile, {"--set", "showLog=maybe", "--set", "ratio=x1"},
                                  FixedEnvironment({{"LASHKAR_SERVER_PORT", "73a0"}}));
  // Drops the lines logged while the overrides were applied, so the count below covers the getters
  // alone.
  capture.Clear();
  EXPECT_EQ(s.GetInt("server.port", 1), 1);
  EXPECT_EQ(s.GetInt("server.host", 2), 2);
  EXPECT_FALSE(s.GetBool("showLog", false));
  EXPECT_DOUBLE_EQ(s.GetDouble("ratio", 9.5), 9.5);
  // The flag replaced the file's 0.25 with "x1", which is no integer either.
  EXPECT_EQ(s.GetInt("ratio", 5), 5);
  // Five failed reads, one warning each; ratio counts twice because it is asked for as a double
  // and as an integer.
  EXPECT_EQ(capture.Count("is not"), 5u);
  EXPECT_TRUE(capture.Contains("server.port (from LASHKAR_SERVER_PORT) is not an integer"));
}

TEST(Settings, BrokenFileGivesDefaultsAndStillTakesOverrides) {
  platform_test::TempDir dir;
  struct Case {
    const char* name;
    const char* content;  // null: no file
  } cases[] = {{"missing", nullptr}, {"not json", "{\"server\": "}, {"not an object", "[1, 2]"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = dir / "settings.json";
    // The rounds share one directory, so the previous file has to go or the next case would read
    // it. Removing a file that is not there is no error.
    std::filesystem::remove(file);
    if (c.content) platform_test::WriteFile(file, c.content);
    engine::log::Capture capture;
    Settings s = Settings::Load(file, {"--set", "server.port=9"}, FixedEnvironment({}));
    EXPECT_FALSE(s.loadError().empty());
    EXPECT_EQ(capture.Count("settings: "), 2u);  // the error and the override
    EXPECT_EQ(s.GetString("server.host", "dflt"), "dflt");
    // A failed load still gives a usable object: the flag's 9 is there, though nothing came from
    // the file.
    EXPECT_EQ(s.GetInt("server.port"), 9);
  }
}

TEST(Settings, SecretValuesNeverReachTheLog) {
  // The match ignores case and finds the word inside a longer name, as in apiKeyId.
  for (const char* k : {"server.serverKey", "auth.token", "db.Password", "api.SECRET", "apiKeyId"})
    EXPECT_TRUE(Settings::LooksSecret(k)) << k;
  for (const char* k : {"server.host", "links.telegram", "remote.MergeOpen"}) EXPECT_FALSE(Settings::LooksSecret(k)) << k;

  engine::log::Capture capture;
  Settings s = Settings::FromJson(kFile, {"--set", "auth.token=flag-secret-2", "--set", "server.host=visible-host"},
                                  FixedEnvironment({{"LASHKAR_SERVER_SERVER_KEY", "env-secret-3"}}));
  s.LogSummary();
  s.GetInt("server.serverKey");  // wrong type: warns, naming the key only
  s.GetBool("auth.token");
  // Hiding concerns the log alone; the getter returns the real value.
  EXPECT_EQ(s.GetString("server.serverKey"), "env-secret-3");

  // The lines are there and name the keys; only the values are hidden.
  EXPECT_TRUE(capture.Contains("server.serverKey = <hidden> (from LASHKAR_SERVER_SERVER_KEY)"));
  EXPECT_TRUE(capture.Contains("auth.token = <hidden> (from --set)"));
  EXPECT_TRUE(capture.Contains("server.host = visible-host"));
  EXPECT_TRUE(capture.Contains("server.serverKey (from LASHKAR_SERVER_SERVER_KEY) is not an integer"));
  // Looks for the file's own secret too: it was overridden by the environment and must not show up
  // even as a replaced value.
  for (const auto& line : capture.lines())
    for (const char* secret : {"file-secret-1", "flag-secret-2", "env-secret-3"})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST(Settings, ShippedSettingsFile) {
  engine::log::Capture quiet;
  // Reads the settings file from the source tree, so an edit there has to be matched below. The
  // empty environment keeps a developer's own variables out.
  Settings s = Settings::Load(std::filesystem::path(LASHKAR_SOURCE_DIR) / "content/settings.json", {},
                              FixedEnvironment({}));
  ASSERT_TRUE(s.loadError().empty()) << s.loadError();
  EXPECT_EQ(s.GetString("server.scheme"), "http");
  EXPECT_EQ(s.GetString("server.host"), "127.0.0.1");
  EXPECT_EQ(s.GetInt("server.port"), 7350);
  EXPECT_EQ(s.GetString("server.serverKey"), "defaultkey");
  EXPECT_EQ(s.GetString("gameCenter.baseUrl"), "http://127.0.0.1:7350/gamecenter");
  EXPECT_EQ(s.GetString("links.eitaa"), "https://eitaa.com/lashkar_game");
  EXPECT_EQ(s.GetString("links.telegram"), "https://t.me/lashkar_game");
  EXPECT_EQ(s.GetString("analytics.file"), "analytics.jsonl");
  EXPECT_EQ(s.Keys("remote"), (std::vector<std::string>{"remote.MergeIndexPrice", "remote.MergeOpen"}));
  // The default -1 differs from the expected 0, so a missing key cannot pass.
  EXPECT_EQ(s.GetInt("remote.MergeIndexPrice", -1), 0);
  EXPECT_EQ(s.GetInt("remote.MergeOpen"), 0);
  EXPECT_TRUE(s.GetBool("showLog"));
}
