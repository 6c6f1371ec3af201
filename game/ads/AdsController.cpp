/*
 * Runs two separate flows against one ad network: rewarded videos, and a banner tied to certain
 * game states. A video goes from ShowVideo through Request into the single slot video_, where the
 * network's callbacks find it by id until Finish empties the slot. The banner is switched by
 * OnState and CheckAds, and Update times its retries. Both flows draw ids from nextId_, and
 * callbacks check the life token before touching the controller, since an answer may come after it
 * is gone.
 */
#include "game/ads/AdsController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/ads/AdsUnit.h"
#include "game/base/GameState.h"
#include "game/online/Analytics.h"
#include "game/presentation/TutorialManager.h"

using Korvel::system::Ads::CompletionState;
using Korvel::system::Ads::RequestCallbacks;
using Korvel::system::Ads::RewardedCallbacks;
using Korvel::system::Ads::ShowCallbacks;
using engine::log::Info;

bool AdsController::ShowAds() {
  auto* c = instance.get();
  return c && !c->free.Available();
}

void AdsController::Awake() {
  Singleton::Awake();
  scene().DontDestroyOnLoad(&gameObject());
}

void AdsController::Start() {
  if (loading) loading->SetActive(false);
  // Taken before the subscription, because CheckAds acts only when ShowAds differs from this
  // value.
  adsOn_ = ShowAds();
  if (auto* cm = CurrencyManager::Instance()) {
    cm->AddEvent(free.type, engine::Delegate<void(BigDouble)>(this, &AdsController::OnFreeChanged), nullptr);
    subscribed_ = true;
  }
  GameState::AddAction(engine::Delegate<void(GameManagerState)>(this, &AdsController::OnState));
  OnState(GameState::state);
}

void AdsController::OnDestroy() {
  GameState::RemoveAction(engine::Delegate<void(GameManagerState)>(this, &AdsController::OnState));
  // Removed only if Start got as far as adding it; the manager may also be gone by now.
  if (subscribed_)
    if (auto* cm = CurrencyManager::Instance())
      cm->RemoveEvent(free.type, engine::Delegate<void(BigDouble)>(this, &AdsController::OnFreeChanged), nullptr);
  Singleton::OnDestroy();
}

int AdsController::TutorialStep() const {
  auto* t = TutorialManager::Get();
  return t ? t->state : 0;
}

// ---- rewarded video ----

void AdsController::ShowVideo(AdsUnit* _adsUnit) {
  if (!_adsUnit || _adsUnit->pending()) return;
  // Comes before the check for a running video, so with ads off an offer pays even while an older
  // request is still out.
  if (!network || !ShowAds()) {
    adsUnit = _adsUnit;
    Result("");
    _adsUnit->Success();
    return;
  }
  // One video at a time: the press is dropped without SetPending, so the button stays usable for
  // another try.
  if (video_) {
    Info("onRewardedAd: a video is already on its way");
    return;
  }
  adsUnit = _adsUnit;
  Video v;
  v.unit = _adsUnit;
  v.zone = _adsUnit->tapsellUnitId;
  Request(std::move(v));
}

void AdsController::ShowVideo(const std::string& zone, std::function<void()> onReward, std::function<void()> onClose,
                              std::function<void()> onError) {
  if (!network || !ShowAds()) {
    Result("");
    if (onReward) onReward();
    return;
  }
  if (video_) {
    Info("onRewardedAd: a video is already on its way");
    if (onError) onError();
    return;
  }
  Video v;
  v.zone = zone;
  v.onReward = std::move(onReward);
  v.onClose = std::move(onClose);
  v.onError = std::move(onError);
  Request(std::move(v));
}

// Callbacks capture the id, not a pointer to the Video, and look it up here each time. When
// request 3 has ended and 5 fills the slot, a late answer for 3 gets null and cannot touch 5.
AdsController::Video* AdsController::Pending(std::uint64_t id) {
  return video_ && video_->id == id ? &*video_ : nullptr;
}

void AdsController::Request(Video v) {
  v.id = nextId_++;
  const std::uint64_t id = v.id;
  if (auto* u = v.unit.get()) u->SetPending(true);
  const std::string zone = v.zone;
  // The slot is filled before the network is asked, so an answer given inside RequestRewardedAd
  // already finds its request. The id and zone were copied out because v is moved from here.
  video_ = std::move(v);
  if (loading) loading->SetActive(true);
  auto alive = lifeToken();
  auto* self = this;
  RequestCallbacks done;
  auto* net = network;  // the video is shown by the network that loaded it
  done.onSuccess = [self, alive, id, zone, net](std::string adId) {
    if (!*alive) return;
    auto* v = self->Pending(id);
    if (!v || v->shown) return;  // a late or repeated answer of a request that is over
    Info("onRewardedAd requestSuccess");
    v->shown = true;
    RewardedCallbacks cb;
    cb.onImpression = [] { Info("onRewardedAd impression"); };
    cb.onClicked = [] { Info("onRewardedAd click"); };
    cb.onClosed = [self, alive, id](CompletionState s) {
      Info(std::string("onRewardedAd close: ") + Korvel::system::Ads::ToString(s));
      if (*alive) self->Finish(id, false);
    };
    cb.onFailed = [self, alive, id](std::string message) {
      Info("onRewardedAd showFailed: " + message);
      if (*alive) self->Finish(id, true);
    };
    cb.onRewarded = [self, alive, id, zone, net] {
      if (!*alive) return;
      auto* v = self->Pending(id);
      if (!v || v->rewarded) {
        Info("onRewardedAd rewarded: not for a pending video; nothing paid");
        return;
      }
      Info("onRewardedAd rewarded");
      // Marked before paying, so a second rewarded callback, even one arriving during the payout,
      // stops at the check above. The request keeps the slot until closed or failed calls Finish.
      v->rewarded = true;
      const std::string network = net->Name();
      if (auto* u = v->unit.get()) {
        u->Success();
      } else if (v->onReward) {
        // A copy, because the callback may lead to Finish, which would move the stored function
        // away while it runs.
        auto pay = v->onReward;
        pay();
      }
      Analytics::Instance().NewAdEvent(IAnalytics::AdAction::RewardReceived, IAnalytics::AdType::RewardedVideo, network,
                                       zone);
    };
    net->ShowRewardedAd(adId, std::move(cb));
    Analytics::Instance().NewAdEvent(IAnalytics::AdAction::Show, IAnalytics::AdType::RewardedVideo, net->Name(), zone);
  };
  done.onFailure = [self, alive, id] {
    if (!*alive || !self->Pending(id)) return;
    Info("onRewardedAd requestFailed");
    self->Finish(id, true);
  };
  network->RequestRewardedAd(zone, std::move(done));
}

// Ends a request once: a second call with the same id finds nothing. After a reward no further
// callback runs, whether the video then closes or fails; otherwise a failure runs onError and a
// plain close runs onClose.
void AdsController::Finish(std::uint64_t id, bool failed) {
  auto* v = Pending(id);
  if (!v) return;
  // Taken out and the slot emptied first, so onError or onClose can start a new video straight
  // away. They also run after Result, which would otherwise hide the new video's indicator.
  Video done = std::move(*v);
  video_.reset();
  if (adsUnit == done.unit.get()) adsUnit = nullptr;
  if (auto* u = done.unit.get()) u->SetPending(false);  // offered again unless it paid
  Result("");
  if (done.rewarded) return;
  if (failed) {
    if (done.onError) done.onError();
  } else if (done.onClose) {
    done.onClose();
  }
}

void AdsController::Result(const std::string& _result) {
  if (!_result.empty()) Info("AdsController: a result text pays nothing; rewards come from the ad network");
  if (loading) loading->SetActive(false);
}

// ---- banner ----

void AdsController::ShowBanner() {
  // A refusal leaves showingBanner false, so a later state or ads change that wants the banner
  // tries again.
  if (TutorialStep() < showTutorial || !ShowAds()) {
    Info("Tuturial block ads");
    return;
  }
  if (showingBanner) return;
  showingBanner = true;
  bannerBackoff_ = bannerRetryFirst;
  bannerFailures_ = 0;
  RequestBanner();
}

void AdsController::RequestBanner() {
  if (!network) return;
  bannerRetryIn_ = 0;
  const std::uint64_t id = nextId_++;
  bannerRequest_ = id;
  auto alive = lifeToken();
  auto* self = this;
  RequestCallbacks done;
  auto* net = network;  // an ad is shown or released by the network that loaded it
  done.onSuccess = [self, alive, id, net](std::string adId) {
    if (!*alive) return;
    if (self->bannerRequest_ != id || !self->showingBanner || !ShowAds() || self->network != net) {
      // Hidden (or ads turned off) while it loaded: it never reaches the screen.
      net->DestroyBannerAd(adId);
      return;
    }
    self->bannerRequest_ = 0;
    self->bannerFailures_ = 0;
    self->adsBanner = adId;
    Info("onBannerAd requestSuccess");
    ShowCallbacks cb;
    cb.onImpression = [] { Info("onBannerAd impression"); };
    cb.onClicked = [] { Info("onBannerAd click"); };
    cb.onFailed = [](std::string message) { Info("onBannerAd showFailed: " + message); };
    net->ShowBannerAd(adId, std::move(cb));
    Analytics::Instance().NewAdEvent(IAnalytics::AdAction::Show, IAnalytics::AdType::Banner, net->Name(),
                                     self->bannerPlacement);
  };
  done.onFailure = [self, alive, id] {
    if (!*alive || self->bannerRequest_ != id) return;
    self->bannerRequest_ = 0;
    Info("onBannerAd requestFailed");
    if (!self->showingBanner) return;
    // Asked for again later, each wait twice the last, up to the longest.
    self->bannerRetryIn_ = self->bannerBackoff_;
    // With the defaults 5 and 300 the waits run 5, 10, 20, 40, 80, 160 and 300, then stay at 300.
    // Only ShowBanner sets the wait back to the first one.
    self->bannerBackoff_ = std::min(self->bannerBackoff_ * 2, self->bannerRetryMax);
    ++self->bannerFailures_;
  };
  network->RequestBannerAd(bannerPlacement, std::move(done));
}

void AdsController::HideBanner() {
  Info("Hide Banner");
  Info(adsBanner);
  if (!adsBanner.empty() && network) network->DestroyBannerAd(adsBanner);
  adsBanner.clear();
  showingBanner = false;
  // Ids start at 1, so an answer still on its way fails the id check and its ad is destroyed on
  // arrival.
  bannerRequest_ = 0;
  bannerRetryIn_ = 0;
}

void AdsController::Update() {
  if (bannerRetryIn_ <= 0) return;
  // Unscaled time, so a paused or slowed game does not stretch the wait.
  bannerRetryIn_ -= scene().time.unscaledDeltaTime;
  if (bannerRetryIn_ > 0) return;
  bannerRetryIn_ = 0;
  if (showingBanner && adsBanner.empty() && ShowAds()) RequestBanner();
}

void AdsController::OnState(GameManagerState s) {
  // Remembered even when ShowBanner refuses, so CheckAds can bring the banner up once ads come
  // back on.
  bannerWanted_ = std::find(bannerStates.begin(), bannerStates.end(), s) != bannerStates.end();
  if (bannerWanted_)
    ShowBanner();
  else if (showingBanner)
    HideBanner();
}

void AdsController::OnFreeChanged(BigDouble) { CheckAds(); }

// Runs on changes of the currency behind `free` but acts only when ShowAds flips. With an amount
// of 100, going from 40 to 90 does nothing, and from 90 to 120 hides the banner. The banner is
// settled before onAdsChanged, so listeners see the new state.
void AdsController::CheckAds() {
  const bool on = ShowAds();
  if (on == adsOn_) return;
  adsOn_ = on;
  if (!on) {
    if (showingBanner) HideBanner();
  } else if (bannerWanted_) {
    ShowBanner();
  }
  onAdsChanged.Invoke(on);
}

nlohmann::json AdsController::Snapshot() const {
  nlohmann::json j;
  j["adsOn"] = ShowAds();
  j["network"] = network ? network->Name() : std::string();
  j["banner"] = {{"wanted", bannerWanted_},
                 {"showing", showingBanner},
                 {"adId", adsBanner},
                 {"failures", bannerFailures_},
                 {"retryIn", bannerRetryIn_}};
  j["videoPending"] = video_.has_value();
  if (video_) {
    auto* u = video_->unit.get();
    j["video"] = {{"zone", video_->zone}, {"offer", u ? u->unitName() : std::string()}, {"shown", video_->shown}};
  }
  return j;
}

namespace Korvel::system::Ads {
void Ads_Video::ShowVideo(const std::string& zone, std::function<void()> _onReward, std::function<void()> _onClose,
                          std::function<void()> _onError) {
  if (auto* c = AdsController::Instance()) {
    c->ShowVideo(zone, std::move(_onReward), std::move(_onClose), std::move(_onError));
    return;
  }
  if (_onReward) _onReward();
}
}  // namespace Korvel::system::Ads
