#pragma once
// The cross-promotion ad: a full-screen picture of another app of the maker, a button that opens
// its download link and a close button that works only after `delayClose` seconds of real time.
// The app list and the pictures come from the game-center service and are kept on the device
// (<data dir>/promo): a picture is saved under the hash of its bytes after a size limit and a
// decode check, and the list is read back when the service cannot be reached. Apps installed on
// the device are skipped; an empty list shows nothing; only a listed app's link is opened, through
// the device's checked link opener.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "game/base/StateBase.h"

class AdController : public engine::Component {
public:
  enum class TypeDevice { LandScape = 0, Portrait = 1 };
  struct Ad {
    std::string Name, Package, LinkDownload, LinkPhoto, LinkPhotoPortrait, Category;
    int View = 0, Click = 0;
    std::string picture;  // the cached file of the picture in use (a hash name), once downloaded
  };
  static constexpr std::size_t kMaxPictureBytes = 2 << 20;
  static constexpr int kMaxPictureSide = 4096;
  static constexpr std::size_t kMaxApps = 32;

  TypeDevice type = TypeDevice::Portrait;
  float delayClose = 2;
  engine::GameObject* panel_pnl = nullptr;
  engine::ui::RawImage* baner_img = nullptr;
  engine::ui::Image* loading_img = nullptr;  // the close countdown's fill
  engine::ui::Button* click_btn = nullptr;
  engine::ui::Button* quit_btn = nullptr;
  bool click = false;
  std::vector<Ad> nowAds;
  int index = -1;
  std::string nameAds;
  std::filesystem::path SavePathPhoto;  // <data dir>/promo
  int afterBattles = 3;                 // shown once a run, at this return from a battle (0: never)
  std::function<bool()> mayShow;        // the game's say (the tutorial holds it back); null: yes

  // Reads a list as the service sends it: unusable entries are left out (logged), at most kMaxApps.
  static std::vector<Ad> ParseApps(const nlohmann::json& list);
  // Asks the service for the list and downloads the pictures it lacks.
  void Refresh();
  // Shows the ad when there is an app to show with its picture on the device.
  void ShowAds();
  bool ADShowing();
  bool CheckAppExistInAndroid(const std::string& package) const;
  void ClickAds();
  void QuitAds();
  bool showing() const { return panel_pnl && panel_pnl->activeSelf(); }
  float closeIn() const;

  nlohmann::json Snapshot() const;

protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

private:
  void LoadCache();
  void SaveCache() const;
  void Download(std::size_t i);
  std::string PictureUrl(const Ad& ad) const;
  void OnState(GameManagerState state);
  double openedAt_ = -1;
  double now_ = 0;
  int returns_ = 0;
  int last_ = 0;
  bool shownThisRun_ = false;
  bool subscribed_ = false;
};
