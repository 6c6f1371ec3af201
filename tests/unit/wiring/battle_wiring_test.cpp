// The merge battle as the player sees and hears it, in the real game: kill rewards that fly to
// the counter, health bars on units and bases, the merge and base-fall effects, the battle's
// sounds, the aircraft's exhaust and the new-soldier banner.
#include <gtest/gtest.h>

#include <cmath>

#include "game/battle/EffectManager.h"
#include "game/battle/JetExhaustEffect.h"
#include "game/battle/ProgressBarController.h"
#include "game/battle/Win.h"
#include "game/economy/RewardShower.h"
#include "game/merge/MergeNewShower.h"
#include "game/merge/MergePanel.h"
#include "game/merge/MergeScreens.h"
#include "game/presentation/SoundController.h"
#include "unit/merge/MergeTestKit.h"

using namespace merge_test;
using Sfx = SpecialData::Sound::Sfx;

namespace {

const engine::Vec2 kGrip{0, 0.3f};  // a touch on a soldier's body, above its feet

// Each test gets its own run of the arena, so no test sees the soldiers or rewards of another. The
// bodies work through a few helpers: FightAgainst sets up a known battle, Bar, Shown and Flights
// look at what is on display, and results.shown holds the finished fights in order.
struct Wiring : ::testing::Test {
  ArenaRun a;
  ResultCatcher results;
  MergeManager& m() { return a.m(); }

  // An accepted opponent replaced by the given soldiers, then the fight.
  void FightAgainst(const std::vector<std::pair<std::string, engine::Vec2>>& soldiers) {
    m().StartPlay();
    a.Frames(2);
    ASSERT_TRUE(m().matchFinding);
    // The enemy side is kept both in a pool and in a list. Both are emptied before the given
    // soldiers go in, so the fight holds only them, and this comes before StartWar so that the war
    // begins with the replaced army.
    m().poolItemEnemy.HideAll();
    m().enemy.Clear();
    for (auto& [name, at] : soldiers) a.PlaceEnemy(name, at);
    m().StartWar();
    ASSERT_TRUE(GameManager::playing);
  }
  // Gives null both when the unit has no bar and when its bar is of another type, so a test for
  // null covers the two cases.
  static ProgressBarController* Bar(Hp* hp) { return dynamic_cast<ProgressBarController*>(hp->progesbar); }
  // Copies of effect `type` on show now.
  static std::vector<EffectController*> Shown(int type) {
    std::vector<EffectController*> out;
    auto* e = GameManager::effect.get();
    // The effect type is an index into the manager's items. With no manager, or a type past the
    // end, the answer is an empty list, which the tests read as "nothing shown".
    if (!e || type >= static_cast<int>(e->items.size())) return out;
    auto& pool = e->items[static_cast<size_t>(type)].pool;
    // Copies in use can sit in either list of the pool; looking through Items alone would miss
    // those in extraItem.
    for (auto* list : {&pool.Items, &pool.extraItem})
      for (auto* c : *list)
        if (c && c->InUse()) out.push_back(c);
    return out;
  }
  static std::vector<RewardShowerItem*> Flights() {
    std::vector<RewardShowerItem*> out;
    if (auto* s = RewardShower::Instance())
      for (auto* list : {&s->pool.Items, &s->pool.extraItem})
        for (auto* f : *list)
          if (f && f->GetState()) out.push_back(f);
    return out;
  }
};

// ---- kill rewards ----

TEST_F(Wiring, AKillRewardFliesToTheBattleCounterAndCountsWhenItLands) {
  // Speed 0 holds the soldier in place, so the enemy dies by the Damage call below and not by a
  // fight of its own.
  a.Place("Melee_1", {-3.5f, 2.5f})->speed = 0;
  FightAgainst({{"Melee_1", {3, -2}}});
  Characater* victim = m().enemy.characaters.at(0);
  victim->speed = 0;
  // Counted before the kill, so the checks below measure the change and don't depend on the pool
  // starting empty.
  const auto before = Flights().size();
  // Twice the full hit points kills in one hit. In this file the second argument is false for a
  // hit on the enemy side and true for a hit on ours.
  victim->Damage(victim->hp * BigDouble(2), false, 0);
  a.Frames(2);  // the battle step finds it dead: the last enemy, so the fight is won

  const auto flights = Flights();
  ASSERT_EQ(flights.size(), before + 1);
  const engine::Vec2 counter = MergeHooks::MoneyCounterPosition(m()).xy();
  EXPECT_NEAR(flights.back()->target2.x, counter.x, 1e-4);
  EXPECT_NEAR(flights.back()->target2.y, counter.y, 1e-4);
  EXPECT_EQ(m().totalReward, BigDouble(0));  // still in the air
  auto* panel = MergePanel::Instance.get();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->reward_txt->text, "0");

  // Waits at most 240 frames and stops as soon as a result arrives, so a battle that never ends
  // fails the checks below instead of hanging the test.
  for (int i = 0; i < 4 * 60 && results.shown.empty(); ++i) a.Frames(1);
  EXPECT_EQ(m().totalReward, BigDouble(1));
  EXPECT_EQ(panel->reward_txt->text, "1");
  EXPECT_EQ(Flights().size(), before);
  // The landed kill is part of the result's kill-reward entry.
  ASSERT_EQ(results.shown.size(), 1u);
  // The result must pay the configured win reward plus the one kill in the same reward type: if 20
  // were configured, the entry has to read 21.
  BigDouble paid = BigDouble::Zero, configured = BigDouble::Zero;
  for (auto& e : results.shown[0].rewards)
    if (e.type == m().typeReward.type) paid = e.count;
  for (auto& e : m().winReward)
    if (e.type == m().typeReward.type) configured = e.count;
  EXPECT_EQ(paid, configured + BigDouble(1));
}

// ---- health bars ----

TEST_F(Wiring, EverySoldierAndBothBasesCarryAHealthBar) {
  // Looks at the characters held by the soldier entries themselves, so a soldier no other test
  // places is covered too.
  for (auto& s : m().soldiers) {
    ASSERT_NE(s->character, nullptr) << s->name;
    EXPECT_NE(Bar(s->character), nullptr) << s->name;
  }
  ASSERT_NE(m().friendBase, nullptr);
  ASSERT_NE(m().enemyBase, nullptr);
  for (Hp* base : {m().friendBase, m().enemyBase}) {
    ASSERT_NE(Bar(base), nullptr);
    EXPECT_TRUE(Bar(base)->shower_txt);  // a base writes its hit points
  }
}

TEST_F(Wiring, AUnitsBarAppearsWhenItIsHitAndItsFillFollowsItsHitPoints) {
  Characater* unit = a.Place("Melee_3", {-2, 0});
  a.Frames(2);
  ProgressBarController* bar = Bar(unit);
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->gameObject().activeSelf());  // hidden on the board until it is hit
  const float full = bar->limit.y;
  // With a full width of zero every expected fill below would be zero as well, and an empty bar
  // would pass each case.
  ASSERT_GT(full, 0);

  struct Case {
    double fractionLeft;
  };
  // Hit points go back to full before each hit, so the cases don't add up. For 0.75 the hit takes
  // a quarter of hp and the fill must be 0.75 of the full width; for 0.0 it takes everything and
  // the fill must be zero.
  for (Case c : {Case{0.75}, Case{0.3}, Case{0.0}}) {
    unit->nowHp = unit->hp;
    unit->Damage(unit->hp * BigDouble(1 - c.fractionLeft), true, 0);
    EXPECT_TRUE(bar->gameObject().activeSelf());
    // Called directly instead of advancing a frame, so the fill is read before the battle step can
    // react to the unit with no hit points left.
    unit->UpdateHp();
    EXPECT_NEAR(bar->progress->size.x, full * c.fractionLeft, 1e-3) << c.fractionLeft;
  }
}

TEST_F(Wiring, BarsTakeTheirSidesColourAndReadLeftToRightOnEitherSide) {
  Characater* ours = a.Place("Range_2", {-2, 0});
  Characater* theirs = a.PlaceEnemy("Range_2", {2, 0});
  ASSERT_NE(theirs, nullptr);
  // One point of damage is enough to bring both bars up; the flag follows the side of the unit
  // that is hit.
  for (Characater* u : {ours, theirs}) u->Damage(BigDouble(1), !u->isEnemy, 0);
  a.Frames(2);
  const engine::Color green = Bar(ours)->progress->color, red = Bar(theirs)->progress->color;
  // Compares the stronger channel only, so a change of shade passes while swapped sides fail.
  EXPECT_GT(green.g, green.r);
  EXPECT_GT(red.r, red.g);
  // The enemy faces left (a mirrored unit); its bar is not mirrored.
  EXPECT_LT(theirs->transform().lossyScale().x, 0);
  // A positive world scale on a mirrored unit means the bar undoes its parent's flip; otherwise it
  // would drain from the wrong end.
  EXPECT_GT(Bar(theirs)->transform().lossyScale().x, 0);
  EXPECT_GT(Bar(ours)->transform().lossyScale().x, 0);
}

TEST_F(Wiring, BaseBarsShowForTheFightFollowItsHitsAndLeaveWithTheBoard) {
  a.Place("Melee_1", {-3.5f, 2.5f})->speed = 0;
  for (Hp* base : {m().friendBase, m().enemyBase}) EXPECT_FALSE(Bar(base)->gameObject().activeInHierarchy());
  FightAgainst({{"Melee_1", {3.5f, -2.5f}}});
  // The enemies are held still so that the base's hit points change only through the hits made
  // here.
  for (auto* e : m().enemy.characaters) e->speed = 0;
  a.Frames(1);
  Hp* base = m().enemyBase;
  ProgressBarController* bar = Bar(base);
  ASSERT_TRUE(bar->gameObject().activeInHierarchy());
  EXPECT_EQ(bar->shower_txt->text, base->hp.FormatCash());
  EXPECT_NEAR(bar->progress->size.x, bar->limit.y, 1e-4);

  // Half is taken first and checked against half the width. The later hit of a full hp is more
  // than the half that remains, so it brings the base down.
  base->Damage(base->hp / BigDouble(2), false, 0);
  a.Frames(2);
  EXPECT_EQ(bar->shower_txt->text, base->nowHp.FormatCash());
  EXPECT_NEAR(bar->progress->size.x, bar->limit.y / 2, 1e-3);

  // The fallen base ends the fight; after the claim the board shows no battle bars.
  base->Damage(base->hp, false, 0);
  for (int i = 0; i < 4 * 60 && results.shown.empty(); ++i) a.Frames(1);
  ASSERT_EQ(results.shown.size(), 1u);
  // Closing the result is the claim; the bars are expected to go only after it, not when the base
  // falls.
  results.shown[0].close(false);
  a.Frames(2);
  for (Hp* b : {m().friendBase, m().enemyBase}) EXPECT_FALSE(Bar(b)->gameObject().activeInHierarchy());
}

// ---- effects ----

TEST_F(Wiring, AMergeShowsTheMergeFlashWhereTheSoldierWasDropped) {
  a.Place("Melee_1", {-3, -1});
  a.Place("Melee_1", {-1.5f, 1});
  a.Frames(2);
  // Taken before the drag, because the merge leaves a single soldier and index 1 no longer exists
  // afterwards.
  const engine::Vec2 drop = a.Pos(a.Army()[1]) + kGrip;
  // No flash may be on show yet, or the single one counted below could not be put down to this
  // merge.
  ASSERT_TRUE(Shown(static_cast<int>(SpecialData::Particle::Effect_Merge)).empty());
  a.Drag(a.Pos(a.Army()[0]) + kGrip, drop);
  ASSERT_EQ(a.ArmyNames(), std::vector<std::string>{"Melee_2"});
  const auto flashes = Shown(static_cast<int>(SpecialData::Particle::Effect_Merge));
  ASSERT_EQ(flashes.size(), 1u);
  const engine::Vec2 at = flashes[0]->transform().position().xy();
  const engine::Vec2 soldier = a.Pos(a.Army()[0]);
  // The tolerance is far below the 0.3 of the grip, so a flash that much above the merged soldier
  // would fail.
  EXPECT_NEAR(at.x, soldier.x, 0.05);
  EXPECT_NEAR(at.y, soldier.y, 0.05);
}

TEST_F(Wiring, AFallenBaseShowsTheDeathEffectAtTheBase) {
  a.Place("Melee_1", {-3.5f, 2.5f})->speed = 0;
  FightAgainst({{"Melee_1", {3.5f, -2.5f}}});
  for (auto* e : m().enemy.characaters) e->speed = 0;
  const int death = static_cast<int>(SpecialData::Particle::Soldier_death);
  const auto before = Shown(death).size();
  m().enemyBase->Damage(m().enemyBase->hp * BigDouble(2), false, 0);
  a.Frames(2);
  EXPECT_EQ(m().lastOutcome, "win");
  const auto shown = Shown(death);
  ASSERT_EQ(shown.size(), before + 1);
  const engine::Vec2 base = m().enemyBase->transform().position().xy();
  // The pool's order doesn't tell which copy is the new one, so it is enough that one of those on
  // show lies at the base.
  bool atBase = false;
  for (auto* e : shown) atBase |= engine::Vec2::Distance(e->transform().position().xy(), base) < 1e-3f;
  EXPECT_TRUE(atBase);
}

TEST_F(Wiring, TheAircraftTemplateTrailsItsExhaust) {
  int aircraft = 0;
  for (auto& s : m().soldiers) {
    Characater* unit = s->character;
    auto* exhaust = unit->gameObject().GetComponent<JetExhaustEffect>();
    // The rule is checked both ways: an aircraft must have the exhaust, and any other model must
    // not.
    if (unit->model != Characater::Model::AirCraft) {
      EXPECT_EQ(exhaust, nullptr) << s->name;
      continue;
    }
    ++aircraft;
    ASSERT_NE(exhaust, nullptr) << s->name;
  }
  // Without this, a list with no aircraft would pass the loop having checked no exhaust at all.
  EXPECT_GE(aircraft, 1);
  // The flames are looked at on a placed unit after two frames, since having the component on the
  // template doesn't show that it plays.
  Characater* heli = a.Place("Heavy_8", {-2, 0});
  a.Frames(2);
  auto* exhaust = heli->gameObject().GetComponent<JetExhaustEffect>();
  ASSERT_NE(exhaust, nullptr);
  ASSERT_NE(exhaust->outerFlame(), nullptr);
  EXPECT_NE(exhaust->innerFlame(), nullptr);
  EXPECT_NE(exhaust->exhaustSmoke(), nullptr);
  EXPECT_TRUE(exhaust->outerFlame()->isPlaying());
}

// ---- sounds ----

TEST_F(Wiring, EverySoldierHasAnAttackAndADeathSoundOfTheLibrary) {
  auto* sc = SoundController::Instance();
  ASSERT_NE(sc, nullptr);
  ASSERT_FALSE(sc->Data.categories.empty());
  // Sound ids index this category's list, so with 40 sounds the valid ids would run from 1 to 39.
  const int sounds = static_cast<int>(sc->Data.categories[0].sounds.size());
  for (auto& s : m().soldiers) {
    Characater* unit = s->character;
    ASSERT_NE(unit->gun, nullptr);
    for (int id : {unit->gun->damage_sfx, unit->death_sfx}) {
      EXPECT_GT(id, 0) << s->name;  // 0 is "no sound"
      EXPECT_LT(id, sounds) << s->name;
      // An id can be in range and still be wrong; this catches a soldier whose attack or death
      // plays an interface, result or coin sound.
      for (Sfx notABattleSound : {Sfx::Button, Sfx::Win, Sfx::Lose, Sfx::Start_GamePlay, Sfx::Coin_Drop, Sfx::Coin_Gaint})
        EXPECT_NE(id, static_cast<int>(notABattleSound)) << s->name;
    }
  }
}

TEST_F(Wiring, TheFightStartsWithItsSoundAndEndsWithTheWinOrLossSound) {
  auto* sc = SoundController::Instance();
  ASSERT_NE(sc, nullptr);
  a.Place("Melee_1", {-3.5f, 2.5f})->speed = 0;
  FightAgainst({{"Melee_1", {3.5f, -2.5f}}});
  // Checked straight after StartWar, before any further frame runs.
  EXPECT_TRUE(sc->IsPlaying(static_cast<int>(Sfx::Start_GamePlay)));
  for (auto* e : m().enemy.characaters) e->speed = 0;
  m().friendBase->Damage(m().friendBase->hp * BigDouble(2), true, 0);
  a.Frames(2);
  ASSERT_EQ(m().lastOutcome, "lose");
  // The outcome is already known here, but its sound must wait for the result screen.
  EXPECT_FALSE(sc->IsPlaying(static_cast<int>(Sfx::Lose)));  // after the result delay
  for (int i = 0; i < 4 * 60 && results.shown.empty(); ++i) a.Frames(1);
  EXPECT_TRUE(sc->IsPlaying(static_cast<int>(Sfx::Lose)));
  results.shown[0].close(false);
  a.Frames(2);

  // The claim brought back the saved army, which has no soldier: one for the second fight.
  a.Place("Melee_1", {-3.5f, 2.5f})->speed = 0;
  FightAgainst({{"Melee_1", {3.5f, -2.5f}}});
  for (auto* e : m().enemy.characaters) e->speed = 0;
  m().enemyBase->Damage(m().enemyBase->hp * BigDouble(2), false, 0);
  // The first result is still in the list, so the wait is for a second entry; a test for an empty
  // list would end at once.
  for (int i = 0; i < 4 * 60 && results.shown.size() < 2; ++i) a.Frames(1);
  ASSERT_EQ(m().lastOutcome, "win");
  EXPECT_TRUE(sc->IsPlaying(static_cast<int>(Sfx::Win)));
}

// ---- result screen ----

TEST(WiringResult, TheWinScreensDoublingOfferShowsWhatTheVideoPays) {
  // Runs without the Wiring fixture and so without its ResultCatcher; here the scene's own win
  // screen has to open.
  ArenaRun a;
  MergeManager& m = a.m();
  a.Place("Melee_1", {-3.5f, 2.5f})->speed = 0;
  m.StartPlay();
  a.Frames(2);
  ASSERT_TRUE(m.matchFinding);
  m.StartWar();
  for (auto* e : m.enemy.characaters) e->speed = 0;
  m.enemyBase->Damage(m.enemyBase->hp * BigDouble(2), false, 0);
  auto* win = a.scene().FindObjectOfType<Win>(true);
  ASSERT_NE(win, nullptr);
  for (int i = 0; i < 4 * 60 && !win->root->activeInHierarchy(); ++i) a.Frames(1);
  ASSERT_TRUE(win->root->activeInHierarchy());
  ASSERT_NE(win->ad, nullptr);
  ASSERT_NE(win->ad->Shower_txt, nullptr);
  // Makes sure there is something to offer before the label is compared with it as a plain whole
  // number.
  ASSERT_GT(m.videoReward.count, BigDouble(0));
  EXPECT_EQ(win->ad->Shower_txt->text, std::to_string(m.videoReward.count.ToInt()));
}

// ---- new-soldier banner ----

TEST_F(Wiring, ASoldierMetForTheFirstTimeShowsTheBannerOnce) {
  auto* banner = a.scene().FindObjectOfType<MergeNewShower>(true);
  ASSERT_NE(banner, nullptr);
  // The banner's visibility is read from the object of its button, which is what the player sees
  // come and go.
  engine::GameObject* strip = &banner->Click_btn->gameObject();
  const std::string key = "Showe_Range_3";
  // The key is "Showe_" and the soldier's name. It is cleared so the soldier counts as new
  // whatever was saved before; showing the banner sets it to 1.
  Data::instance()->SetInt(key, 0);
  a.Place("Range_3", {-2, 0});
  a.Frames(3);
  EXPECT_TRUE(strip->activeInHierarchy());
  EXPECT_EQ(banner->title_txt->text, MergeScreens::SoldierName("Range_3"));
  EXPECT_EQ(Data::instance()->GetInt(key, 0), 1);
  // Hidden by hand first, so that a banner seen after the second placement could only have been
  // opened again.
  banner->Hide();
  a.Frames(3);
  ASSERT_FALSE(strip->activeInHierarchy());
  a.Place("Range_3", {-2, 1.5f});
  a.Frames(3);
  EXPECT_FALSE(strip->activeInHierarchy());
}

}  // namespace
