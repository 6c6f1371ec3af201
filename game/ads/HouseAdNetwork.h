#pragma once
// The desktop's own ad network: it serves ads made of the game's art and texts (content/ads.json),
// so everything works offline. A rewarded "video" is a full-screen animated clip with a countdown
// that can be closed only when it has played; the reward callback comes only then. The banner is
// a strip near the bottom, the interstitial a full-screen card that closes by itself or after a
// short wait by the player, and a native ad fills the seven objects it is given.
//
// Like a phone SDK it answers later, never inside a call: requests load for a moment of real time.
// `answer` (setting "ads.answer") lets checks from outside decide a video's outcome: the player
// closes it ("player", the default), it plays and closes itself ("watched"), it is cut short with
// no reward ("skipped"), or no video can be had ("failed"). Main thread only.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/ads/AdNetwork.h"
#include "game/ads/AdsContent.h"

class HouseAdNetwork : public engine::Component, public Korvel::system::Ads::IAdNetwork {
public:
  enum class Answer { Player, Watched, Skipped, Failed };
  // "player", "watched", "skipped", "failed"; false for anything else.
  static bool ParseAnswer(const std::string& text, Answer& out);
  static const char* ToString(Answer a);

  Answer answer = Answer::Player;
  int failBannerRequests = 0;  // the first n banner requests fail (setting "ads.failBanners")
  AdsContent content;

  // ---- the views, made by BuildHouseAdNetwork ----
  struct VideoView {
    engine::GameObject* root = nullptr;
    engine::ui::Image* background = nullptr;
    std::vector<engine::ui::Image*> actors;
    engine::ui::Image* finale = nullptr;
    engine::ui::Image* flash = nullptr;
    std::vector<engine::ui::Image*> coins;
    engine::ui::Text* title_txt = nullptr;
    engine::ui::Text* text_txt = nullptr;
    engine::ui::Text* countdown_txt = nullptr;
    engine::ui::Image* countdown_img = nullptr;  // radial fill: what is left
    engine::ui::Image* progress_img = nullptr;   // horizontal fill: what has played
    engine::ui::Button* close_btn = nullptr;
  } videoView;
  struct CardView {
    engine::GameObject* root = nullptr;
    engine::ui::Image* picture = nullptr;
    engine::ui::Image* icon = nullptr;
    engine::ui::Text* title_txt = nullptr;
    engine::ui::Text* text_txt = nullptr;
    engine::ui::Button* close_btn = nullptr;
    engine::ui::Image* countdown_img = nullptr;
    engine::ui::Button* click_btn = nullptr;
  } bannerView, interstitialView;

  std::string Name() const override { return "House"; }
  void RequestRewardedAd(const std::string& zone, Korvel::system::Ads::RequestCallbacks done) override;
  void ShowRewardedAd(const std::string& adId, Korvel::system::Ads::RewardedCallbacks callbacks) override;
  void RequestBannerAd(const std::string& zone, Korvel::system::Ads::RequestCallbacks done) override;
  void ShowBannerAd(const std::string& adId, Korvel::system::Ads::ShowCallbacks callbacks) override;
  void DestroyBannerAd(const std::string& adId) override;
  void RequestInterstitialAd(const std::string& zone, Korvel::system::Ads::RequestCallbacks done) override;
  void ShowInterstitialAd(const std::string& adId) override;
  void RequestNativeAd(const std::string& zone, Korvel::system::Ads::RequestCallbacks done) override;
  void ShowNativeAd(const std::string& adId, const Korvel::system::Ads::NativeAdView& view,
                    Korvel::system::Ads::ShowCallbacks callbacks) override;
  void DestroyNativeAd(const std::string& adId) override;

  // The video's close button (also the player's tap).
  void CloseVideo();
  void CloseInterstitial();
  bool videoShowing() const { return !videoAd_.empty(); }
  double videoLeft() const { return videoLeft_; }
  bool videoClosable() const { return videoEnded_ && answer == Answer::Player; }

  nlohmann::json Snapshot() const;

protected:
  void Update() override;

private:
  enum class Kind { Rewarded, Banner, Interstitial, Native };
  void Later(double seconds, std::function<void()> fn);
  std::string Load(Kind kind, Korvel::system::Ads::RequestCallbacks done, bool fail);
  bool Take(const std::string& adId, Kind kind);
  void AnimateVideo();
  void EndVideo(Korvel::system::Ads::CompletionState state);
  std::string Text(const std::string& key) const;
  void FillCard(CardView& v, const AdsContent::Card& card);

  struct Pending {
    double at;
    std::function<void()> fn;
  };
  std::vector<Pending> later_;
  double clock_ = 0;
  int nextAd_ = 1;
  std::map<std::string, Kind> loaded_;  // ad ids handed out, not yet shown or destroyed
  int pick_[4] = {0, 0, 0, 0};          // the next creative of each kind, in turn

  std::string videoAd_;
  Korvel::system::Ads::RewardedCallbacks videoCb_;
  const AdsContent::Clip* clip_ = nullptr;
  double videoLeft_ = 0, videoPlayed_ = 0;
  bool videoEnded_ = false;

  std::string bannerAd_;
  std::string interstitialAd_;
  double interstitialLeft_ = 0, interstitialShown_ = 0;
  std::map<std::string, Korvel::system::Ads::NativeAdView> natives_;
};

// Builds the network's views into their own canvases (the video and the interstitial above
// everything, the banner strip between the screens and the popups) and adds it to the scene.
HouseAdNetwork* BuildHouseAdNetwork(engine::Scene& scene, AdsContent content);
