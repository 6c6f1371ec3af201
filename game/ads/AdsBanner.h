#pragma once
// The native billboard: a native ad drawn into seven objects of the game's own layout, found by
// their names under `view`. It shows on the configured screens while ads are on; hidden, or when
// ads turn off, the ad is released, and an answer that comes after that is released unseen.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/ads/AdNetwork.h"
#include "game/base/StateBase.h"
#include "game/economy/CurrencyManager.h"

class AdsBanner : public engine::Component {
public:
  std::string ZoneID;       // native zone id (a setting)
  bool show = true;         // the billboard may show
  std::string _adId;        // the native ad on it
  engine::GameObject* view = nullptr;  // holds the seven named objects
  engine::GameObject *advertiser = nullptr, *banner = nullptr, *description = nullptr, *icon = nullptr,
                     *title = nullptr, *adChoices = nullptr, *cta = nullptr;
  std::vector<GameManagerState> states;  // where it shows

  static constexpr const char* kNames[7] = {"Advertiser_Bilbord", "Banner_Bilbord", "Description_Bilbord",
                                            "Icon_Bilbord",       "Title_Bilbord",  "AdChoices_Bilbord",
                                            "CTA_Bilbord"};

  // Shows the billboard on its screens, hides it elsewhere.
  void Show(GameManagerState _state);
  void ShowBannerNative();
  void ShowBannerNative(const std::string& _value);
  nlohmann::json Snapshot() const;

protected:
  void Start() override;
  void OnDestroy() override;

private:
  void ShowView();
  void HideView();
  void Release();
  void OnAdsChanged(bool on);
  bool FindObjects();
  std::uint64_t request_ = 0;  // the request whose answer is awaited (0: none)
  std::uint64_t next_ = 1;
  bool subscribed_ = false;
};

// The interstitial on every n-th return from a battle, after the tutorial's step and while the
// player does not own `priceDontShow`. numberofShow 0 shows none.
class AdsBannerInterstitial : public engine::Component {
public:
  int showVideo = 0;
  CurrencyManager::CurrencyNeeded priceDontShow;
  std::string ZoneID;
  int numberofShow = 2;
  int cash = 0;

  void Show();
  void Succes(const std::string& _key);
  void Failed();
  nlohmann::json Snapshot() const;

protected:
  void Start() override;
  void OnDestroy() override;

private:
  void OnState(GameManagerState s);
  GameManagerState last_ = GameManagerState::MainMenu;
};
