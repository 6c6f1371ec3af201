#pragma once
// Serves rewarded videos to the offers (AdsUnit) and to the video wrapper (Ads_Video), and shows
// the bottom banner. Each video request belongs to the one offer or caller that asked for it: only
// the network's "rewarded" callback of that pending request pays, once, however often or late it
// comes. While the player owns the ad-free amount (`free`) no ad is requested and offers pay at
// once; when that changes the banner and the billboard follow. A failed banner is asked for again
// after a wait that doubles each time.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Delegate.h"
#include "game/ads/AdNetwork.h"
#include "game/base/StateBase.h"
#include "game/base/tools/Singleton.h"
#include "game/economy/CurrencyManager.h"

class AdsUnit;

class AdsController : public Korvel::Helper::Singleton::Singleton<AdsController> {
public:
  CurrencyManager::CurrencyNeeded free;  // while affordable, no ads
  int showTutorial = 0;                  // the banner waits for this tutorial step
  std::string bannerPlacement = "sss";   // zone id of the banner (a setting)
  engine::GameObject* loading = nullptr;  // shown while a video request is out
  std::string adsBanner;                  // ad id of the banner on screen
  AdsUnit* adsUnit = nullptr;             // the unit of the video being served (for reading only)
  bool showingBanner = false;             // wanted and not hidden since
  std::vector<GameManagerState> bannerStates;  // the banner belongs to these screens
  double bannerRetryFirst = 5, bannerRetryMax = 300;

  Korvel::system::Ads::IAdNetwork* network = nullptr;  // null: a development run without one

  // True while the player cannot afford `free`.
  static bool ShowAds();
  // Raised with ShowAds() whenever it changes.
  engine::Event<bool> onAdsChanged;

  // The offer's video; pays through the unit's Success.
  void ShowVideo(AdsUnit* _adsUnit);
  // A video for any caller (the wheel): exactly one of the three runs, once; onReward only after
  // the network said the video was earned. Without a network or with ads off, onReward at once.
  void ShowVideo(const std::string& zone, std::function<void()> onReward, std::function<void()> onClose,
                 std::function<void()> onError);
  // A result text from outside ({"done":true}) pays nothing: rewards come only from the network's
  // callback of a pending request. It hides the waiting indicator, as before.
  void Result(const std::string& _result);
  bool videoPending() const { return video_.has_value(); }

  void ShowBanner();
  void HideBanner();

  nlohmann::json Snapshot() const;

protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

private:
  struct Video {
    std::uint64_t id = 0;
    engine::Ref<AdsUnit> unit;  // null for a wrapper request
    std::string zone;
    std::function<void()> onReward, onClose, onError;
    bool shown = false, rewarded = false;
  };
  void Request(Video v);
  // The request still pending under this id, or null (a late or foreign callback).
  Video* Pending(std::uint64_t id);
  void Finish(std::uint64_t id, bool failed);
  void RequestBanner();
  void OnState(GameManagerState s);
  void OnFreeChanged(BigDouble);
  void CheckAds();
  int TutorialStep() const;

  std::optional<Video> video_;
  std::uint64_t nextId_ = 1;
  std::uint64_t bannerRequest_ = 0;  // the banner request whose answer is awaited (0: none)
  double bannerRetryIn_ = 0;         // seconds of real time until the next try (0: none planned)
  double bannerBackoff_ = 0;
  int bannerFailures_ = 0;
  bool bannerWanted_ = false;
  bool adsOn_ = true;
  bool subscribed_ = false;
};

namespace Korvel::system::Ads {
// The video wrapper the wheel's video spin calls: the ad controller's video when there is one,
// the reward at once when there is none.
class Ads_Video {
public:
  static void ShowVideo(const std::string& zone, std::function<void()> _onReward, std::function<void()> _onClose,
                        std::function<void()> _onError);
};
}  // namespace Korvel::system::Ads
