/*
 * Loads ads.json into one AdsContent, checking names and ranges while it reads, so mistakes in the
 * content are reported at load and not when an ad is due. Load takes the sections one after
 * another, each through a ContentNode of its own: values are read, bad ones are reported with Fail
 * under their key, and Finish ends the section. The small readers above it handle the shapes that
 * recur, screen states and creatives.
 */
#include "game/ads/AdsContent.h"

#include "game/base/Content.h"
#include "game/base/StateBase.h"
#include "game/economy/CurrencyContent.h"

namespace {

constexpr const char* kFile = "ads.json";

std::vector<std::string> States(const ContentNode& n, const std::string& key) {
  auto list = n.Optional<std::vector<std::string>>(key, {});
  for (auto& s : list) {
    bool known = false;
    // Compares with the names of states 0 to 9. A state added to the enum as 10 would be refused
    // until this bound is raised.
    for (int i = 0; i <= 9; ++i)
      if (s == StateName(static_cast<GameManagerState>(i))) known = true;
    if (!known) n.Fail(key, "\"" + s + "\" is not a screen state");
  }
  return list;
}

AdsContent::Card ReadCard(const ContentNode& n) {
  AdsContent::Card c;
  c.title = n.Required<std::string>("title");
  c.text = n.Required<std::string>("text");
  c.cta = n.Optional<std::string>("cta", "");
  c.picture = n.Required<std::string>("picture");
  // picture has to be read before this line, as it stands in for a missing icon.
  c.icon = n.Optional<std::string>("icon", c.picture);
  n.Finish();
  return c;
}

std::vector<AdsContent::Card> Cards(const ContentNode& house, const std::string& key) {
  std::vector<AdsContent::Card> out;
  for (auto& e : house.Array(key)) out.push_back(ReadCard(e));
  if (out.empty()) house.Fail(key, "needs at least one creative");
  return out;
}

}  // namespace

// An unlisted name gives a default Unit and no error, so a misspelt name goes unnoticed here. The
// result is a copy, and changing it leaves units as they were.
AdsContent::Unit AdsContent::UnitOf(const std::string& name) const {
  auto it = units.find(name);
  return it == units.end() ? Unit{} : it->second;
}

AdsContent AdsContent::Load(const std::filesystem::path& contentDir) {
  const nlohmann::json root = LoadContentFile(contentDir, kFile);
  ContentNode n(root, kFile, "");
  n.Optional<std::string>("comment", "");
  AdsContent c;
  c.free = ReadCurrencyNeeded(n.Object("free"));
  c.showTutorial = n.Optional<int>("showTutorial", 0);

  auto banner = n.Object("banner");
  c.bannerStates = States(banner, "states");
  c.bannerRetryFirst = banner.Optional<double>("retryFirst", 5);
  c.bannerRetryMax = banner.Optional<double>("retryMax", 300);
  if (c.bannerRetryFirst <= 0) banner.Fail("retryFirst", "must be above 0 seconds");
  // The defaults count too: a file that sets only retryFirst, to 400, fails against the default
  // retryMax of 300 and must set both.
  if (c.bannerRetryMax < c.bannerRetryFirst) banner.Fail("retryMax", "must not be below retryFirst");
  banner.Finish();

  auto billboard = n.Object("billboard");
  c.billboardStates = States(billboard, "states");
  billboard.Finish();

  auto inter = n.Object("interstitial");
  c.interstitialShowVideo = inter.Optional<int>("showVideo", 0);
  c.interstitialPriceDontShow = ReadCurrencyNeeded(inter.Object("priceDontShow"));
  c.numberofShow = inter.Optional<int>("numberofShow", 2);
  if (c.numberofShow < 0) inter.Fail("numberofShow", "must not be negative (0 shows none)");
  inter.Finish();

  auto units = n.Object("units");
  // Unit names are not fixed in code: whatever keys the section holds become entries of units, to
  // be found again through UnitOf.
  for (auto& [name, _] : units.json().items()) {
    auto u = units.Object(name);
    Unit unit;
    unit.maxShow = u.Optional<int>("maxShow", 2);
    if (unit.maxShow < 0) u.Fail("maxShow", "must not be negative");
    unit.saveDay = u.Optional<bool>("saveDay", false);
    // A unit without a reward is valid and keeps the default one.
    if (u.Has("reward")) unit.reward = ReadCurrencyNeeded(u.Object("reward"));
    u.Finish();
    c.units[name] = unit;
  }
  units.Finish();

  auto house = n.Object("house");
  c.videoSeconds = house.Optional<double>("videoSeconds", 6);
  c.loadSeconds = house.Optional<double>("loadSeconds", 0.4);
  c.interstitialSeconds = house.Optional<double>("interstitialSeconds", 6);
  c.interstitialCloseAfter = house.Optional<double>("interstitialCloseAfter", 2);
  if (c.videoSeconds <= 0) house.Fail("videoSeconds", "must be above 0");
  if (c.loadSeconds < 0) house.Fail("loadSeconds", "must not be negative");
  for (auto& e : house.Array("clips")) {
    Clip clip;
    clip.title = e.Required<std::string>("title");
    clip.text = e.Required<std::string>("text");
    clip.background = e.Required<std::string>("background");
    clip.actors = e.Required<std::vector<std::string>>("actors");
    if (clip.actors.size() < 2) e.Fail("actors", "needs at least two");
    clip.finale = e.Required<std::string>("finale");
    e.Finish();
    c.clips.push_back(clip);
  }
  if (c.clips.empty()) house.Fail("clips", "needs at least one clip");
  // The three lists share one card format, and each needs at least one entry even if the game does
  // not show that kind of ad.
  c.banners = Cards(house, "banners");
  c.interstitials = Cards(house, "interstitials");
  c.natives = Cards(house, "natives");
  house.Finish();
  n.Finish();
  return c;
}
