/*
 * Places two kinds of ad by game state: a native billboard on its configured screens, and an
 * interstitial on returns from battle. Both listen to GameState from Start to OnDestroy. The
 * billboard requests an ad and draws it into named objects once the answer comes; request_ marks
 * an awaited answer and _adId an ad in hand. Since answers arrive later, each request callback
 * tests the life token before it touches the component.
 */
#include "game/ads/AdsBanner.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsController.h"
#include "game/base/GameState.h"
#include "game/presentation/TutorialManager.h"

using engine::log::Info;

namespace {
// Searches depth first, so a match deep under an earlier child wins over a direct child further
// on. The starting object itself is not compared.
engine::GameObject* FindUnder(engine::Transform& t, const std::string& name) {
  for (size_t i = 0; i < t.childCount(); ++i) {
    auto* c = t.GetChild(i);
    if (c->gameObject().name == name) return &c->gameObject();
    if (auto* found = FindUnder(*c, name)) return found;
  }
  return nullptr;
}
}  // namespace

void AdsBanner::Start() {
  GameState::AddAction(engine::Delegate<void(GameManagerState)>(this, &AdsBanner::Show));
  if (auto* c = AdsController::Instance()) {
    c->onAdsChanged.Add(engine::Delegate<void(bool)>(this, &AdsBanner::OnAdsChanged));
    subscribed_ = true;
  }
  // Applies the state the game is already in, without waiting for the next change.
  Show(GameState::state);
}

void AdsBanner::OnDestroy() {
  GameState::RemoveAction(engine::Delegate<void(GameManagerState)>(this, &AdsBanner::Show));
  if (subscribed_)
    if (auto* c = AdsController::Instance()) c->onAdsChanged.Remove(engine::Delegate<void(bool)>(this, &AdsBanner::OnAdsChanged));
  Release();
}

void AdsBanner::Show(GameManagerState _state) {
  if (std::find(states.begin(), states.end(), _state) != states.end())
    ShowView();
  else
    HideView();
}

void AdsBanner::ShowView() {
  if (!show || !AdsController::ShowAds()) {
    HideView();
    return;
  }
  if (view && view->activeSelf() && (!_adId.empty() || request_)) return;  // already there or on its way
  ShowBannerNative();
}

void AdsBanner::HideView() {
  if (view) view->SetActive(false);
  Release();
}

// Calling it twice does no harm: the second call finds _adId empty and returns.
void AdsBanner::Release() {
  request_ = 0;  // an answer still on its way is released when it comes
  if (_adId.empty()) return;
  if (auto* c = AdsController::Instance())
    if (c->network) c->network->DestroyNativeAd(_adId);
  _adId.clear();
}

void AdsBanner::OnAdsChanged(bool on) {
  if (!on)
    HideView();
  else
    Show(GameState::state);
}

bool AdsBanner::FindObjects() {
  if (!view) return false;
  // Slots pair with kNames by index, so both lists must keep the same order. The loop runs on past
  // a missing object, so every slot is refreshed and none keeps an old pointer.
  engine::GameObject** slots[7] = {&advertiser, &banner, &description, &icon, &title, &adChoices, &cta};
  bool all = true;
  for (int i = 0; i < 7; ++i) {
    *slots[i] = FindUnder(view->transform, kNames[i]);
    all = all && *slots[i];
  }
  return all;
}

void AdsBanner::ShowBannerNative() {
  auto* c = AdsController::Instance();
  if (!c || !c->network) return;
  // next_ starts at 1, as a request_ of 0 means that none is awaited.
  const std::uint64_t id = next_++;
  request_ = id;
  // Captured by value, so the token can still be read when the component is gone; it must be
  // tested before any member.
  auto alive = lifeToken();
  Korvel::system::Ads::RequestCallbacks done;
  auto* net = c->network;  // released by the network that loaded it
  done.onSuccess = [this, alive, id, net](std::string adId) {
    if (!*alive) {
      net->DestroyNativeAd(adId);
      return;
    }
    auto* c = AdsController::Instance();
    // The newest request wins. If request 1 is out, the billboard hides and request 2 follows,
    // answer 1 finds request_ at 2 and is destroyed, while answer 2 is shown.
    if (request_ != id || !AdsController::ShowAds() || !c || c->network != net) {
      // Asked for before the billboard went away or ads turned off: it is never shown.
      net->DestroyNativeAd(adId);
      return;
    }
    request_ = 0;
    Info("onNativeAd Request Success");
    _adId = adId;
    ShowBannerNative(adId);
  };
  done.onFailure = [this, alive, id] {
    if (!*alive || request_ != id) return;
    request_ = 0;
    Info("onNativeAd Request Failed");
  };
  c->network->RequestNativeAd(ZoneID, std::move(done));
}

// Works from _adId and not from the argument, so _adId must be set before the call.
void AdsBanner::ShowBannerNative(const std::string& /*_value*/) {
  auto* c = AdsController::Instance();
  if (!c || !c->network || _adId.empty()) return;
  if (!FindObjects()) {
    engine::log::Error("AdsBanner: the billboard lacks some of its seven named objects");
    Release();
    return;
  }
  if (banner)
    if (auto* img = banner->GetComponent<engine::ui::Image>()) img->SetEnabled(true);
  Korvel::system::Ads::NativeAdView v{advertiser, banner, description, icon, title, adChoices, cta};
  Korvel::system::Ads::ShowCallbacks cb;
  cb.onImpression = [] { Info("onNativeAd impression"); };
  cb.onClicked = [] { Info("onNativeAd click"); };
  cb.onFailed = [](std::string message) { Info("onNativeAd showFailed: " + message); };
  c->network->ShowNativeAd(_adId, v, std::move(cb));
  // Shown only once the ad is handed over. view is not null here, since FindObjects would have
  // failed without it.
  view->SetActive(true);
}

nlohmann::json AdsBanner::Snapshot() const {
  std::string titleText;
  if (title)
    if (auto* t = title->GetComponent<engine::ui::Text>()) titleText = t->text;
  // The title object may still hold the text of an ad already released, so the title is reported
  // only while _adId is set.
  return {{"onScreen", view && view->activeInHierarchy() && !_adId.empty()},
          {"adId", _adId},
          {"requestPending", request_ != 0},
          {"title", _adId.empty() ? std::string() : titleText}};
}

// ---- interstitial ----

void AdsBannerInterstitial::Start() {
  cash = 0;
  // Starts from the present state, so the first change is compared with where the player really
  // was.
  last_ = GameState::state;
  GameState::AddAction(engine::Delegate<void(GameManagerState)>(this, &AdsBannerInterstitial::OnState));
}

void AdsBannerInterstitial::OnDestroy() {
  GameState::RemoveAction(engine::Delegate<void(GameManagerState)>(this, &AdsBannerInterstitial::OnState));
}

// A return from a battle to its board or menu is one trigger.
void AdsBannerInterstitial::OnState(GameManagerState s) {
  // Only a direct step counts: GamePlay to MainMenu triggers, but with another state in between
  // last_ no longer holds the battle.
  const bool fromBattle = last_ == GameManagerState::GamePlay || last_ == GameManagerState::GamePlay_Merge;
  const bool toBoard = s == GameManagerState::Game_Merge || s == GameManagerState::MainMenu;
  last_ = s;
  if (fromBattle && toBoard) Show();
}

void AdsBannerInterstitial::Show() {
  if (priceDontShow.Available()) return;
  if (!AdsController::ShowAds()) return;
  auto* t = TutorialManager::Get();
  // Without a TutorialManager the step counts as 0, so any showVideo above 0 holds the ad back.
  if ((t ? t->state : 0) < showVideo) return;
  // Counted after the checks above, so returns made while ads are barred do not add up. With
  // numberofShow 2, triggers 2, 4 and 6 request an ad.
  ++cash;
  // Every n-th trigger; 0 means never (and is no division).
  if (numberofShow <= 0 || cash % numberofShow != 0) return;
  auto* c = AdsController::Instance();
  if (!c || !c->network) return;
  Info("------ Show");
  auto alive = lifeToken();
  Korvel::system::Ads::RequestCallbacks done;
  done.onSuccess = [this, alive](std::string adId) {
    if (*alive) Succes(adId);
  };
  done.onFailure = [this, alive] {
    if (*alive) Failed();
  };
  c->network->RequestInterstitialAd(ZoneID, std::move(done));
}

void AdsBannerInterstitial::Succes(const std::string& _key) {
  Info("Succes Interstitial banner");
  Info(_key);
  auto* c = AdsController::Instance();
  // Checked again because ads may have been turned off while the interstitial was loading.
  if (!c || !c->network || !AdsController::ShowAds()) return;
  c->network->ShowInterstitialAd(_key);
  Info("Show Interstitial banner");
}

void AdsBannerInterstitial::Failed() { Info("Failed Interstitial banner"); }

nlohmann::json AdsBannerInterstitial::Snapshot() const {
  return {{"triggers", cash}, {"numberofShow", numberofShow}, {"showVideo", showVideo}};
}
