// Hit points: damage only marks a change, the check decides; the hit flash; the bar.
#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "engine/render/SpriteRenderer.h"

namespace {

// Replaces both reactions without calling the base versions, so the object stays as it is and only
// the number of calls is recorded.
class CountingHp : public engine::Cloneable<CountingHp, Hp> {
public:
  int hits = 0, deaths = 0;
  void Hit() override { ++hits; }
  void Dead() override { ++deaths; }
};

class FakeBar : public engine::Cloneable<FakeBar>, public IHealthBar {
public:
  BigDouble now, full;
  int resets = 0;
  void SetValue(const BigDouble& n, const BigDouble& f) override {
    now = n;
    full = f;
  }
  void ResetObj() override { ++resets; }
};

using HpTest = BattleTest;

// Hits add up unchecked: 100 - 60 - 70 = -30. ChekHp then raises the value to 0 and reports a
// death, without a hit reaction for the same damage.
TEST_F(HpTest, DamageWaitsForTheCheckAndDeathHappensOnce) {
  auto* obj = scene->CreateObject("target");
  auto* h = obj->AddComponent<CountingHp>();
  h->hp = 100;
  h->ResetHp();
  h->Damage(60, false, 0);
  h->Damage(70, false, 0);
  EXPECT_NEAR(h->nowHp.ToDouble(), -30, 1e-6);  // no floor before the check
  EXPECT_EQ(h->deaths, 0);
  h->ChekHp();
  EXPECT_NEAR(h->nowHp.ToDouble(), 0, 1e-6);
  EXPECT_EQ(h->deaths, 1);
  EXPECT_EQ(h->hits, 0);
  h->ChekHp();  // nothing new since
  EXPECT_EQ(h->deaths, 1);
}

// The reaction belongs to the check and not to the hit, so two hits before one check count once,
// while both amounts are taken off.
TEST_F(HpTest, TwoHitsBetweenChecksGiveOneReaction) {
  auto* h = scene->CreateObject("target")->AddComponent<CountingHp>();
  h->hp = 100;
  h->ResetHp();
  h->ChekHp();
  EXPECT_EQ(h->hits, 0);  // no damage, no reaction
  h->Damage(10, true, 0);
  h->Damage(10, true, 0);
  h->ChekHp();
  h->ChekHp();
  EXPECT_EQ(h->hits, 1);
  EXPECT_NEAR(h->nowHp.ToDouble(), 80, 1e-6);
}

TEST_F(HpTest, UnitDiesOnlyAtTheBattleCheck) {
  HookLog hooks;
  auto* enemy = Spawn(Melee(), true, {3, 1});
  enemy->effectDeath = 4;
  enemy->death_sfx = 9;
  // Keeps the unit in place, because the reward position is compared with its birth point.
  enemy->speed = 0;
  enemy->Damage(500, false, 1.5f);
  Steps(5);  // the unit's own steps never decide its death
  EXPECT_TRUE(enemy->gameObject().activeSelf());
  EXPECT_EQ(field.sides[1].size(), 1u);
  // The check does everything at once: it hides the unit, takes it off the side list, which
  // empties the list and counts one end, and pays the reward. A second check must not pay again.
  enemy->UpdataDamage();
  EXPECT_FALSE(enemy->gameObject().activeSelf());
  EXPECT_TRUE(field.sides[1].empty());
  EXPECT_EQ(field.ends[1], 1);
  EXPECT_EQ(field.rewards, 1);
  ASSERT_EQ(field.rewardPositions.size(), 1u);
  EXPECT_FLOAT_EQ(field.rewardPositions[0].x, 3);
  // Effect and sound are logged under the same site and differ only by id, which is why the two
  // numbers set above are different.
  EXPECT_EQ(hooks.Count("Characater.Dead", 4), 1);  // its death effect, and its sound
  EXPECT_EQ(hooks.Count("Characater.Dead", 9), 1);
  enemy->UpdataDamage();
  EXPECT_EQ(field.rewards, 1);
}

TEST_F(HpTest, FriendlyDeathPaysNoReward) {
  auto* friendUnit = Spawn(Melee(), false, {0, 0});
  friendUnit->Damage(1000, true, 0);
  friendUnit->UpdataDamage();
  EXPECT_TRUE(field.sides[0].empty());
  EXPECT_EQ(field.rewards, 0);
  EXPECT_EQ(field.ends[0], 1);
}

TEST_F(HpTest, HitEffectDependsOnTheAttackerAndShowsTheAmount) {
  HookLog hooks;
  Hp* h = Dummy({2, 5});
  h->Damage(12.5, false, 1.25f);
  h->Damage(3, true, -1);
  ASSERT_EQ(hooks.calls.size(), 2u);
  EXPECT_EQ(hooks.calls[0].id, Hp::kEffectHitEnemy);
  EXPECT_EQ(hooks.calls[0].text, "12.5");
  EXPECT_FLOAT_EQ(hooks.calls[0].pos.x, 2);
  EXPECT_FLOAT_EQ(hooks.calls[0].pos.y, 1.25f);  // at the attacker's height
  EXPECT_EQ(hooks.calls[1].id, Hp::kEffectHitFriend);
  EXPECT_EQ(hooks.calls[1].text, "3");
}

// The flash time lies between two steps: 0.07 s is not over after three (0.06 s) but is after four
// (0.08 s).
TEST_F(HpTest, FlashLastsTheSharedSeventyMillisecondsAndSparesTheBar) {
  auto* unit = Spawn(Melee(), true, {0, 0});
  unit->speed = 0;
  // A bar added after creation keeps its own look.
  auto* barObj = scene->CreateObject("HpProgesBar", &unit->transform());
  auto* barSprite = barObj->AddComponent<engine::render::SpriteRenderer>();
  unit->Damage(1, false, 0);
  EXPECT_FLOAT_EQ(unit->body->GetFloat("_FlashAmount"), 1);
  Steps(3);  // 0.06 s
  EXPECT_FLOAT_EQ(unit->body->GetFloat("_FlashAmount"), 1);
  Steps(1);  // 0.08 s
  EXPECT_FLOAT_EQ(unit->body->GetFloat("_FlashAmount"), 0);
  EXPECT_FLOAT_EQ(barSprite->GetFloat("_FlashAmount"), 0);
}

TEST_F(HpTest, MaterialIsPerUnitAndSkipsProgesBarChildren) {
  auto* obj = scene->CreateObject("base");
  // The object is inactive while it is put together, so Hp collects its renderers on activation,
  // when the child is already in place.
  obj->SetActive(false);
  auto* look = obj->AddComponent<engine::render::SpriteRenderer>();
  // The lower-case name with a suffix still marks the child as part of the bar.
  auto* bar = scene->CreateObject("progesbar_fill", &obj->transform)->AddComponent<engine::render::SpriteRenderer>();
  auto* h = obj->AddComponent<Hp>();
  obj->SetActive(true);
  EXPECT_EQ(h->newMaterial.rendererCount(), 1u);
  // One change to the shared material must reach the body, while the bar keeps its default white.
  h->newMaterial.SetColor("_Color", engine::Color(1, 0, 0));
  EXPECT_EQ(look->GetColor("_Color"), engine::Color(1, 0, 0));
  EXPECT_EQ(bar->GetColor("_Color"), engine::Color::White());
}

// With ShowDefault off, a reset hides the bar and the first damage shows it again; with it on, the
// bar stays visible through a reset. Either way the reset fills it with the full hit points.
TEST_F(HpTest, BarShowsPointsAndFollowsShowDefault) {
  auto* obj = scene->CreateObject("base");
  obj->SetActive(false);
  auto* barObj = scene->CreateObject("ProgesBar", &obj->transform);
  auto* bar = barObj->AddComponent<FakeBar>();
  auto* h = obj->AddComponent<Hp>();
  obj->SetActive(true);
  ASSERT_EQ(h->healthBar(), bar);
  h->hp = 50;
  h->ResetHp();
  EXPECT_FALSE(barObj->activeSelf());  // ShowDefault off
  EXPECT_EQ(bar->resets, 1);
  EXPECT_NEAR(bar->now.ToDouble(), 50, 1e-6);
  h->Damage(20, true, 0);
  EXPECT_TRUE(barObj->activeSelf());
  h->ChekHp();
  EXPECT_NEAR(bar->now.ToDouble(), 30, 1e-6);
  EXPECT_NEAR(bar->full.ToDouble(), 50, 1e-6);
  h->ShowDefault = true;
  h->ResetHp();
  EXPECT_TRUE(barObj->activeSelf());
  EXPECT_NEAR(bar->now.ToDouble(), 50, 1e-6);
}

// Texts are the shortest usual form: no trailing zeros, no float noise behind 0.1, and a capital E
// with a signed exponent for very large values.
TEST(FloatTextTest, DefaultNumberForms) {
  EXPECT_EQ(BattleHooks::FloatText(10), "10");
  EXPECT_EQ(BattleHooks::FloatText(12.5f), "12.5");
  EXPECT_EQ(BattleHooks::FloatText(0.1f), "0.1");
  EXPECT_EQ(BattleHooks::FloatText(1e20f), "1E+20");
  EXPECT_EQ(BattleHooks::FloatText(-3), "-3");
}

}  // namespace
