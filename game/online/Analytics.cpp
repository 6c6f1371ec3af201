/*
 * Builds analytics events and hands them to whichever sink the running game has wired. The
 * New...Event methods fill the fields of one kind and pass the event to the virtual Send: the null
 * sink drops it, the file sink writes it as a line, the recording sink stores it.
 * Analytics::Instance looks the sink up on each call and falls back to the null one. Remote values
 * read as the caller's default until ready_ is set, by Initialize in the file sink and by
 * PublishRemoteConfigs in the recording one.
 */
#include "game/online/Analytics.h"

#include <chrono>
#include <ctime>

#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "game/base/Services.h"

namespace {

// Stands in while no service is wired, so callers never have to test for null. Initialize reports
// failure and raises no remote update, so a game waiting for onRemoteConfigsUpdated stays on its
// defaults.
class NullAnalytics : public IAnalytics {
public:
  void Initialize() override { onInitialized.Invoke("NullAnalytics", false); }
  std::string GetRemoteConfigsValueAsString(const std::string&, const std::string& defaultValue) const override {
    return defaultValue;
  }
  bool IsRemoteConfigsReady() const override { return false; }

protected:
  void Send(const Event&) override {}
};

NullAnalytics g_null;

// UTC with milliseconds: "2025-03-01T12:00:00.250Z".
std::string UtcNow() {
  auto now = std::chrono::system_clock::now();
  // The remainder keeps the part within the second: 1740830400250 ms since the epoch gives 250.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  // The reentrant form fills our own tm and gives UTC whatever the device's time zone, which the
  // closing Z promises.
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  char out[48];
  // Padding to three digits matters: 7 ms must read .007, not .7, and the fixed width lets the
  // texts sort in time order.
  std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms));
  return out;
}

}  // namespace

// These texts go into the written events, so changing one changes the format for its readers. The
// return after the switch answers a value outside the enum.
const char* IAnalytics::Text(Kind k) {
  switch (k) {
    case Kind::Design: return "design";
    case Kind::Progression: return "progression";
    case Kind::Resource: return "resource";
    case Kind::Ad: return "ad";
  }
  return "unknown";
}
const char* IAnalytics::Text(ProgressionStatus s) {
  switch (s) {
    case ProgressionStatus::Start: return "start";
    case ProgressionStatus::Complete: return "complete";
    case ProgressionStatus::Fail: return "fail";
  }
  return "unknown";
}
const char* IAnalytics::Text(FlowType f) { return f == FlowType::Source ? "source" : "sink"; }
const char* IAnalytics::Text(AdAction a) {
  switch (a) {
    case AdAction::Clicked: return "clicked";
    case AdAction::Show: return "show";
    case AdAction::FailedShow: return "failed_show";
    case AdAction::RewardReceived: return "reward_received";
    case AdAction::Request: return "request";
    case AdAction::Loaded: return "loaded";
  }
  return "unknown";
}
const char* IAnalytics::Text(AdType t) {
  switch (t) {
    case AdType::Video: return "video";
    case AdType::RewardedVideo: return "rewarded_video";
    case AdType::Playable: return "playable";
    case AdType::Interstitial: return "interstitial";
    case AdType::OfferWall: return "offerwall";
    case AdType::Banner: return "banner";
    case AdType::Native: return "native";
  }
  return "unknown";
}

nlohmann::json IAnalytics::Event::ToJson() const {
  nlohmann::json j;
  j["kind"] = Text(kind);
  switch (kind) {
    case Kind::Design:
      j["eventId"] = eventId;
      // Tests whether a value was given, not whether it is zero: a design value of 0 is written,
      // an unset one leaves the member out.
      if (value) j["value"] = *value;
      break;
    case Kind::Progression:
      j["status"] = Text(status);
      j["progression01"] = progression01;
      // The second and third levels are tested separately, so an event may carry progression03
      // without progression02.
      if (!progression02.empty()) j["progression02"] = progression02;
      if (!progression03.empty()) j["progression03"] = progression03;
      if (score) j["score"] = *score;
      break;
    case Kind::Resource:
      j["flow"] = Text(flow);
      j["currency"] = currency;
      j["amount"] = amount;
      j["itemType"] = itemType;
      j["itemId"] = itemId;
      break;
    case Kind::Ad:
      j["action"] = Text(adAction);
      j["adType"] = Text(adType);
      j["sdkName"] = sdkName;
      j["placement"] = placement;
      break;
  }
  return j;
}

void IAnalytics::NewDesignEvent(const std::string& eventId, std::optional<double> value) {
  Event e;
  e.kind = Kind::Design;
  e.eventId = eventId;
  e.value = value;
  Send(e);
}

void IAnalytics::NewProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                     const std::string& progression02, const std::string& progression03,
                                     std::optional<int> score) {
  Event e;
  e.kind = Kind::Progression;
  e.status = status;
  e.progression01 = progression01;
  e.progression02 = progression02;
  e.progression03 = progression03;
  e.score = score;
  Send(e);
}

// The direction travels in flow, and amount is passed on exactly as given, sign included.
void IAnalytics::NewResourceEvent(FlowType flow, const std::string& currency, double amount,
                                  const std::string& itemType, const std::string& itemId) {
  Event e;
  e.kind = Kind::Resource;
  e.flow = flow;
  e.currency = currency;
  e.amount = amount;
  e.itemType = itemType;
  e.itemId = itemId;
  Send(e);
}

void IAnalytics::NewAdEvent(AdAction action, AdType adType, const std::string& sdkName, const std::string& placement) {
  Event e;
  e.kind = Kind::Ad;
  e.adAction = action;
  e.adType = adType;
  e.sdkName = sdkName;
  e.placement = placement;
  Send(e);
}

IAnalytics& Analytics::Instance() {
  // Read afresh each time, so a service set later takes effect at the next call; a reference kept
  // across SetInstance would still point at the old one.
  auto* a = GameServices::Get().analytics;
  return a ? *a : g_null;
}
void Analytics::SetInstance(IAnalytics* analytics) { GameServices::Get().analytics = analytics; }

// --- FileAnalytics

FileAnalytics::FileAnalytics(std::filesystem::path file, std::map<std::string, std::string> remoteConfigs)
    : path_(std::move(file)), remote_(std::move(remoteConfigs)) {
  // Append mode keeps the lines of earlier runs. On failure out_ stays null, which is what Send
  // tests, so the game runs on without a log.
  out_ = std::fopen(path_.c_str(), "a");
  if (!out_) {
    failed_ = true;
    engine::log::Error("analytics: cannot open " + path_.string() + "; events are dropped");
  }
}

FileAnalytics::~FileAnalytics() {
  // Send sets out_ to null after closing it on a write error, so the file is not closed twice.
  if (out_) std::fclose(out_);
}

std::unique_ptr<FileAnalytics> FileAnalytics::FromSettings(const std::filesystem::path& dataDir,
                                                           const engine::platform::Settings& settings) {
  std::filesystem::path file = settings.GetString("analytics.file", "analytics.jsonl");
  // With the default name the file is <dataDir>/analytics.jsonl; an absolute path in the settings
  // is used as it is.
  if (file.is_relative()) file = dataDir / file;
  std::map<std::string, std::string> remote;
  const std::string prefix = "remote.";
  // The keys are expected with their prefix, which the same key passed to GetString needs; the map
  // drops its seven characters, so "remote.MergeOpen" is stored as "MergeOpen".
  for (const auto& key : settings.Keys("remote")) remote[key.substr(prefix.size())] = settings.GetString(key);
  return std::make_unique<FileAnalytics>(file, std::move(remote));
}

void FileAnalytics::Initialize() {
  // Raised before ready_ is set: a handler that reads a remote value here still gets its default,
  // and should wait for onRemoteConfigsUpdated. A log that failed to open reports false, yet the
  // remote values are still served.
  onInitialized.Invoke("FileAnalytics", !failed_);
  // Settings are at hand from the start, so the remote values are known at once.
  ready_ = true;
  onRemoteConfigsUpdated.Invoke();
}

std::string FileAnalytics::GetRemoteConfigsValueAsString(const std::string& key,
                                                         const std::string& defaultValue) const {
  if (!ready_) return defaultValue;
  auto it = remote_.find(key);
  return it == remote_.end() ? defaultValue : it->second;
}

void FileAnalytics::Send(const Event& event) {
  if (!out_) return;
  nlohmann::json j = event.ToJson();
  // The stamp is taken when the line is written. Members are kept sorted by name, so "time" does
  // not come first in the line.
  j["time"] = UtcNow();
  // Texts come from the game and are UTF-8; a broken byte is replaced rather than losing the event.
  std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // dump without indentation escapes line breaks inside texts, so this is the only newline and one
  // line is exactly one event.
  line += '\n';
  // A short write or a failed flush ends logging for the run: the file is closed once, the error
  // is logged once, and later events return at the top.
  if (std::fwrite(line.data(), 1, line.size(), out_) != line.size() || std::fflush(out_) != 0) {
    engine::log::Error("analytics: cannot write to " + path_.string() + "; events are dropped");
    std::fclose(out_);
    out_ = nullptr;
    failed_ = true;
  }
}

// --- RecordingAnalytics

void RecordingAnalytics::Initialize() {
  ++initializeCount_;
  onInitialized.Invoke("RecordingAnalytics", initOk_);
}

std::string RecordingAnalytics::GetRemoteConfigsValueAsString(const std::string& key,
                                                              const std::string& defaultValue) const {
  if (!ready_) return defaultValue;
  auto it = remote_.find(key);
  return it == remote_.end() ? defaultValue : it->second;
}

void RecordingAnalytics::PublishRemoteConfigs() {
  // Set before the event is raised, so that handlers reading a value at once get the published one
  // and not the default.
  ready_ = true;
  onRemoteConfigsUpdated.Invoke();
}

std::vector<std::string> RecordingAnalytics::DesignEventIds() const {
  std::vector<std::string> ids;
  for (const auto& e : events_)
    if (e.kind == Kind::Design) ids.push_back(e.eventId);
  return ids;
}
