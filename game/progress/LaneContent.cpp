/*
 * Reads the lane campaign and its upgrade tracks into one LaneContent and refuses data the battle
 * could not use. The Read helpers each turn one node into a struct and check its own ranges, while
 * Load assembles the eras and then checks what spans several nodes or both files. Those
 * cross-checks come last because they need the complete era list and the tracks. CheckUnits is a
 * separate step, run by a caller that already has the unit names.
 */
#include "game/progress/LaneContent.h"

#include <cmath>
#include <set>

#include "game/economy/CurrencyContent.h"
#include "game/progress/UpgradeContent.h"
#include "game/base/Content.h"

namespace {

constexpr const char* kCampaignFile = "lane/campaign.json";
constexpr const char* kTracksFile = "upgrades/lane.json";

// Only a missing key gives the fallback; a key that is present still goes through ReadAmount and
// its checks.
BigDouble AmountOr(const ContentNode& n, const std::string& key, BigDouble fallback) {
  return n.Has(key) ? ReadAmount(n, key) : fallback;
}

// Set ordered for ranges, where the first number may equal the second but not exceed it; positions
// and sizes carry no such order. An enemy range therefore reads [-0.9, -0.5], not [-0.5, -0.9].
engine::Vec2 Pair(const ContentNode& n, const std::string& key, bool ordered) {
  const auto v = n.Required<std::vector<double>>(key);
  if (v.size() != 2) n.Fail(key, "expected two numbers");
  if (ordered && v[0] > v[1]) n.Fail(key, "expected (min, max)");
  return {static_cast<float>(v[0]), static_cast<float>(v[1])};
}

int TextKey(const ContentNode& n, const std::string& key, int category) {
  const int k = n.Required<int>(key);
  // Integer division picks the list: 2005 / 1000 is 2, so it passes for category 2 and fails for
  // 1. The sign test matters for category 0, because -5 / 1000 also rounds to 0.
  if (k / 1000 != category || k < 0) n.Fail(key, "expected a text id of list " + std::to_string(category) + " (" +
                                                     std::to_string(category * 1000) + "..." +
                                                     std::to_string(category * 1000 + 999) + ")");
  return k;
}

LaneContent::Side ReadSide(const ContentNode& n) {
  LaneContent::Side s;
  s.position = Pair(n, "position", false);
  s.rangeMakeX = Pair(n, "rangeMakeX", true);
  s.rangeMakeY = Pair(n, "rangeMakeY", true);
  s.pool = n.Optional<int>("pool", s.pool);
  if (s.pool < 1 || s.pool > 1000) n.Fail("pool", "expected 1 to 1000");
  // Finish comes after the last read of a node, here and in the other readers.
  n.Finish();
  return s;
}

LaneContent::Soldier ReadSoldier(const ContentNode& n) {
  LaneContent::Soldier s;
  s.unit = n.Required<std::string>("unit");
  s.name = TextKey(n, "name", 2);
  s.price = ReadCurrencyNeeded(n.Object("price"));
  s.powerNeeded = n.Optional<int>("powerNeeded", s.powerNeeded);
  if (s.powerNeeded < 0 || s.powerNeeded > 100000) n.Fail("powerNeeded", "expected 0 to 100000");
  s.hp = ReadAmount(n, "hp");
  // Health must be positive, whereas damage may be 0 and killCoin may be left out.
  if (s.hp <= BigDouble::Zero) n.Fail("hp", "must be above 0");
  s.damage = ReadAmount(n, "damage");
  if (s.damage < BigDouble::Zero) n.Fail("damage", "must not be negative");
  s.killCoin = AmountOr(n, "killCoin", BigDouble::Zero);
  n.Finish();
  return s;
}

LaneContent::Stage ReadStage(const ContentNode& n) {
  LaneContent::Stage s;
  s.name = n.Required<std::string>("name");
  s.title = TextKey(n, "title", 1);
  s.age = TextKey(n, "age", 4);
  s.detail = TextKey(n, "detail", 5);
  s.icon = n.Required<std::string>("icon");
  s.hpTrack = n.Required<std::string>("hp");
  s.powerTrack = n.Required<std::string>("power");
  s.enviroment = n.Required<std::string>("enviroment");
  s.evolve = ReadCurrencyNeeded(n.Object("evolve"));
  s.reward = ReadCurrencyNeeded(n.Object("reward"));
  // The order in the file is kept, and a wave group's soldier number counts in that same order
  // from 0.
  for (auto& sn : n.Array("soldiers")) s.soldiers.push_back(ReadSoldier(sn));
  // The soldier buttons and the enemy's spawn groups speak of three kinds.
  if (s.soldiers.size() < 3) n.Fail("soldiers", "needs at least three soldiers");
  n.Finish();
  return s;
}

LaneContent::WaveSet ReadWaveSet(const ContentNode& n) {
  LaneContent::WaveSet w;
  w.stage = n.Required<int>("stage");
  w.hp = ReadAmount(n, "hp");
  if (w.hp <= BigDouble::Zero) n.Fail("hp", "must be above 0");
  w.ambient_sfx = n.Optional<int>("ambient_sfx", 0);
  w.baseObj = n.Required<std::string>("baseObj");
  w.backGround = n.Optional<std::string>("backGround", "");
  for (auto& gn : n.Array("waves")) {
    LaneContent::Wave g;
    g.delay = gn.Optional<float>("delay", g.delay);
    // Written as a negated comparison so that NaN fails too; g.delay < 0 would let it through. The
    // other time checks use the same form.
    if (!(g.delay >= 0) || g.delay > 3600) gn.Fail("delay", "expected 0 to 3600 seconds");
    g.count = gn.Optional<int>("count", g.count);
    if (g.count < 0 || g.count > 1000) gn.Fail("count", "expected 0 to 1000");
    g.soldier = gn.Required<int>("soldier");
    // The upper limit of 2 matches the three soldiers ReadStage demands as a minimum.
    if (g.soldier < 0 || g.soldier > 2) gn.Fail("soldier", "expected 0, 1 or 2 (Soldier_01..03)");
    gn.Finish();
    w.waves.push_back(g);
  }
  if (w.waves.empty()) n.Fail("waves", "needs at least one spawn group");
  n.Finish();
  return w;
}

}  // namespace

LaneContent LaneContent::Load(const std::filesystem::path& contentDir) {
  LaneContent c;
  const auto j = LoadContentFile(contentDir, kCampaignFile);
  ContentNode n(j, kCampaignFile, "");
  c.typeReward = ReadCurrencyName(n, "typeReward");
  c.timeDamage = n.Optional<float>("timeDamage", c.timeDamage);
  // Zero is refused here, unlike for the delays below, because this is the length of a repeating
  // tick.
  if (!(c.timeDamage > 0) || c.timeDamage > 10) n.Fail("timeDamage", "expected above 0 and at most 10 seconds");
  {
    const auto d = n.Object("delays");
    c.winDelay = d.Required<float>("win");
    c.loseDelay = d.Required<float>("lose");
    c.leaveDelay = d.Required<float>("leave");
    // Each key is read again by name so that the error points at the exact delay that is out of
    // range.
    for (const char* k : {"win", "lose", "leave"})
      if (!(d.Required<float>(k) >= 0) || d.Required<float>(k) > 60) d.Fail(k, "expected 0 to 60 seconds");
    d.Finish();
  }
  c.lossFloor = ReadAmount(n, "lossFloor");
  {
    const auto s = n.Object("sounds");
    c.startSfx = s.Required<int>("start");
    c.winSfx = s.Required<int>("win");
    c.loseSfx = s.Required<int>("lose");
    c.baseDestroyedSfx = s.Required<int>("baseDestroyed");
    s.Finish();
  }
  c.unitAnimator = n.Required<std::string>("unitAnimator");
  c.player = ReadSide(n.Object("player"));
  c.enemy = ReadSide(n.Object("enemy"));
  {
    const auto b = n.Object("base");
    c.baseSize = Pair(b, "size", false);
    c.pivotBase = Pair(b, "pivotBase", false);
    c.baseHitBox = Pair(b, "hitBox", false);
    b.Finish();
  }
  {
    const auto g = n.Object("ground");
    c.groundSize = Pair(g, "size", false);
    g.Finish();
  }
  const auto eras = n.Array("eras");
  for (auto& en : eras) {
    Era e;
    e.title = en.Required<std::string>("title");
    e.music = en.Optional<int>("music", 0);
    e.backGround = en.Required<std::string>("backGround");
    for (auto& sn : en.Array("stages")) e.stages.push_back(ReadStage(sn));
    for (auto& wn : en.Array("waves")) e.waves.push_back(ReadWaveSet(wn));
    // The later check of a wave set's stage number relies on this: it prints size() - 1, which
    // would wrap around for an empty list.
    if (e.stages.empty()) en.Fail("stages", "needs at least one stage");
    if (e.waves.empty()) en.Fail("waves", "needs at least one wave set");
    en.Finish();
    c.eras.push_back(std::move(e));
  }
  if (c.eras.empty()) n.Fail("eras", "needs at least one era");
  n.Finish();

  // Must be loaded before the checks below, which look up every stage's hp and power tracks by
  // name.
  c.tracks = LoadUpgradeTracks(contentDir, kTracksFile);

  // References across the files, so a broken one stops the start-up instead of a battle.
  std::set<std::string> stageNames;
  // stageNames is shared by all eras, so a stage name must be unique in the whole campaign, not
  // just within its era.
  for (size_t ei = 0; ei < c.eras.size(); ++ei) {
    auto& e = c.eras[ei];
    // Errors from here on are raised on the root node, so the place is spelled out from the
    // indexes, such as eras/0/stages/1/name for the second stage of the first era.
    const std::string at = "eras/" + std::to_string(ei);
    for (size_t si = 0; si < e.stages.size(); ++si) {
      auto& s = e.stages[si];
      const std::string sat = at + "/stages/" + std::to_string(si);
      if (!stageNames.insert(s.name).second) n.Fail(sat + "/name", "\"" + s.name + "\" is used by an earlier stage");
      for (auto [key, name] : {std::pair{"hp", s.hpTrack}, std::pair{"power", s.powerTrack}}) {
        UpgradeData* t = FindUpgradeTrack(c.tracks, name);
        // Fail has to leave the function here, since t is dereferenced on the next line.
        if (!t) n.Fail(sat + "/" + key, "\"" + name + "\" is not a track of " + std::string(kTracksFile));
        // Every level needs a positive first column; the empty test stands first so that values[0]
        // is not read from an empty row. A track without levels skips this loop and is caught
        // after it.
        for (size_t li = 0; li < t->levels.size(); ++li)
          if (t->levels[li].values.empty() || !(t->levels[li].values[0].value > BigDouble::Zero))
            n.Fail(sat + "/" + key, "level " + std::to_string(li) + " of " + name + " needs a value above 0 in column 0");
        if (t->levels.empty()) n.Fail(sat + "/" + key, name + " has no levels");
      }
    }
    for (size_t wi = 0; wi < e.waves.size(); ++wi) {
      auto& w = e.waves[wi];
      const std::string wat = at + "/waves/" + std::to_string(wi);
      // The number counts within this era only: with two stages, 0 and 1 are valid and 2 fails.
      if (w.stage < 0 || w.stage >= static_cast<int>(e.stages.size()))
        n.Fail(wat + "/stage", "expected a stage of this era (0 to " + std::to_string(e.stages.size() - 1) + ")");
      // Copying the era's background here means users of a wave set need not look back at its era.
      if (w.backGround.empty()) w.backGround = e.backGround;
    }
  }
  return c;
}

// Stops at the first soldier whose unit is missing from the set, going by era, stage and soldier.
// The indexes in the message start at 0, so /eras/0/stages/1/soldiers/2/unit is the third soldier
// of the second stage.
void LaneContent::CheckUnits(const std::set<std::string>& units) const {
  for (size_t ei = 0; ei < eras.size(); ++ei)
    for (size_t si = 0; si < eras[ei].stages.size(); ++si) {
      const auto& s = eras[ei].stages[si];
      for (size_t k = 0; k < s.soldiers.size(); ++k)
        if (!units.count(s.soldiers[k].unit))
          throw ContentError(std::string(kCampaignFile) + ": /eras/" + std::to_string(ei) + "/stages/" + std::to_string(si) +
                             "/soldiers/" + std::to_string(k) + "/unit: \"" + s.soldiers[k].unit + "\" is not a unit of " +
                             UnitsFile);
    }
}
