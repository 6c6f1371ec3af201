#pragma once
// Puts the ads into the game: the ad controller with the house network behind it (unless the
// setting "ads.house" is false: then there is no ad controller, and every offer pays at once),
// the native billboard, the interstitial trigger, the energy page's video refill, the wheel's
// video spin (zone ads.zones.Wheel_Video), and the limits,
// rewards and zone ids of every offer already in the scene (found by their object names).
// Settings: ads.house, ads.answer (player | watched | skipped | failed), ads.failBanners,
// ads.zones.<banner | native | interstitial | offer name>.
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"

class AdsController;
class AdsUnit;
class HouseAdNetwork;
struct AdsContent;

struct AdsParts {
  AdsController* controller = nullptr;
  HouseAdNetwork* house = nullptr;
  AdsUnit* energyOffer = nullptr;
};

// After the menus, the energy page and the currencies exist. A ContentError for bad content.
AdsParts BuildAds(engine::Scene& scene, const std::filesystem::path& contentDir);

// Applies the content's limits and reward, and the zone setting, to one offer.
void ConfigureAdsUnit(AdsUnit& unit, const AdsContent& content);

// What the snapshot shows of the ads: the controller, the network, every offer's count and limit.
nlohmann::json AdsSnapshot(const engine::Scene& scene);
