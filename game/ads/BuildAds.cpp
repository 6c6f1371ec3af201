/*
 * Builds a scene's ad objects from content and settings and wires them together. BuildAds first
 * configures the offers already there, then adds the energy offer and hooks up the wheel; only
 * after that does it decide whether to create the house network, controller, billboard and
 * interstitial. Offers work without these, because the units and the video wrapper pay at once
 * when no controller exists. Limits and rewards come from AdsContent, zone ids from the settings,
 * and an offer's object name is the key to both.
 */
#include "game/ads/BuildAds.h"
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Builder.h"
#include "game/ads/AdsBanner.h"
#include "game/ads/AdsController.h"
#include "game/ads/AdsContent.h"
#include "game/ads/AdsUnit.h"
#include "game/ads/HouseAdNetwork.h"
#include "game/base/GameState.h"
#include "game/base/SceneUi.h"
#include "game/base/Services.h"
#include "game/economy/EnergySystem.h"
#include "game/economy/Spiner.h"
#include "game/presentation/LanguageController.h"

using engine::Color;
using engine::ui::Place;
using engine::ui::TextAnchor;

namespace {

// The empty object is static, so the returned reference stays valid; without settings, lookups
// fall back to their defaults.
const engine::platform::Settings& SettingsOrEmpty() {
  static const engine::platform::Settings empty;
  auto* s = GameServices::Get().settings;
  return s ? *s : empty;
}

std::string Zone(const std::string& name) {
  const std::string zone = SettingsOrEmpty().GetString("ads.zones." + name);
  // An empty id passes without a message; a malformed one is logged but still returned, so the
  // build goes on.
  if (!zone.empty() && !Korvel::system::Ads::IsZoneId(zone))
    engine::log::Error("Ads: the setting ads.zones." + name + " is not a zone id (24 hex digits or a UUID)");
  return zone;
}

// Matches names by trying the state values 0 to 9. A state numbered above 9 would need a larger
// bound, and a name that matches none is dropped.
std::vector<GameManagerState> StatesOf(const std::vector<std::string>& names) {
  std::vector<GameManagerState> out;
  for (auto& n : names)
    for (int i = 0; i <= 9; ++i)
      if (n == StateName(static_cast<GameManagerState>(i))) out.push_back(static_cast<GameManagerState>(i));
  return out;
}

std::string UiText(const std::string& key) {
  if (auto* lc = Korvel::system::Language::LanguageController::Instance()) return lc->GetUiText(key);
  return key;
}

// The billboard's seven objects, named as the network looks them up, on the grass between the
// lane battle's top row and the lane, where no soldier walks and no button sits.
AdsBanner* BuildBillboard(engine::Scene& scene, const AdsContent& content) {
  auto& layers = SceneUi::Get();
  if (!layers.screens) return nullptr;
  auto b = layers.builder(scene);
  const Color ink = Color::FromHex("#2b2233");
  // The component sits on the holder, so switching off the view hides the billboard without
  // deactivating the component.
  auto* holder = b.Object(layers.screens, "AdsBanner", Place::Fill());
  auto* billboard = holder->AddComponent<AdsBanner>();
  billboard->ZoneID = Zone("native");
  billboard->states = StatesOf(content.billboardStates);
  auto* view = b.Image(holder, Place::At({0.5f, 0}, {1030, 190}, {0, 378}),
                       SceneUi::SpriteOr("ui/panel_rounded", "ui/white_square"), Color::FromHex("#fff6e0"), "Billboard");
  billboard->view = &view->gameObject();
  auto* icon = b.Image(view, Place::At({1, 0.5f}, {150, 150}, {-20, 0}), {}, Color::White(), "Icon_Bilbord");
  icon->preserveAspect = true;
  auto* banner = b.Image(view, Place::At({1, 0.5f}, {170, 150}, {-180, 0}), {}, Color::White(), "Banner_Bilbord");
  banner->preserveAspect = true;
  banner->SetEnabled(false);  // enabled when an ad arrives
  // The side insets 300 and 370 keep the texts off their neighbours: the button ends at 30 + 260 =
  // 290 from the left, the pictures at 180 + 170 = 350 from the right.
  auto* title = b.Label(view, Place::Fill(engine::ui::Padding{300, 370, 14, 96}), "", 44, TextAnchor::MiddleRight,
                        "Title_Bilbord");
  title->bold = true;
  title->color = ink;
  title->outline = false;
  title->wrap = false;
  title->bestFit = true;
  auto* desc = b.Label(view, Place::Fill(engine::ui::Padding{300, 370, 90, 40}), "", 30, TextAnchor::MiddleRight,
                       "Description_Bilbord");
  desc->color = ink;
  desc->outline = false;
  desc->bestFit = true;  // a long creative's text shrinks rather than runs into the advertiser line
  desc->minSize = 18;
  auto* adv = b.Label(view, Place::Fill(engine::ui::Padding{300, 370, 148, 6}), "", 24, TextAnchor::MiddleRight,
                      "Advertiser_Bilbord");
  adv->color = Color::FromHex("#8a7f6a");
  adv->outline = false;
  auto* cta = b.Button(view, " ", Place::At({0, 0.5f}, {260, 120}, {30, 6}), {}, "CTA_Bilbord");
  if (auto* img = cta->GetComponent<engine::ui::Image>()) {
    img->sprite = SceneUi::SpriteOr("hud/big_button_green", "ui/button_green");
    img->color = Color::White();
  }
  auto* choices = b.Image(view, Place::At({0, 0}, {44, 44}, {8, 8}), {}, Color::FromHex("#8a7f6a"), "AdChoices_Bilbord");
  choices->preserveAspect = true;
  view->gameObject().SetActive(false);
  return billboard;
}

AdsUnit* BuildEnergyOffer(engine::Scene& scene, EnergyPage& page, const AdsContent& content) {
  if (!page.root) return nullptr;
  auto b = SceneUi::Get().builder(scene);
  engine::GameObject* panel = nullptr;
  if (auto* t = page.root->transform.Find("Panel")) panel = &t->gameObject();
  // The offer hangs on the page's child named Panel; without that child no offer is built and the
  // caller gets null.
  if (!panel) return nullptr;
  // The object name is more than a label: it selects the unit in the content, the zone setting and
  // the save keys.
  auto* btn = b.Button(panel, "", Place::At({0.5f, 1}, {520, 150}, {0, 175}), {}, "Energy_Video");
  if (auto* img = btn->GetComponent<engine::ui::Image>()) {
    img->sprite = SceneUi::SpriteOr("hud/big_button_green", "ui/button_green");
    img->color = Color::White();
  }
  b.Image(btn, Place::At({1, 0.5f}, {90, 90}, {-50, -4}), SceneUi::SpriteOr("ui/energy", "ui/circle"));
  auto* amount = b.Label(btn, Place::Fill(engine::ui::Padding{150, 150, 0, 40}), "???", 54, TextAnchor::MiddleCenter,
                         "Shower_txt");
  amount->bold = true;
  amount->rtl = false;
  auto* watch = b.Label(btn, Place::Fill(engine::ui::Padding{150, 150, 86, 6}), UiText("ads_watch"), 30,
                        TextAnchor::MiddleCenter, "watch_txt");
  (void)watch;
  auto* left = b.Label(btn, Place::At({0, 0.5f}, {120, 60}, {20, 0}), "", 32, TextAnchor::MiddleCenter, "count_txt");
  left->rtl = false;
  auto* unit = btn->gameObject().AddComponent<AdsUnit>();
  unit->button = btn;
  unit->Shower_txt = amount;
  unit->count_txt = left;
  unit->autoInit = true;
  // Has to happen before the unit's Start, which offers the reward set here because autoInit is
  // on.
  ConfigureAdsUnit(*unit, content);
  return unit;
}

}  // namespace

// Looks everything up by the object's name, so the name must be final by now. A reward of 0, or a
// name the content lacks, leaves unit.reward alone, while the limits and zone are set either way.
void ConfigureAdsUnit(AdsUnit& unit, const AdsContent& content) {
  const auto u = content.UnitOf(unit.unitName());
  unit.maxShow = u.maxShow;
  unit.saveDay = u.saveDay;
  // An offer whose amount its screen sets (the doubling offers) keeps what the screen gives.
  if (content.units.count(unit.unitName()) && u.reward.count > BigDouble(0)) unit.reward = u.reward;
  unit.tapsellUnitId = Zone(unit.unitName());
}

AdsParts BuildAds(engine::Scene& scene, const std::filesystem::path& contentDir) {
  AdsContent content = AdsContent::Load(contentDir);
  const auto& settings = SettingsOrEmpty();
  AdsParts parts;

  // Every offer in the scene gets its limits and zone, also without a network.
  for (auto* unit : scene.FindObjectsOfType<AdsUnit>(true)) ConfigureAdsUnit(*unit, content);
  // Built after the loop above, so it is configured by its own builder, and before the house
  // check, so the offer exists with the network off too.
  if (auto* energy = GameState::energySystem.get())
    if (energy->panel) parts.energyOffer = BuildEnergyOffer(scene, *energy->panel, content);

  // The wheel's video spin goes through the video wrapper: the ad controller's rewarded video, or
  // the spin at once when there is no controller.
  Spiner::showVideo = [zone = Zone("Wheel_Video")](std::function<void()> onReward, std::function<void()> onClose) {
    Korvel::system::Ads::Ads_Video::ShowVideo(zone, std::move(onReward), onClose, onClose);
  };

  if (!settings.GetBool("ads.house", true)) {
    engine::log::Info("Ads: the house network is off; offers pay at once");
    return parts;
  }
  auto* house = BuildHouseAdNetwork(scene, content);
  HouseAdNetwork::Answer answer;
  const std::string answerText = settings.GetString("ads.answer", "player");
  // A text that does not parse leaves the network's own default answer in place.
  if (HouseAdNetwork::ParseAnswer(answerText, answer))
    house->answer = answer;
  else
    engine::log::Error("Ads: ads.answer must be player, watched, skipped or failed, not " + answerText);
  house->failBannerRequests = std::max(0, settings.GetInt("ads.failBanners", 0));
  parts.house = house;

  auto* obj = scene.CreateObject("AdsController");
  auto* controller = obj->AddComponent<AdsController>();
  // The controller's Start subscribes to free.type and applies the banner states, so these fields
  // must be filled before it runs. With network still null, the banner would count as showing
  // although nothing was requested.
  controller->free = content.free;
  controller->showTutorial = content.showTutorial;
  controller->bannerPlacement = Zone("banner");
  controller->bannerStates = StatesOf(content.bannerStates);
  controller->bannerRetryFirst = content.bannerRetryFirst;
  controller->bannerRetryMax = content.bannerRetryMax;
  controller->network = house;
  parts.controller = controller;

  BuildBillboard(scene, content);
  auto* interObj = scene.CreateObject("AdsBannerInterstitial");
  auto* inter = interObj->AddComponent<AdsBannerInterstitial>();
  inter->showVideo = content.interstitialShowVideo;
  inter->priceDontShow = content.interstitialPriceDontShow;
  inter->numberofShow = content.numberofShow;
  inter->ZoneID = Zone("interstitial");
  return parts;
}

// The house, billboard and interstitial keys appear only when the scene has those objects,
// inactive ones included, while controller is present even as null. Offers are keyed by object
// name, so of two with the same name the later one found remains.
nlohmann::json AdsSnapshot(const engine::Scene& scene) {
  nlohmann::json j;
  auto* c = AdsController::Instance();
  j["controller"] = c ? c->Snapshot() : nlohmann::json(nullptr);
  j["adsOn"] = AdsController::ShowAds();
  if (auto* house = scene.FindObjectOfType<HouseAdNetwork>(true)) j["house"] = house->Snapshot();
  if (auto* b = scene.FindObjectOfType<AdsBanner>(true)) j["billboard"] = b->Snapshot();
  if (auto* i = scene.FindObjectOfType<AdsBannerInterstitial>(true)) j["interstitial"] = i->Snapshot();
  nlohmann::json units = nlohmann::json::object();
  for (auto* u : scene.FindObjectsOfType<AdsUnit>(true)) units[u->unitName()] = u->Snapshot();
  j["offers"] = units;
  return j;
}
