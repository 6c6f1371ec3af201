#pragma once
// The ad network as the game uses it. Every ad is first requested for a zone and then shown by the
// ad id the request returned. The game calls these on the main thread and every callback arrives
// on the main thread, later than the call (never from inside it). A network behind this is the
// desktop house network (HouseAdNetwork.h) or, on a phone, an adapter over the ad SDK: README.md
// in this folder says what an adapter must promise.
#include <functional>
#include <string>
#include <string_view>

namespace engine {
class GameObject;
}

namespace Korvel::system::Ads {

// How a rewarded ad closed; logged only, the reward depends on onRewarded alone.
enum class CompletionState { Completed = 0, Skipped = 1, Unknown = 2 };
const char* ToString(CompletionState s);

// A zone id: 24 hexadecimal digits, or a UUID in the 8-4-4-4-12 hexadecimal form.
bool IsZoneId(std::string_view zone);

struct RequestCallbacks {
  std::function<void(std::string adId)> onSuccess;  // exactly one of the two is called
  std::function<void()> onFailure;
};

struct RewardedCallbacks {
  std::function<void()> onImpression;
  std::function<void()> onClicked;
  std::function<void(CompletionState)> onClosed;
  std::function<void(std::string message)> onFailed;
  std::function<void()> onRewarded;  // once, when the player has earned the reward
};

struct ShowCallbacks {
  std::function<void()> onImpression;
  std::function<void()> onClicked;
  std::function<void(std::string message)> onFailed;
};

// The seven scene objects a native ad is drawn into: texts carry a ui::Text, images a ui::Image,
// the call to action a ui::Button.
struct NativeAdView {
  engine::GameObject* advertiser = nullptr;   // text
  engine::GameObject* banner = nullptr;       // image
  engine::GameObject* description = nullptr;  // text
  engine::GameObject* icon = nullptr;         // image
  engine::GameObject* title = nullptr;        // text
  engine::GameObject* adChoices = nullptr;    // image
  engine::GameObject* cta = nullptr;          // button
};

class IAdNetwork {
public:
  virtual ~IAdNetwork() = default;
  // The name analytics events carry as the ad network.
  virtual std::string Name() const = 0;

  virtual void RequestRewardedAd(const std::string& zone, RequestCallbacks done) = 0;
  virtual void ShowRewardedAd(const std::string& adId, RewardedCallbacks callbacks) = 0;

  // A 320 x 50 banner at the bottom of the screen, on screen until destroyed.
  virtual void RequestBannerAd(const std::string& zone, RequestCallbacks done) = 0;
  virtual void ShowBannerAd(const std::string& adId, ShowCallbacks callbacks) = 0;
  virtual void DestroyBannerAd(const std::string& adId) = 0;

  // Full screen; closes by itself or by the player. No callbacks.
  virtual void RequestInterstitialAd(const std::string& zone, RequestCallbacks done) = 0;
  virtual void ShowInterstitialAd(const std::string& adId) = 0;

  // The network fills the view's seven objects and handles touches on them until destroyed.
  virtual void RequestNativeAd(const std::string& zone, RequestCallbacks done) = 0;
  virtual void ShowNativeAd(const std::string& adId, const NativeAdView& view, ShowCallbacks callbacks) = 0;
  virtual void DestroyNativeAd(const std::string& adId) = 0;
};

}  // namespace Korvel::system::Ads
