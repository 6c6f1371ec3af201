/*
 * Shows one cross-promotion picture for another app after enough battles, with a close button that
 * unlocks after a countdown. Start loads the list cached on the device and then asks the server
 * for a new one; both go through ParseApps, and missing pictures are downloaded and checked before
 * an app can be picked. State changes count the returns from battle and trigger the panel, and
 * Update runs its countdown. The list nowAds is shared by all of this and is replaced or shortened
 * along the way, so a position in it does not stay valid across asynchronous work.
 */
#include "game/online/AdController.h"

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Sha256.h"
#include "engine/platform/Device.h"
#include "engine/render/Texture.h"
#include "game/base/GameState.h"
#include "game/base/Services.h"
#include "game/online/PlayerData.h"
#include "game/online/GameCenter.h"

using engine::log::Info;
using nlohmann::json;

namespace {

// Fails on a missing, non-string, empty or overlong value; max counts bytes, not characters.
bool Text(const json& e, const char* key, std::size_t max, std::string& out) {
  if (!e.contains(key) || !e[key].is_string()) return false;
  out = e[key].get<std::string>();
  return !out.empty() && out.size() <= max;
}

// An empty name would pass here; the Text call before it has already refused that. The cast
// matters because isalnum is undefined for negative char values.
bool PackageName(const std::string& p) {
  for (char c : p)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_')) return false;
  return true;
}

// A picture's address: a path below the service's base, or an https address.
bool PicturePath(const std::string& p) {
  if (p.rfind("https://", 0) == 0) return engine::platform::IsOpenableUrl(p);
  // A relative path may not start with a slash or contain "..", so it stays below the base it is
  // appended to.
  if (p.empty() || p.front() == '/' || p.find("..") != std::string::npos) return false;
  for (char c : p)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' || c == '/')) return false;
  return true;
}

}  // namespace

// Bad entries are skipped one by one, so a single faulty app does not cost the whole list. The
// limit counts accepted apps, not entries read.
std::vector<AdController::Ad> AdController::ParseApps(const json& list) {
  std::vector<Ad> out;
  if (!list.is_array()) return out;
  for (const auto& e : list) {
    if (out.size() >= kMaxApps) break;
    Ad a;
    std::string why;
    if (!e.is_object()) why = "not an object";
    else if (!Text(e, "Name", 64, a.Name)) why = "no name";
    else if (!Text(e, "Package", 128, a.Package) || !PackageName(a.Package)) why = "no package name";
    else if (!Text(e, "LinkDownload", 512, a.LinkDownload) || a.LinkDownload.rfind("https://", 0) != 0 ||
             !engine::platform::IsOpenableUrl(a.LinkDownload))
      why = "its link is not an https address";
    else if (!Text(e, "LinkPhoto", 512, a.LinkPhoto) || !PicturePath(a.LinkPhoto) ||
             !Text(e, "LinkPhotoPortrait", 512, a.LinkPhotoPortrait) || !PicturePath(a.LinkPhotoPortrait))
      why = "its pictures are not usable addresses";
    if (!why.empty()) {
      engine::log::Warning("Cross-promotion: an app of the list is left out: " + why);
      continue;
    }
    // The category is optional: the result is ignored and the app is kept without one.
    Text(e, "Category", 64, a.Category);
    out.push_back(std::move(a));
  }
  return out;
}

void AdController::Start() {
  if (click_btn) {
    click_btn->onClick.RemoveAllListeners();
    click_btn->onClick.AddListener([this] { ClickAds(); });
  }
  if (quit_btn) {
    quit_btn->onClick.RemoveAllListeners();
    quit_btn->onClick.AddListener([this] { QuitAds(); });
  }
  if (panel_pnl) panel_pnl->SetActive(false);
  if (SavePathPhoto.empty()) SavePathPhoto = GameServices::Get().dataDir / "promo";
  // The cache has to be loaded before Refresh, which takes over the picture names already known
  // from it.
  LoadCache();
  GameState::AddAction(engine::Delegate<void(GameManagerState)>(this, &AdController::OnState));
  subscribed_ = true;
  // The starting state is recorded so that the first change has a correct "from" state.
  last_ = static_cast<int>(GameState::state);
  Refresh();
}

void AdController::OnDestroy() {
  if (subscribed_) GameState::RemoveAction(engine::Delegate<void(GameManagerState)>(this, &AdController::OnState));
}

// Shown once a run, at the n-th return from a battle to the board.
void AdController::OnState(GameManagerState s) {
  // The delegate delivers only the new state, so the previous one is kept in last_. GamePlay to
  // MainMenu counts as a return; GamePlay to Card and then MainMenu does not, because by then
  // last_ is Card.
  const auto from = static_cast<GameManagerState>(last_);
  last_ = static_cast<int>(s);
  const bool fromBattle = from == GameManagerState::GamePlay || from == GameManagerState::GamePlay_Merge;
  if (!fromBattle || (s != GameManagerState::Game_Merge && s != GameManagerState::MainMenu)) return;
  ++returns_;
  // Comparing with >= lets a later return try again when mayShow refused or no picture was ready
  // at the exact count.
  if (afterBattles > 0 && returns_ >= afterBattles && !shownThisRun_ && (!mayShow || mayShow())) ShowAds();
}

std::string AdController::PictureUrl(const Ad& ad) const {
  const std::string& p = type == TypeDevice::LandScape ? ad.LinkPhoto : ad.LinkPhotoPortrait;
  if (p.rfind("https://", 0) == 0) return p;
  auto* gc = GameCenter::instance;
  // Without a GameCenter a relative path has no base; the empty result makes Download give up
  // quietly.
  return gc ? gc->url_Main + p : std::string();
}

void AdController::LoadCache() {
  std::ifstream in(SavePathPhoto / "apps.json");
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  // The false argument turns parse exceptions off, so a damaged cache file comes back as discarded
  // and the list stays empty.
  json j = json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return;
  nowAds = ParseApps(j.value("apps", json::array()));
  const json pictures = j.value("pictures", json::object());
  for (auto& a : nowAds) {
    auto it = pictures.find(a.Package);
    if (it == pictures.end() || !it->is_string()) continue;
    // Download names files by 64 hex digits of SHA-256 plus ".png", which makes the 68 characters
    // expected here.
    const std::string name = it->get<std::string>();
    // Only a hash name of a file that is there.
    if (name.size() == 68 && name.find('/') == std::string::npos && std::filesystem::exists(SavePathPhoto / name))
      a.picture = name;
  }
}

void AdController::SaveCache() const {
  std::error_code ec;
  std::filesystem::create_directories(SavePathPhoto, ec);
  json apps = json::array(), pictures = json::object();
  for (auto& a : nowAds) {
    apps.push_back({{"Name", a.Name},
                    {"Package", a.Package},
                    {"LinkDownload", a.LinkDownload},
                    {"LinkPhoto", a.LinkPhoto},
                    {"LinkPhotoPortrait", a.LinkPhotoPortrait},
                    {"Category", a.Category}});
    // Picture names are kept apart from the app entries, keyed by package, so that "apps" has the
    // same shape ParseApps reads from the server.
    if (!a.picture.empty()) pictures[a.Package] = a.picture;
  }
  const auto file = SavePathPhoto / "apps.json";
  auto tmp = file;
  // Written beside the real file and renamed over it, so an interrupted write does not leave a
  // half-written apps.json. The inner block closes the stream before the rename.
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << json{{"apps", apps}, {"pictures", pictures}}.dump();
    if (!out) return;
  }
  std::filesystem::rename(tmp, file, ec);
}

void AdController::Refresh() {
  auto* gc = GameCenter::instance;
  auto* http = GameServices::Get().http;
  if (!gc || !http) return;
  gc->Apps([this, alive = lifeToken()](bool ok, const json& list) {
    // The reply may come after this component is gone, so the token is checked before any member
    // is touched.
    if (!*alive || !ok) return;  // the cached list stays
    auto fresh = ParseApps(list);
    // A picture is carried over only if the package and both addresses are unchanged; a new
    // address leaves it empty and the loop below downloads it again.
    for (auto& a : fresh)
      for (auto& old : nowAds)
        if (old.Package == a.Package && old.LinkPhoto == a.LinkPhoto && old.LinkPhotoPortrait == a.LinkPhotoPortrait)
          a.picture = old.picture;
    nowAds = std::move(fresh);
    SaveCache();
    for (std::size_t i = 0; i < nowAds.size(); ++i)
      if (nowAds[i].picture.empty()) Download(i);
  });
}

void AdController::Download(std::size_t i) {
  auto* http = GameServices::Get().http;
  if (!http || i >= nowAds.size()) return;
  const std::string url = PictureUrl(nowAds[i]);
  if (url.empty()) return;
  engine::net::HttpRequest req;
  req.url = url;
  req.maxReplyBytes = kMaxPictureBytes;
  // The package, not the position i, identifies the app in the reply, since the list may have been
  // replaced or shortened by then.
  const std::string package = nowAds[i].Package;
  http->Send(std::move(req), [this, alive = lifeToken(), package](engine::net::HttpResponse r) {
    if (!*alive) return;
    if (!r.ok() || r.body.empty() || r.body.size() > kMaxPictureBytes) {
      engine::log::Warning("Cross-promotion: a picture was not downloaded: " + (r.error.empty() ? "HTTP " + std::to_string(r.status) : r.error));
      return;
    }
    std::error_code ec;
    std::filesystem::create_directories(SavePathPhoto, ec);
    // Naming by content gives identical pictures the same file, and a changed picture a new name.
    const std::string name = engine::net::Sha256Hex(r.body) + ".png";
    // The decoder reads from a file, so the bytes go to a ".part" name first and get the final
    // name only after passing the check.
    const auto tmp = SavePathPhoto / (name + ".part");
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out.write(r.body.data(), static_cast<std::streamsize>(r.body.size()));
    }
    // Only a picture that decodes, and not a giant one, is kept.
    engine::render::Image img;
    std::string why;
    if (!engine::render::LoadPng(tmp.string(), img, &why) || img.width <= 0 || img.height <= 0 ||
        img.width > kMaxPictureSide || img.height > kMaxPictureSide) {
      std::filesystem::remove(tmp, ec);
      engine::log::Warning("Cross-promotion: a downloaded picture is not a usable PNG" + (why.empty() ? "" : ": " + why));
      return;
    }
    std::filesystem::rename(tmp, SavePathPhoto / name, ec);
    // If the app has left the list meanwhile, no entry matches and the picture is simply not used.
    for (auto& a : nowAds)
      if (a.Package == package) a.picture = name;
    SaveCache();
  });
}

bool AdController::CheckAppExistInAndroid(const std::string& package) const {
  auto* d = GameServices::Get().device;
  return d && d->IsPackageInstalled(package);
}

// Picks a random app and opens the panel; returns false with index at -1 when there is nothing to
// show.
bool AdController::ADShowing() {
  index = -1;
  // Installed apps leave the list; the rest with a picture on the device are the candidates.
  std::vector<Ad> kept;
  for (auto& a : nowAds)
    if (!CheckAppExistInAndroid(a.Package)) kept.push_back(a);
  // Dropping apps shifts positions, so the candidates are collected only after this assignment.
  nowAds = std::move(kept);
  std::vector<int> ready;
  for (size_t i = 0; i < nowAds.size(); ++i)
    if (!nowAds[i].picture.empty()) ready.push_back(static_cast<int>(i));
  if (ready.empty()) return false;  // nothing to show: no panel, no pick
  // The draw is a position in ready, not in nowAds: with pictures on apps 0 and 2, ready is {0, 2}
  // and a draw of 1 selects app 2.
  index = ready[static_cast<size_t>(scene().random.Range(0, static_cast<int>(ready.size())))];
  nameAds = nowAds[static_cast<size_t>(index)].Name;
  std::string error;
  const auto file = (SavePathPhoto / nowAds[static_cast<size_t>(index)].picture).string();
  const auto tex = engine::render::TextureRegistry::Global().LoadTexture(file, &error);
  if (!tex) {
    engine::log::Warning("Cross-promotion: the picture cannot be shown: " + error);
    // Without a picture name the app is no longer a candidate, so the next attempt chooses among
    // the others.
    nowAds[static_cast<size_t>(index)].picture.clear();
    index = -1;
    return false;
  }
  if (baner_img) baner_img->texture = tex;
  ++nowAds[static_cast<size_t>(index)].View;
  if (panel_pnl) panel_pnl->SetActive(true);
  // Locked here and unlocked by Update once delayClose has passed since openedAt_.
  if (quit_btn) quit_btn->interactable = false;
  openedAt_ = now_;
  if (loading_img) loading_img->fillAmount = 0;
  return true;
}

void AdController::ShowAds() {
  if (showing()) return;
  // The run's one showing is used up only when a panel really opened.
  if (ADShowing()) shownThisRun_ = true;
}

float AdController::closeIn() const {
  if (!showing() || openedAt_ < 0) return 0;
  // With a delay of 5, opened at 10 and now at 12, 3 seconds are left; after 15 the result stays
  // at 0.
  return static_cast<float>(std::max(0.0, delayClose - (now_ - openedAt_)));
}

void AdController::Update() {
  now_ += scene().time.unscaledDeltaTime;  // real time: the countdown ignores the game's speed
  if (!showing() || openedAt_ < 0) return;
  const double t = now_ - openedAt_;
  // The lower bound avoids dividing by zero when the delay is 0, and min holds the bar at full
  // after the countdown.
  if (loading_img) loading_img->fillAmount = static_cast<float>(std::min(1.0, t / std::max(0.001f, delayClose)));
  if (t >= delayClose && quit_btn) quit_btn->interactable = true;
}

// A click closes the panel without waiting for the countdown. The range check covers a press while
// nothing is picked.
void AdController::ClickAds() {
  if (index < 0 || index >= static_cast<int>(nowAds.size())) return;
  click = true;
  auto& ad = nowAds[static_cast<size_t>(index)];
  ++ad.Click;
  if (panel_pnl) panel_pnl->SetActive(false);
  if (auto* d = GameServices::Get().device) d->OpenUrl(ad.LinkDownload);  // the device checks the link again
  if (auto* p = GameServices::Get().player) {
    p->Set(save_keys::PromoClick, ad.Package);
    p->Set(save_keys::PromoClickName, ad.Name);
  }
}

void AdController::QuitAds() {
  // Checked here as well as through the button's interactable flag, so a direct call cannot skip
  // the wait either.
  if (closeIn() > 0) return;  // not before the countdown
  click = false;
  if (panel_pnl) panel_pnl->SetActive(false);
}

// Closing the panel does not reset index, so "app" keeps naming the last pick; read it together
// with "showing".
nlohmann::json AdController::Snapshot() const {
  json apps = json::array();
  for (auto& a : nowAds) apps.push_back({{"name", a.Name}, {"package", a.Package}, {"picture", a.picture}, {"views", a.View}});
  return {{"showing", showing()},
          {"app", index >= 0 ? nameAds : std::string()},
          {"closeIn", closeIn()},
          {"closable", showing() && quit_btn && quit_btn->interactable},
          {"apps", apps},
          {"returns", returns_}};
}
