#pragma once
// content/ads.json: the ad-free condition, the offers' limits and rewards, where the banner and
// the billboard show, the interstitial's rule and the house network's creatives. Zone ids are
// settings ("ads.zones.*"), not content.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/economy/CurrencyManager.h"

struct AdsContent {
  struct Unit {
    int maxShow = 2;
    bool saveDay = false;
    CurrencyManager::CurrencyNeeded reward;  // what the offer shows; paid by offers that pay themselves
  };
  struct Clip {                        // one house "video": the game's own art, animated
    std::string title, text;           // ui.* text keys
    std::string background;            // sprite names of the atlas
    std::vector<std::string> actors;   // march across; the first two merge into `finale`
    std::string finale;
  };
  struct Card {                        // a banner, interstitial or native creative
    std::string title, text, cta;      // ui.* text keys
    std::string picture, icon;         // sprite names
  };

  CurrencyManager::CurrencyNeeded free;  // owned: no ads at all
  int showTutorial = 0;                  // the banner waits for this tutorial step
  std::vector<std::string> bannerStates;
  double bannerRetryFirst = 5, bannerRetryMax = 300;  // seconds of real time between banner requests
  std::vector<std::string> billboardStates;
  int interstitialShowVideo = 0;  // tutorial step from which interstitials may show
  CurrencyManager::CurrencyNeeded interstitialPriceDontShow;
  int numberofShow = 2;  // an interstitial on every n-th return from a battle; 0: never
  std::map<std::string, Unit> units;  // by the offer's object name
  double videoSeconds = 6, loadSeconds = 0.4, interstitialSeconds = 6, interstitialCloseAfter = 2;
  std::vector<Clip> clips;
  std::vector<Card> banners, interstitials, natives;

  // A unit the content does not name gets the defaults.
  Unit UnitOf(const std::string& name) const;

  // Strict: an unknown key, a wrong type, an unknown state or currency names the file and path.
  static AdsContent Load(const std::filesystem::path& contentDir);
};
