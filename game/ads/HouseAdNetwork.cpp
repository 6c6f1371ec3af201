/*
 * Serves rewarded videos, banners, interstitials and native ads out of local content, using engine
 * UI objects. A request goes through Load, which queues the answer and registers an id; the
 * matching show method trades that id in through Take, once, and fills the views. Update drives
 * the rest: it advances clock_, plays the video and the interstitial, then runs the queued
 * callbacks that are due. Apart from clicks, callbacks to the game go through Later, so none runs
 * inside the call that caused it. An empty videoAd_, bannerAd_ or interstitialAd_ means that
 * nothing of that kind is on screen.
 */
#include "game/ads/HouseAdNetwork.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/Builder.h"
#include "engine/ui/RectTransform.h"
#include "game/base/SceneUi.h"
#include "game/presentation/LanguageController.h"

using namespace Korvel::system::Ads;
using engine::Color;
using engine::Vec2;
using engine::ui::Place;
using engine::ui::TextAnchor;

namespace {

// Sets the scale as well as the position, so a caller that wants its own scale, such as a mirrored
// one, has to set it after this call. A null graphic is ignored.
void Move(engine::ui::Graphic* g, Vec2 at, float scale = 1) {
  if (!g) return;
  if (auto* rt = g->gameObject().GetComponent<engine::ui::RectTransform>()) rt->anchoredPosition = at;
  g->transform().localScale = engine::Vec3{scale, scale, 1};
}

float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

}  // namespace

// The match is exact and case-sensitive. On false, out keeps its old value, so a caller's default
// survives an unknown text.
bool HouseAdNetwork::ParseAnswer(const std::string& text, Answer& out) {
  if (text == "player") out = Answer::Player;
  else if (text == "watched") out = Answer::Watched;
  else if (text == "skipped") out = Answer::Skipped;
  else if (text == "failed") out = Answer::Failed;
  else return false;
  return true;
}

const char* HouseAdNetwork::ToString(Answer a) {
  switch (a) {
    case Answer::Player: return "player";
    case Answer::Watched: return "watched";
    case Answer::Skipped: return "skipped";
    case Answer::Failed: return "failed";
  }
  // Reached only by a value outside the enum; it falls back to the name of the default answer.
  return "player";
}

// Without a language controller the key itself is returned, so the ads still show something.
std::string HouseAdNetwork::Text(const std::string& key) const {
  using Korvel::system::Language::LanguageController;
  if (auto* lc = LanguageController::Instance()) return lc->GetUiText(key);
  return key;
}

// The due time is measured on clock_, which moves only in Update. Even a delay of 0 therefore
// waits for Update's queue pass and never runs inside this call.
void HouseAdNetwork::Later(double seconds, std::function<void()> fn) { later_.push_back({clock_ + seconds, std::move(fn)}); }

std::string HouseAdNetwork::Load(Kind kind, RequestCallbacks done, bool fail) {
  // Indexed by the value of Kind, so the order here must match the enum's.
  static const char* names[] = {"rewarded", "banner", "interstitial", "native"};
  // The counter is shared by all kinds, which keeps ids unique: a rewarded request followed by a
  // banner request gives "house-rewarded-1" and "house-banner-2". A request that will fail uses up
  // a number too.
  const std::string id = std::string("house-") + names[static_cast<int>(kind)] + "-" + std::to_string(nextAd_++);
  auto alive = lifeToken();
  Later(content.loadSeconds, [this, alive, id, kind, done = std::move(done), fail] {
    // The token is checked before any member is touched, because the network may be gone by the
    // time the answer is due.
    if (!*alive) return;
    if (fail) {
      if (done.onFailure) done.onFailure();
      return;
    }
    // The id becomes valid only now, just before onSuccess hears of it, so the callback can
    // already pass it to a show method.
    loaded_[id] = kind;
    if (done.onSuccess) done.onSuccess(id);
  });
  return id;
}

// Uses up a loaded ad: each id is good for one showing. An id of another kind is refused and stays
// loaded for its own show method.
bool HouseAdNetwork::Take(const std::string& adId, Kind kind) {
  auto it = loaded_.find(adId);
  if (it == loaded_.end() || it->second != kind) return false;
  loaded_.erase(it);
  return true;
}

// ---- rewarded video ----

void HouseAdNetwork::RequestRewardedAd(const std::string& zone, RequestCallbacks done) {
  // The outcome is fixed at the time of the request: changing answer while the ad loads no longer
  // makes this request fail or succeed. The zone has no influence on what is served.
  Load(Kind::Rewarded, std::move(done), answer == Answer::Failed);
}

void HouseAdNetwork::ShowRewardedAd(const std::string& adId, RewardedCallbacks callbacks) {
  // The busy test comes first, so a call during a running video does not reach Take and its ad
  // stays loaded for a later try.
  if (!videoAd_.empty() || !Take(adId, Kind::Rewarded)) {
    auto failed = callbacks.onFailed;
    // busy is captured now, since the running video may have ended by the time the callback is
    // run.
    Later(0, [failed, busy = !videoAd_.empty()] {
      if (failed) failed(busy ? "a video is already playing" : "no such ad");
    });
    return;
  }
  videoAd_ = adId;
  videoCb_ = std::move(callbacks);
  // Takes the clips in turn: with 3 clips the picks run 0, 1, 2, 0. The list must not be empty, as
  // its size is the divisor; the same holds for the banner, interstitial and native lists.
  clip_ = &content.clips[static_cast<size_t>(pick_[0]++) % content.clips.size()];
  videoLeft_ = content.videoSeconds;
  videoPlayed_ = 0;
  videoEnded_ = false;
  auto& v = videoView;
  if (v.background) v.background->sprite = SceneUi::SpriteOr(clip_->background, "ui/white_square");
  for (size_t i = 0; i < v.actors.size(); ++i) {
    // A clip may name fewer actors than there are views, and names beyond the last view are
    // ignored. For actors 0 and 1 AnimateVideo decides the visibility again below.
    const bool used = i < clip_->actors.size();
    v.actors[i]->gameObject().SetActive(used);
    if (used) v.actors[i]->sprite = SceneUi::SpriteOr(clip_->actors[i], "ui/shield");
  }
  if (v.finale) v.finale->sprite = SceneUi::SpriteOr(clip_->finale, "ui/shield");
  if (v.title_txt) v.title_txt->text = Text(clip_->title);
  if (v.text_txt) v.text_txt->text = Text(clip_->text);
  if (v.close_btn) v.close_btn->gameObject().SetActive(false);
  // The countdown disc is the parent of countdown_img. Update hides it when a video ends, so it
  // has to be switched on again for the next one.
  if (v.countdown_img) v.countdown_img->transform().parent()->gameObject().SetActive(true);
  if (v.root) v.root->SetActive(true);
  // Poses the first frame at once, so the end pose of the previous video is not seen until the
  // next Update.
  AnimateVideo();
  if (videoCb_.onImpression) {
    auto f = videoCb_.onImpression;
    Later(0, f);
  }
}

// Poses the whole clip from videoPlayed_ and videoLeft_ alone, with no state kept between frames,
// so it may be called at any point of the video. p is the share played, from 0 to 1; videoSeconds
// must be above zero because it is the divisor.
void HouseAdNetwork::AnimateVideo() {
  auto& v = videoView;
  const float T = static_cast<float>(content.videoSeconds);
  const float p = Clamp01(static_cast<float>(videoPlayed_) / T);
  // Rounded up, so 4.2 seconds left reads 5 and 0 appears only at the very end.
  if (v.countdown_txt) v.countdown_txt->text = std::to_string(static_cast<int>(std::ceil(std::max(0.0, videoLeft_))));
  if (v.countdown_img) v.countdown_img->fillAmount = 1 - p;
  if (v.progress_img) v.progress_img->fillAmount = p;
  // Two soldiers walk in from both sides and merge in the middle into a stronger one; the rest
  // march along the back row; coins burst from the merge.
  const float meet = 0.55f, grown = 0.7f;
  // The walk takes the first 55% of the clip. In a 10 second video the two meet at 5.5 seconds;
  // halfway there, walk is 0.5 and they stand at x -230 and 230, and they end at -40 and 40.
  const float walk = Clamp01(p / meet);
  const float bob = std::sin(static_cast<float>(videoPlayed_) * 12.f) * 12.f;
  if (v.actors.size() >= 2) {
    const bool merged = p >= meet;
    v.actors[0]->gameObject().SetActive(!merged);
    v.actors[1]->gameObject().SetActive(!merged);
    Move(v.actors[0], {-420 + 380 * walk, 120 + bob});
    Move(v.actors[1], {420 - 380 * walk, 120 - bob});
    // Must follow Move, which has just reset the scale to 1 on both axes.
    v.actors[1]->transform().localScale = engine::Vec3{-1, 1, 1};  // faces the other one
  }
  for (size_t i = 2; i < v.actors.size(); ++i) {
    // Each lane position wraps at 1300, so an actor goes from x 650 to -650 in about 8.1 seconds
    // and starts over. The 330 per index keeps the actors apart.
    const float lane = std::fmod(static_cast<float>(videoPlayed_) * 160.f + static_cast<float>(i) * 330.f, 1300.f);
    Move(v.actors[i], {650 - lane, -230 + (i % 2 ? bob : -bob)}, 0.8f);
  }
  const float grow = Clamp01((p - meet) / (grown - meet));
  // Grows to almost 1.15 and then drops to 1 when grow is full, which gives the merged soldier a
  // small pop.
  const float bounce = grow < 1 ? grow * 1.15f : 1.f;
  if (v.finale) {
    v.finale->gameObject().SetActive(p >= meet);
    Move(v.finale, {0, 90}, bounce);
  }
  if (v.flash) {
    // Full at the moment of the merge and gone 20% of the clip later, at p 0.75. The same value
    // shrinks the flash from scale 1.6 to 0.6.
    const float f = p < meet ? 0 : std::max(0.f, 1 - (p - meet) / 0.2f);
    v.flash->color.a = f;
    Move(v.flash, {0, 90}, 0.6f + f);
  }
  for (size_t i = 0; i < v.coins.size(); ++i) {
    // Runs from 0 to 1 over the last 30% of the clip, after the finale has reached full size.
    const float c = Clamp01((p - grown) / (1 - grown));
    v.coins[i]->gameObject().SetActive(p >= grown);
    // Spreads the coins by index, with odd ones turned by a further 0.5 and, through the sign of x
    // below, sent to the other side.
    const float angle = -1.2f - static_cast<float>(i) * 0.16f + static_cast<float>(i % 2) * 0.5f;
    const float r = 80 + 360 * c;
    // The radius grows evenly while 500 * c * c grows ever faster, so a coin flies out and then
    // turns back in y. Coin 0 goes from y 15 through about -27 at c 0.5 to about 180 at c 1.
    Move(v.coins[i], {std::cos(angle) * r * (i % 2 ? 1.f : -1.f), 90 + std::sin(angle) * r + 500 * c * c});
  }
}

// The one way a video ends. Clearing videoAd_ first makes a second call do nothing, and lets the
// deferred onClosed handler show another video straight away.
void HouseAdNetwork::EndVideo(CompletionState state) {
  if (videoAd_.empty()) return;
  videoAd_.clear();
  if (videoView.root) videoView.root->SetActive(false);
  // Copied out before videoCb_ is emptied, so the queued call does not depend on a member that the
  // next video overwrites.
  auto closed = videoCb_.onClosed;
  videoCb_ = {};
  if (closed) Later(0, [closed, state] { closed(state); });
}

void HouseAdNetwork::CloseVideo() {
  // Closable only once it has played: the button is not there before.
  if (videoAd_.empty() || !videoEnded_) return;
  // Reports only the closing. The reward was queued by Update when the clip ran out, so it does
  // not hang on this call.
  EndVideo(CompletionState::Completed);
}

// ---- banner ----

void HouseAdNetwork::RequestBannerAd(const std::string& zone, RequestCallbacks done) {
  bool fail = false;
  if (failBannerRequests > 0) {
    // Counts requests, not answers: with 2 set, the first two requests fail and the third loads.
    // The failure still arrives after the usual loading time.
    --failBannerRequests;
    fail = true;
  }
  Load(Kind::Banner, std::move(done), fail);
}

void HouseAdNetwork::ShowBannerAd(const std::string& adId, ShowCallbacks callbacks) {
  if (!Take(adId, Kind::Banner)) {
    if (callbacks.onFailed) Later(0, [f = callbacks.onFailed] { f("no such ad"); });
    return;
  }
  // A banner already on screen is simply replaced. Destroying the old id afterwards leaves the new
  // banner alone, because DestroyBannerAd compares ids.
  bannerAd_ = adId;
  FillCard(bannerView, content.banners[static_cast<size_t>(pick_[1]++) % content.banners.size()]);
  if (bannerView.click_btn) {
    // The button is shared by successive banners, so the previous ad's listener must go or a tap
    // would report to both.
    bannerView.click_btn->onClick.RemoveAllListeners();
    if (callbacks.onClicked) bannerView.click_btn->onClick.AddListener(callbacks.onClicked);
  }
  if (bannerView.root) bannerView.root->SetActive(true);
  if (callbacks.onImpression) Later(0, callbacks.onImpression);
}

void HouseAdNetwork::DestroyBannerAd(const std::string& adId) {
  // Also drops an ad that was loaded but not shown; only the id on screen goes on to hide the
  // strip.
  loaded_.erase(adId);
  if (adId != bannerAd_) return;
  bannerAd_.clear();
  if (bannerView.root) bannerView.root->SetActive(false);
}

// ---- interstitial ----

void HouseAdNetwork::RequestInterstitialAd(const std::string& zone, RequestCallbacks done) {
  Load(Kind::Interstitial, std::move(done), false);
}

void HouseAdNetwork::ShowInterstitialAd(const std::string& adId) {
  // There is no callback to report through, so a refused call just returns. If another
  // interstitial is open, Take is not reached and the ad stays loaded.
  if (!interstitialAd_.empty() || !Take(adId, Kind::Interstitial)) return;
  interstitialAd_ = adId;
  interstitialLeft_ = content.interstitialSeconds;
  interstitialShown_ = 0;
  FillCard(interstitialView,
           content.interstitials[static_cast<size_t>(pick_[2]++) % content.interstitials.size()]);
  if (interstitialView.close_btn) interstitialView.close_btn->interactable = false;
  if (interstitialView.root) interstitialView.root->SetActive(true);
}

void HouseAdNetwork::CloseInterstitial() {
  // Checks the time itself and not only the button's state, so a call from code cannot close the
  // card early either.
  if (interstitialAd_.empty() || interstitialShown_ < content.interstitialCloseAfter) return;
  interstitialAd_.clear();
  if (interstitialView.root) interstitialView.root->SetActive(false);
}

// ---- native ----

void HouseAdNetwork::RequestNativeAd(const std::string& zone, RequestCallbacks done) {
  Load(Kind::Native, std::move(done), false);
}

void HouseAdNetwork::ShowNativeAd(const std::string& adId, const NativeAdView& view, ShowCallbacks callbacks) {
  auto text = [](engine::GameObject* o) { return o ? o->GetComponent<engine::ui::Text>() : nullptr; };
  auto image = [](engine::GameObject* o) { return o ? o->GetComponent<engine::ui::Image>() : nullptr; };
  auto* title = text(view.title);
  auto* cta = view.cta ? view.cta->GetComponent<engine::ui::Button>() : nullptr;
  // Title and cta are required, the other objects optional. Take runs first, so a view lacking one
  // of the two still uses up the ad.
  if (!Take(adId, Kind::Native) || !title || !cta) {
    if (callbacks.onFailed) Later(0, [f = callbacks.onFailed] { f("the view lacks its objects"); });
    return;
  }
  const auto& card = content.natives[static_cast<size_t>(pick_[3]++) % content.natives.size()];
  if (auto* t = text(view.advertiser)) t->text = Text("ads_advertiser");
  if (auto* t = text(view.description)) t->text = Text(card.text);
  title->text = Text(card.title);
  if (auto* i = image(view.banner)) {
    i->sprite = SceneUi::SpriteOr(card.picture, "ui/shield");
    i->SetEnabled(true);
  }
  if (auto* i = image(view.icon)) i->sprite = SceneUi::SpriteOr(card.icon, "ui/shield");
  if (auto* i = image(view.adChoices)) i->sprite = SceneUi::SpriteOr("ui/circle", "ui/white_square");
  if (auto* label = cta->transform().Find("Text"))
    if (auto* t = label->gameObject().GetComponent<engine::ui::Text>()) t->text = Text(card.cta);
  cta->onClick.RemoveAllListeners();
  if (callbacks.onClicked) cta->onClick.AddListener(callbacks.onClicked);
  // Keeps the view's object pointers for DestroyNativeAd, so the objects must stay alive until the
  // ad is destroyed.
  natives_[adId] = view;
  if (callbacks.onImpression) Later(0, callbacks.onImpression);
}

void HouseAdNetwork::DestroyNativeAd(const std::string& adId) {
  loaded_.erase(adId);
  auto it = natives_.find(adId);
  if (it == natives_.end()) return;
  // The objects stay the game's; what the ad put in them goes.
  const auto& view = it->second;
  for (auto* o : {view.advertiser, view.description, view.title})
    if (o)
      if (auto* t = o->GetComponent<engine::ui::Text>()) t->text.clear();
  if (view.cta)
    if (auto* b = view.cta->GetComponent<engine::ui::Button>()) b->onClick.RemoveAllListeners();
  // Comes last, because view is a reference into this map entry.
  natives_.erase(it);
}

// ---- shared ----

void HouseAdNetwork::FillCard(CardView& v, const AdsContent::Card& card) {
  if (v.picture) v.picture->sprite = SceneUi::SpriteOr(card.picture, "ui/shield");
  if (v.icon) v.icon->sprite = SceneUi::SpriteOr(card.icon, "ui/shield");
  if (v.title_txt) v.title_txt->text = Text(card.title);
  if (v.text_txt) v.text_txt->text = Text(card.text);
  if (v.click_btn && !card.cta.empty())
    if (auto* label = v.click_btn->transform().Find("Text"))
      if (auto* t = label->gameObject().GetComponent<engine::ui::Text>()) t->text = Text(card.cta);
}

void HouseAdNetwork::Update() {
  const double dt = scene().time.unscaledDeltaTime;  // ads run on real time, whatever the game's speed
  clock_ += dt;
  if (!videoAd_.empty()) {
    videoPlayed_ += dt;
    videoLeft_ = std::max(0.0, content.videoSeconds - videoPlayed_);
    AnimateVideo();
    // Cuts in after 1.5 seconds, or at half time for clips under 3 seconds: a 2 second clip stops
    // at 1. That is before the end, and this test comes first, so a skipped video earns no reward.
    if (answer == Answer::Skipped && videoPlayed_ >= std::min(1.5, content.videoSeconds / 2)) {
      EndVideo(CompletionState::Skipped);
    } else if (!videoEnded_ && videoLeft_ <= 0) {
      // Set before the reward is queued, so the reward is given once although the video stays open
      // for further updates.
      videoEnded_ = true;
      // Played to the end: the reward is earned now, whether or not the player closes it.
      if (videoCb_.onRewarded) Later(0, videoCb_.onRewarded);
      if (videoView.countdown_img) videoView.countdown_img->transform().parent()->gameObject().SetActive(false);
      if (answer == Answer::Watched) {
        const std::string id = videoAd_;
        auto alive = lifeToken();
        // The reward, queued with no delay, runs in this same Update, so it comes before the
        // closing. The id check keeps a late timer from closing a different video.
        Later(0.3, [this, alive, id] {
          if (*alive && videoAd_ == id) EndVideo(CompletionState::Completed);
        });
      } else if (videoView.close_btn) {
        videoView.close_btn->gameObject().SetActive(true);
      }
    }
  }
  if (!interstitialAd_.empty()) {
    interstitialShown_ += dt;
    interstitialLeft_ -= dt;
    const double wait = content.interstitialCloseAfter;
    // Fills up while the player waits: 1.5 of 3 seconds gives 0.5. A wait of zero counts as full
    // at once and avoids the division.
    if (interstitialView.countdown_img) interstitialView.countdown_img->fillAmount =
        static_cast<float>(wait > 0 ? std::min(1.0, interstitialShown_ / wait) : 1.0);
    if (interstitialView.close_btn) interstitialView.close_btn->interactable = interstitialShown_ >= wait;
    // Closes by itself whether or not the close button has woken yet.
    if (interstitialLeft_ <= 0) {
      interstitialAd_.clear();
      if (interstitialView.root) interstitialView.root->SetActive(false);
    }
  }
  if (later_.empty()) return;
  // Callbacks may ask for more: take the due ones out first.
  std::vector<Pending> due;
  for (auto it = later_.begin(); it != later_.end();)
    if (it->at <= clock_) {
      // Due callbacks keep the order they were queued in. Whatever they queue themselves lands in
      // later_ and waits for the next Update, even with no delay.
      due.push_back(std::move(*it));
      it = later_.erase(it);
    } else {
      ++it;
    }
  for (auto& p : due)
    if (p.fn) p.fn();
}

nlohmann::json HouseAdNetwork::Snapshot() const {
  nlohmann::json j;
  j["answer"] = ToString(answer);
  // videoEnded_ and videoLeft_ keep their last values after a video closes, which is why ended and
  // closable also ask whether one is showing.
  j["video"] = {{"showing", !videoAd_.empty()},
                {"left", videoLeft_},
                {"ended", videoEnded_ && !videoAd_.empty()},
                {"closable", !videoAd_.empty() && videoEnded_ && answer == Answer::Player},
                {"countdownText", videoView.countdown_txt ? videoView.countdown_txt->text : std::string()}};
  j["banner"] = {{"onScreen", !bannerAd_.empty()},
                 {"title", bannerAd_.empty() || !bannerView.title_txt ? std::string() : bannerView.title_txt->text}};
  j["interstitial"] = {{"onScreen", !interstitialAd_.empty()}};
  j["natives"] = natives_.size();
  return j;
}

// ---- views ----

HouseAdNetwork* BuildHouseAdNetwork(engine::Scene& scene, AdsContent content) {
  engine::ui::Builder b = SceneUi::Get().builder(scene);
  auto* top = b.Canvas("HouseAds", 40);
  // Both canvases survive a scene change, so the network and its views stay together.
  scene.DontDestroyOnLoad(top);
  auto* net = top->AddComponent<HouseAdNetwork>();
  net->content = std::move(content);
  const Color ink = Color::FromHex("#2b2233");

  // The video: the whole screen, nothing under it takes a touch.
  auto& v = net->videoView;
  v.root = b.Object(top, "HouseVideo", Place::Fill());
  b.Image(v.root, Place::Fill(), {}, Color::FromHex("#0b1118"), "Backdrop");
  auto* stage = b.Image(v.root, Place::Center({1020, 1100}, {0, -40}), SceneUi::SpriteOr("merge/ground", "ui/white_square"),
                        Color::White(), "Stage");
  v.background = stage;
  // The first two are the pair that merges, the other three the back row.
  for (int i = 0; i < 5; ++i) {
    auto* a = b.Image(stage, Place::Center({230, 230}), {}, Color::White(), "Actor" + std::to_string(i));
    a->preserveAspect = true;
    a->raycastTarget = false;
    v.actors.push_back(a);
  }
  v.flash = b.Image(stage, Place::Center({420, 420}), SceneUi::SpriteOr("fx/merge_flash", "ui/circle"), Color::White(),
                    "Flash");
  v.flash->raycastTarget = false;
  v.finale = b.Image(stage, Place::Center({360, 360}), {}, Color::White(), "Finale");
  v.finale->preserveAspect = true;
  v.finale->raycastTarget = false;
  for (int i = 0; i < 8; ++i) {
    auto* c = b.Image(stage, Place::Center({86, 86}), SceneUi::SpriteOr("fx/coin", "ui/coin"), Color::White(),
                      "Coin" + std::to_string(i));
    c->raycastTarget = false;
    v.coins.push_back(c);
  }
  v.title_txt = b.Label(v.root, Place::At({0.5f, 0}, {960, 120}, {0, 215}), "", 66, TextAnchor::MiddleCenter, "title_txt");
  v.title_txt->bold = true;
  v.text_txt = b.Label(v.root, Place::At({0.5f, 1}, {960, 200}, {0, -90}), "", 46, TextAnchor::MiddleCenter, "text_txt");
  auto* bar = b.Image(v.root, Place::At({0.5f, 1}, {1020, 18}, {0, -300}), SceneUi::SpriteOr("ui/white_square", ""),
                      Color{1, 1, 1, 0.25f}, "Bar");
  v.progress_img = b.FilledImage(bar, Place::Fill(), SceneUi::SpriteOr("ui/white_square", ""),
                                 engine::ui::Image::FillMethod::Horizontal, 0, "progress_img");
  v.progress_img->color = Color::FromHex("#f6b93b");
  auto* clock = b.Image(v.root, Place::At({0, 0}, {150, 150}, {36, 60}), SceneUi::SpriteOr("ui/circle", ""),
                        Color{0, 0, 0, 0.55f}, "Countdown");
  // Must stay a direct child of the disc, since the code hides and shows the disc through this
  // image's parent.
  v.countdown_img = b.FilledImage(clock, Place::Fill(8), SceneUi::SpriteOr("ui/circle", ""),
                                  engine::ui::Image::FillMethod::Radial360, 1, "countdown_img");
  v.countdown_img->color = Color{1, 1, 1, 0.35f};
  v.countdown_txt = b.Label(clock, Place::Fill(), "", 64, TextAnchor::MiddleCenter, "countdown_txt");
  v.countdown_txt->bold = true;
  // Digits keep their left-to-right order in right-to-left languages too.
  v.countdown_txt->rtl = false;
  auto* tag = b.Label(v.root, Place::At({1, 0}, {220, 60}, {-30, 14}), "", 34,
                      TextAnchor::MiddleRight, "ad_txt");
  tag->color = Color{1, 1, 1, 0.7f};
  // Read once while building: without a language controller at this point the tag stays empty.
  if (auto* lc = Korvel::system::Language::LanguageController::Instance()) tag->text = lc->GetUiText("ads_tag");
  auto* lc = Korvel::system::Language::LanguageController::Instance();
  v.close_btn = b.Button(v.root, lc ? lc->GetUiText("ads_close") : "X", Place::At({1, 0}, {260, 120}, {-36, 75}), {},
                         "close_btn");
  // The raw pointer holds because the button lives under the same canvas object that carries the
  // network.
  v.close_btn->onClick.AddListener([net] { net->CloseVideo(); });
  v.close_btn->gameObject().SetActive(false);
  v.root->SetActive(false);

  // The interstitial: a full-screen card with a close button that wakes after a short wait.
  auto& it = net->interstitialView;
  it.root = b.Object(top, "HouseInterstitial", Place::Fill());
  b.Image(it.root, Place::Fill(), {}, Color{0, 0, 0, 0.82f}, "Backdrop");
  auto* card = b.Image(it.root, Place::Center({940, 1400}), SceneUi::SpriteOr("ui/panel_rounded", "ui/white_square"),
                       Color::FromHex("#fff6e0"), "Card");
  it.picture = b.Image(card, Place::At({0.5f, 0}, {760, 700}, {0, 120}), {}, Color::White(), "picture_img");
  it.picture->preserveAspect = true;
  it.title_txt = b.Label(card, Place::At({0.5f, 0}, {820, 120}, {0, 860}), "", 64, TextAnchor::MiddleCenter, "title_txt");
  it.title_txt->bold = true;
  it.title_txt->color = ink;
  it.title_txt->outline = false;
  it.text_txt = b.Label(card, Place::At({0.5f, 0}, {820, 200}, {0, 990}), "", 44, TextAnchor::MiddleCenter, "text_txt");
  it.text_txt->color = ink;
  it.text_txt->outline = false;
  // The blank label is replaced by FillCard when the card has a cta.
  it.click_btn = b.Button(card, " ", Place::At({0.5f, 1}, {520, 130}, {0, -60}), {}, "click_btn");
  it.close_btn = b.Button(it.root, "X", Place::At({1, 0}, {130, 130}, {-40, 120}), {}, "close_btn");
  it.countdown_img = b.FilledImage(it.close_btn, Place::Fill(6), SceneUi::SpriteOr("ui/circle", ""),
                                   engine::ui::Image::FillMethod::Radial360, 0, "countdown_img");
  it.countdown_img->color = Color{1, 1, 1, 0.35f};
  it.countdown_img->raycastTarget = false;
  it.close_btn->onClick.AddListener([net] { net->CloseInterstitial(); });
  it.root->SetActive(false);

  // The banner strip: between the screens and the popups, so a result screen covers it.
  auto* strip = b.Canvas("HouseBanner", 15);
  scene.DontDestroyOnLoad(strip);
  auto& bn = net->bannerView;
  bn.root = b.Object(strip, "HouseBannerStrip", Place::At({0.5f, 1}, {960, 150}, {0, -SceneUi::kFooterHeight - 250}));
  bn.click_btn = b.Button(bn.root, "", Place::Fill(), {}, "banner_btn");
  if (auto* img = bn.click_btn->GetComponent<engine::ui::Image>()) {
    img->sprite = SceneUi::SpriteOr("ui/panel_rounded", "ui/white_square");
    img->color = Color::FromHex("#fff6e0");
  }
  bn.icon = b.Image(bn.click_btn, Place::At({1, 0.5f}, {120, 120}, {-16, 0}), {}, Color::White(), "icon_img");
  bn.icon->preserveAspect = true;
  // The icon and the labels take no touches, leaving banner_btn as the strip's one target.
  bn.icon->raycastTarget = false;
  bn.title_txt = b.Label(bn.click_btn, Place::Fill(engine::ui::Padding{150, 150, 10, 70}), "", 42, TextAnchor::MiddleRight,
                         "title_txt");
  bn.title_txt->bold = true;
  bn.title_txt->outline = false;
  bn.title_txt->color = ink;
  bn.title_txt->raycastTarget = false;
  bn.text_txt = b.Label(bn.click_btn, Place::Fill(engine::ui::Padding{150, 150, 78, 8}), "", 30, TextAnchor::MiddleRight,
                        "text_txt");
  bn.text_txt->color = ink;
  bn.text_txt->outline = false;
  bn.text_txt->raycastTarget = false;
  auto* adTag = b.Label(bn.click_btn, Place::At({0, 0.5f}, {120, 50}, {16, 0}), "", 28, TextAnchor::MiddleCenter, "ad_txt");
  adTag->color = Color::FromHex("#8a7f6a");
  adTag->outline = false;
  adTag->raycastTarget = false;
  if (auto* lc = Korvel::system::Language::LanguageController::Instance()) adTag->text = lc->GetUiText("ads_tag");
  bn.root->SetActive(false);
  return net;
}
