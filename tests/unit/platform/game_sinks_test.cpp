// The compressed-text helper and the analytics sinks are game files resting on this module. This
// test program links only the platform module, so it compiles those sources (and the services
// the sinks are reached through) in itself.
#include "game/base/PerGame.cpp"
#include "game/base/Services.cpp"
#include "game/base/tools/StringCompressor.cpp"
#include "game/online/Analytics.cpp"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "unit/platform/TempDir.h"

using Korvel::Compress::String::StringCompressor;

namespace {

// Parses each line by itself. A half-written or blank line throws and fails the test, so it cannot
// slip by as a mere difference in count.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(platform_test::ReadFile(file));
  std::string line;
  while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));  // throws if not JSON
  return lines;
}

}  // namespace

TEST(StringCompressor, RoundTripAndSafeFailure) {
  const std::string persian = "[{\"key\":\"نام\",\"value\":\"لشکر\"}]";
  for (const std::string& text : {std::string(), persian}) {
    std::string packed = StringCompressor::CompressString(text);
    EXPECT_EQ(StringCompressor::DecompressString(packed), text);
    EXPECT_EQ(StringCompressor::TryDecompressString(packed), text);
  }
  engine::log::Capture capture;
  // The Try form answers nullopt, the plain form an empty string, which is also what a packed
  // empty text gives. Only the Try form tells the two apart. The pair of calls leaves one log line
  // between them.
  EXPECT_EQ(StringCompressor::TryDecompressString("not base64!"), std::nullopt);
  EXPECT_EQ(StringCompressor::DecompressString("not base64!"), "");
  EXPECT_EQ(capture.Count("StringCompressor: cannot read"), 1u);
}

TEST(FileAnalytics, WritesOneParseableJsonObjectPerLine) {
  platform_test::TempDir dir;
  auto file = dir / "analytics.jsonl";
  {
    // Lives in its own scope so that the checks further down read the file after this sink is
    // gone.
    FileAnalytics sink(file, {});
    sink.NewDesignEvent("Merge:Play");
    sink.NewDesignEvent("Upgrade:Hp", 2.5);
    sink.NewProgressionEvent(IAnalytics::ProgressionStatus::Complete, "Level", "", "", 40);
    sink.NewResourceEvent(IAnalytics::FlowType::Sink, "Coin", 150, "Upgrade", "سرباز");
    sink.NewAdEvent(IAnalytics::AdAction::Show, IAnalytics::AdType::RewardedVideo, "Tapsell", "zone-1");
    sink.NewDesignEvent(std::string("Broken:\xff\xfe"));  // not UTF-8: still one line, not an exception
    // Each line is flushed as it is sent: it is on disk before the sink closes.
    EXPECT_EQ(ReadLines(file).size(), 6u);
  }
  auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 6u);
  // Three digits of milliseconds and a closing Z for UTC are required. regex_match has to cover
  // the whole string, so nothing may precede or follow the time.
  std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
  for (const auto& l : lines) EXPECT_TRUE(std::regex_match(l.at("time").get<std::string>(), iso)) << l;

  EXPECT_EQ(lines[0].at("kind"), "design");
  EXPECT_EQ(lines[0].at("eventId"), "Merge:Play");
  // An event sent without a value has no such key at all, so a reader can tell it from an event
  // whose value is 0.
  EXPECT_FALSE(lines[0].contains("value"));
  EXPECT_EQ(lines[1].at("value"), 2.5);
  EXPECT_EQ(lines[2].at("kind"), "progression");
  // Enum values are written as lowercase words, and RewardedVideo below becomes rewarded_video
  // with an underscore.
  EXPECT_EQ(lines[2].at("status"), "complete");
  EXPECT_EQ(lines[2].at("progression01"), "Level");
  EXPECT_EQ(lines[2].at("score"), 40);
  EXPECT_EQ(lines[3].at("kind"), "resource");
  EXPECT_EQ(lines[3].at("flow"), "sink");
  EXPECT_EQ(lines[3].at("currency"), "Coin");
  EXPECT_EQ(lines[3].at("amount"), 150);
  EXPECT_EQ(lines[3].at("itemType"), "Upgrade");
  EXPECT_EQ(lines[3].at("itemId"), "سرباز");
  EXPECT_EQ(lines[4].at("kind"), "ad");
  EXPECT_EQ(lines[4].at("action"), "show");
  EXPECT_EQ(lines[4].at("adType"), "rewarded_video");
  EXPECT_EQ(lines[4].at("sdkName"), "Tapsell");
  EXPECT_EQ(lines[4].at("placement"), "zone-1");
  // rfind from position 0 tests only the beginning. What becomes of the two invalid bytes is left
  // open.
  EXPECT_EQ(lines[5].at("eventId").get<std::string>().rfind("Broken:", 0), 0u);

  // A second sink on the same path: six lines from before plus one new line make seven.
  FileAnalytics again(file, {});
  again.NewDesignEvent("Second:Run");
  EXPECT_EQ(ReadLines(file).size(), 7u);  // appends, never truncates
}

TEST(FileAnalytics, RemoteValuesComeFromSettingsOnceInitialised) {
  platform_test::TempDir dir;
  engine::log::Capture quiet;
  // The price is 0 in the JSON and 2 in the --set argument, so the value read later shows which
  // one wins. The fixed empty environment adds no overrides of its own.
  auto settings = engine::platform::Settings::FromJson(
      nlohmann::json::parse(R"({"analytics": {"file": "events.jsonl"}, "remote": {"MergeIndexPrice": 0, "MergeOpen": 3}})"),
      {"--set", "remote.MergeIndexPrice=2"}, engine::platform::FixedEnvironment({}));
  auto sink = FileAnalytics::FromSettings(dir.path(), settings);
  // A relative file name in the settings is taken from the data directory.
  EXPECT_EQ(sink->file(), dir / "events.jsonl");

  std::vector<std::pair<std::string, bool>> initialised;
  int updates = 0;
  sink->onInitialized.Add([&](std::string sender, bool ok) { initialised.emplace_back(sender, ok); });
  sink->onRemoteConfigsUpdated.Add([&] {
    // Values must be in place before this callback fires, since a listener reads them right here.
    ++updates;
    EXPECT_EQ(sink->GetRemoteConfigsValueAsString("MergeOpen", "0"), "3");  // already readable in the callback
  });

  EXPECT_FALSE(sink->IsRemoteConfigsReady());
  // MergeOpen is already 3 in the settings, yet the caller's default is returned until Initialize
  // has run.
  EXPECT_EQ(sink->GetRemoteConfigsValueAsString("MergeOpen", "0"), "0");
  sink->Initialize();
  EXPECT_EQ(initialised, (std::vector<std::pair<std::string, bool>>{{"FileAnalytics", true}}));
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(sink->GetRemoteConfigsValueAsString("MergeOpen", "0"), "3");
  // The --set value has replaced the 0 from the JSON, and the number arrives as a string.
  EXPECT_EQ(sink->GetRemoteConfigsValueAsString("MergeIndexPrice", "0"), "2");
  EXPECT_EQ(sink->GetRemoteConfigsValueAsString("Unknown", "dflt"), "dflt");
}

TEST(FileAnalytics, UnwritableFileDropsEventsWithOneError) {
  platform_test::TempDir dir;
  engine::log::Capture capture;
  // The sink does not create the missing parent directory, so the file cannot be opened.
  FileAnalytics sink(dir / "missing-dir" / "a.jsonl", {});
  // Starts as true so that the check below also fails if the callback is never called.
  bool initOk = true;
  sink.onInitialized.Add([&](std::string, bool ok) { initOk = ok; });
  sink.Initialize();
  sink.NewDesignEvent("x");
  EXPECT_FALSE(initOk);
  // The count spans construction, Initialize and one event, so the error is not repeated for each
  // of them.
  EXPECT_EQ(capture.Count("analytics: cannot open"), 1u);
}

TEST(Analytics, GlobalAccessPointDefaultsToSilenceAndRoutesToTheWiredSink) {
  // No sink is wired yet, so the default answers with the caller's own fallback and the event
  // below is dropped.
  EXPECT_EQ(Analytics::Instance().GetRemoteConfigsValueAsString("MergeOpen", "0"), "0");
  Analytics::Instance().NewDesignEvent("goes nowhere");

  RecordingAnalytics recorder;
  Analytics::SetInstance(&recorder);
  Analytics::Instance().NewDesignEvent("Merge:Win");
  Analytics::Instance().NewProgressionEvent(IAnalytics::ProgressionStatus::Fail, "Level");
  // The recorder is a local object, so it is unwired before it goes out of scope and before
  // another test can reach it. The event that follows goes to the silent default, which is why two
  // events are recorded and not three.
  Analytics::SetInstance(nullptr);
  Analytics::Instance().NewDesignEvent("Merge:GameOver");

  ASSERT_EQ(recorder.events().size(), 2u);
  // Lists design events only; the progression event in between is found through events().
  EXPECT_EQ(recorder.DesignEventIds(), std::vector<std::string>{"Merge:Win"});
  EXPECT_EQ(recorder.events()[1].kind, IAnalytics::Kind::Progression);
  EXPECT_EQ(recorder.events()[1].status, IAnalytics::ProgressionStatus::Fail);
}

TEST(RecordingAnalytics, RemoteValuesArriveWhenTheTestPublishesThem) {
  RecordingAnalytics recorder;
  recorder.SetRemoteConfig("MergeOpen", "2");
  int updates = 0;
  recorder.onRemoteConfigsUpdated.Add([&] { ++updates; });
  recorder.Initialize();
  // Unlike FileAnalytics, Initialize does not release the values here. The 2 stays hidden behind
  // the default until PublishRemoteConfigs, which lets a test place the arrival exactly where it
  // wants it.
  EXPECT_EQ(recorder.GetRemoteConfigsValueAsString("MergeOpen", "0"), "0");
  recorder.PublishRemoteConfigs();
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(recorder.GetRemoteConfigsValueAsString("MergeOpen", "0"), "2");
}
