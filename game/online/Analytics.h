#pragma once
// The analytics service: design, progression, resource and ad events, and the remote
// configuration values ("MergeIndexPrice", "MergeOpen"). Calls are fire-and-forget.
// The desktop build appends events to a JSON-lines file in the data directory and takes the
// remote values from the "remote" object of the settings.
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Delegate.h"

namespace engine::platform {
class Settings;
}

class IAnalytics {
public:
  enum class ProgressionStatus { Start, Complete, Fail };
  enum class FlowType { Source, Sink };
  enum class AdAction { Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
  enum class AdType { Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner, Native };
  enum class Kind { Design, Progression, Resource, Ad };

  // One event as sent; only the fields of its kind are meaningful.
  struct Event {
    Kind kind = Kind::Design;
    std::string eventId;          // design
    std::optional<double> value;  // design
    ProgressionStatus status = ProgressionStatus::Start;
    std::string progression01, progression02, progression03;
    std::optional<int> score;
    FlowType flow = FlowType::Source;
    std::string currency;
    double amount = 0;
    std::string itemType, itemId;
    AdAction adAction = AdAction::Show;
    AdType adType = AdType::RewardedVideo;
    std::string sdkName, placement;

    // {"kind": ..., then the fields of the kind}; texts as in the Text functions below.
    nlohmann::json ToJson() const;
  };

  static const char* Text(Kind k);
  static const char* Text(ProgressionStatus s);
  static const char* Text(FlowType f);
  static const char* Text(AdAction a);
  static const char* Text(AdType t);

  virtual ~IAnalytics() = default;

  // Starts the service; raises onInitialized(sender, success) and, once the remote values are
  // known, onRemoteConfigsUpdated.
  virtual void Initialize() = 0;

  void NewDesignEvent(const std::string& eventId, std::optional<double> value = std::nullopt);
  void NewProgressionEvent(ProgressionStatus status, const std::string& progression01,
                           const std::string& progression02 = "", const std::string& progression03 = "",
                           std::optional<int> score = std::nullopt);
  void NewResourceEvent(FlowType flow, const std::string& currency, double amount, const std::string& itemType,
                        const std::string& itemId);
  void NewAdEvent(AdAction action, AdType adType, const std::string& sdkName, const std::string& placement);

  // The default until the remote values are known, or when the key has none.
  virtual std::string GetRemoteConfigsValueAsString(const std::string& key, const std::string& defaultValue) const = 0;
  virtual bool IsRemoteConfigsReady() const = 0;

  engine::Event<std::string, bool> onInitialized;
  engine::Event<> onRemoteConfigsUpdated;

protected:
  virtual void Send(const Event& event) = 0;
};

// The game's access point: the running game's service (GameServices::analytics). Until a game
// wires one, and once it has ended, events go nowhere.
class Analytics {
public:
  static IAnalytics& Instance();
  // Null restores the silent sink. The caller keeps ownership.
  static void SetInstance(IAnalytics* analytics);
};

// Appends one JSON object per line (with "time" and "kind") and flushes each line, so a crash
// loses nothing already sent.
class FileAnalytics : public IAnalytics {
public:
  FileAnalytics(std::filesystem::path file, std::map<std::string, std::string> remoteConfigs);
  // The file named by "analytics.file" (relative to the data directory) and the "remote" object.
  static std::unique_ptr<FileAnalytics> FromSettings(const std::filesystem::path& dataDir,
                                                     const engine::platform::Settings& settings);
  ~FileAnalytics() override;
  FileAnalytics(const FileAnalytics&) = delete;
  FileAnalytics& operator=(const FileAnalytics&) = delete;

  void Initialize() override;
  std::string GetRemoteConfigsValueAsString(const std::string& key, const std::string& defaultValue) const override;
  bool IsRemoteConfigsReady() const override { return ready_; }
  const std::filesystem::path& file() const { return path_; }

protected:
  void Send(const Event& event) override;

private:
  std::filesystem::path path_;
  std::map<std::string, std::string> remote_;
  std::FILE* out_ = nullptr;
  bool ready_ = false;
  bool failed_ = false;
};

// Keeps every event in memory, for tests of the game's analytics calls.
class RecordingAnalytics : public IAnalytics {
public:
  void Initialize() override;
  std::string GetRemoteConfigsValueAsString(const std::string& key, const std::string& defaultValue) const override;
  bool IsRemoteConfigsReady() const override { return ready_; }

  // Remote values arrive when the test says so: SetRemoteConfig, then PublishRemoteConfigs.
  void SetRemoteConfig(const std::string& key, const std::string& value) { remote_[key] = value; }
  void PublishRemoteConfigs();
  void SetInitializeResult(bool ok) { initOk_ = ok; }

  const std::vector<Event>& events() const { return events_; }
  // Design event ids in order, the most common thing a test checks.
  std::vector<std::string> DesignEventIds() const;
  void Clear() { events_.clear(); }
  int initializeCount() const { return initializeCount_; }

protected:
  void Send(const Event& event) override { events_.push_back(event); }

private:
  std::vector<Event> events_;
  std::map<std::string, std::string> remote_;
  bool ready_ = false;
  bool initOk_ = true;
  int initializeCount_ = 0;
};
