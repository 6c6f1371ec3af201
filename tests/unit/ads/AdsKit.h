/*
 * ScriptedNetwork stands in for an ad network and never answers by itself: it records each call,
 * and a test later picks a record and fires its callbacks. The currency helpers below act on the
 * CurrencyManager instance, so they change the same balances the game's screens use.
 */
#pragma once
// What the ad tests share: the real game (house network on unless said otherwise), a scripted ad
// network whose callbacks a test fires by hand, and short ways to the offers and the screens.
#include <functional>
#include <string>
#include <vector>

#include "unit/menus/MenuFixture.h"
#include "game/ads/AdNetwork.h"
#include "game/ads/AdsBanner.h"
#include "game/base/GameState.h"
#include "game/economy/EnergySystem.h"
#include "game/ads/AdsController.h"
#include "game/ads/AdsUnit.h"
#include "game/ads/HouseAdNetwork.h"
#include "game/battle/GameOver.h"
#include "game/battle/Win.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/NameCurrency.h"

// Every request and show, kept with its callbacks, answered when the test says.
class ScriptedNetwork : public Korvel::system::Ads::IAdNetwork {
public:
  // `kind` is the word the request methods write: rewarded, banner, interstitial or native. Count
  // and Last match it exactly.
  struct Request {
    std::string kind, zone;
    Korvel::system::Ads::RequestCallbacks done;
  };
  std::vector<Request> requests;
  // A rewarded show keeps its callbacks and drops its id, since the test decides how the video
  // ends.
  std::vector<Korvel::system::Ads::RewardedCallbacks> shownVideos;
  // Ids in the order of the calls; a repeated call adds its id again.
  std::vector<std::string> destroyedBanners, destroyedNatives, shownBanners, shownNatives, shownInterstitials;

  std::string Name() const override { return "Scripted"; }
  void RequestRewardedAd(const std::string& zone, Korvel::system::Ads::RequestCallbacks d) override {
    requests.push_back({"rewarded", zone, std::move(d)});
  }
  void ShowRewardedAd(const std::string&, Korvel::system::Ads::RewardedCallbacks cb) override {
    shownVideos.push_back(std::move(cb));
  }
  void RequestBannerAd(const std::string& zone, Korvel::system::Ads::RequestCallbacks d) override {
    requests.push_back({"banner", zone, std::move(d)});
  }
  // The show callbacks are dropped, so a banner is recorded as shown but never reports back;
  // native ads do the same.
  void ShowBannerAd(const std::string& id, Korvel::system::Ads::ShowCallbacks) override { shownBanners.push_back(id); }
  void DestroyBannerAd(const std::string& id) override { destroyedBanners.push_back(id); }
  void RequestInterstitialAd(const std::string& zone, Korvel::system::Ads::RequestCallbacks d) override {
    requests.push_back({"interstitial", zone, std::move(d)});
  }
  void ShowInterstitialAd(const std::string& id) override { shownInterstitials.push_back(id); }
  void RequestNativeAd(const std::string& zone, Korvel::system::Ads::RequestCallbacks d) override {
    requests.push_back({"native", zone, std::move(d)});
  }
  void ShowNativeAd(const std::string& id, const Korvel::system::Ads::NativeAdView&, Korvel::system::Ads::ShowCallbacks) override {
    shownNatives.push_back(id);
  }
  void DestroyNativeAd(const std::string& id) override { destroyedNatives.push_back(id); }

  // Counts all requests made so far, answered or not, because firing a callback removes nothing
  // from the list.
  int Count(const std::string& kind) const {
    int n = 0;
    for (auto& r : requests) n += r.kind == kind;
    return n;
  }
  // The newest request of the kind. The reference points into `requests`, so a further request may
  // move the list and leave it dangling: call Last again after anything that may request an ad.
  Request& Last(const std::string& kind) {
    for (auto it = requests.rbegin(); it != requests.rend(); ++it)
      if (it->kind == kind) return *it;
    throw std::runtime_error("no " + kind + " request");
  }
};

using Needed = CurrencyManager::CurrencyNeeded;
using SpecialData::NameCurrency;

// Turns the enum and a plain number into the id and BigDouble that CurrencyManager takes, so tests
// can write Give(c, 5).
inline Needed Of(NameCurrency c, double count) { return Needed{static_cast<int>(c), BigDouble(count)}; }
inline BigDouble Owned(NameCurrency c) { return CurrencyManager::Instance()->CountCurrency(static_cast<int>(c)); }
inline void Give(NameCurrency c, double n) {
  CurrencyManager::Instance()->AddCurrency(Of(c, n), "Test", "Give");
}
inline void Take(NameCurrency c, double n) { CurrencyManager::Instance()->UseCurrency(Of(c, n), "Test", "Take"); }
