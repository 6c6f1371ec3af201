// Guns: target filter, ranges, reload cadence, hit moments, area melee, and the three shells.
#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "game/battle/ArrowBullet.h"
#include "game/battle/Bulllet.h"
#include "game/battle/DirectBullet.h"
#include "game/battle/MortarBullet.h"

namespace {

// The gun keeps its shells in a pool and hides spent ones, so only those whose state is on count
// as flying.
int ActiveShells(Gun* gun) {
  int n = 0;
  gun->bullet.ForEach([&](Bulllet* b) { n += b->GetState() ? 1 : 0; });
  return n;
}

class GunTest : public BattleTest {
protected:
  // An enemy soldier that stands still and fights nobody.
  Characater* Standing(engine::Vec2 pos, bool enemy = true, int type = 0) {
    // A reach of 0.01 keeps it from finding anyone at the distances used here, so damage seen in a
    // test comes from the gun under test.
    auto* u = Spawn(Melee(0.01f), enemy, pos);
    u->speed = 0;
    u->type = type;
    u->StartGame();
    return u;
  }
};

struct RangeCase {
  const char* name;
  bool enemyGun;
  float rangeY;
  // Relative to the unit that holds the gun.
  engine::Vec2 offset;
  bool base;
  bool expected;
};

// Range rules one by one. A rangeY of 0 switches the height test off, a positive value limits how
// far up a target may be, a negative one how far down. The x test looks only forward, which is
// left for an enemy gun.
TEST_F(GunTest, RangeTable) {
  const RangeCase cases[] = {
      {"rangeY 0 accepts any height", false, 0, {3, 10}, false, true},
      {"rangeY 2 refuses 10 up", false, 2, {3, 10}, false, false},
      {"rangeY 2 accepts its edge", false, 2, {3, 2}, false, true},
      {"rangeY -2 accepts -2", false, -2, {3, -2}, false, true},
      {"rangeY -2 refuses past -2", false, -2, {3, -2.01f}, false, false},
      {"never behind, however close", false, 0, {-0.1f, 0}, false, false},
      {"reach end included", false, 0, {5, 0}, false, true},
      {"past the reach", false, 0, {5.1f, 0}, false, false},
      {"a base needs only the x test", false, 2, {3, 10}, true, true},
      {"a base behind is out", false, 2, {-1, 0}, true, false},
      {"enemy gun looks left", true, 0, {-3, 0}, false, true},
      {"enemy gun never right", true, 0, {1, 0}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Away from the origin, so a check that forgot to subtract the gun's own position would fail.
    auto* u = Spawn(Melee(5), c.enemyGun, {10, 20});
    u->gun->rangeY = c.rangeY;
    Hp* t = Dummy(engine::Vec2(10, 20) + c.offset);
    // The base goes into the slot of the side the gun attacks; being registered there is what
    // exempts it from the height test.
    if (c.base) field.bases[c.enemyGun ? 0 : 1] = t;
    EXPECT_EQ(u->gun->InTargetRange(t), c.expected);
    u->gun->target = t;
    EXPECT_EQ(u->gun->ChekTarget(), c.expected);
    // Empties both slots so that the next case's target is not taken for a base.
    field.bases[0] = field.bases[1] = nullptr;
  }
}

// Each condition is broken alone and then restored, so a false result can have only one cause.
TEST_F(GunTest, TargetCheckFailsForDeadOrHiddenTargets) {
  auto* u = Spawn(Melee(5), false, {0, 0});
  Hp* t = Dummy({2, 0});
  u->gun->target = t;
  EXPECT_TRUE(u->gun->ChekTarget());
  t->nowHp = 0;
  EXPECT_FALSE(u->gun->ChekTarget());
  t->nowHp = 5;
  t->gameObject().SetActive(false);
  EXPECT_FALSE(u->gun->ChekTarget());
  t->gameObject().SetActive(true);
  // The object is active and has hit points again at this point, so only the destruction can make
  // the next check fail.
  scene->Destroy(&t->gameObject());
  Steps(1);
  EXPECT_FALSE(u->gun->ChekTarget());  // destroyed: the reference reads as none
}

TEST_F(GunTest, TypeFilter) {
  auto* u = Spawn(Melee(5), false, {0, 0});
  Gun* g = u->gun;
  // The type-1 unit stands nearest, then type 2, then type 0. A search that ignored the filter
  // would pick type 1.
  auto* type0 = Standing({3, 0}, true, 0);
  auto* type1 = Standing({1, 0}, true, 1);
  auto* type2 = Standing({2, 0}, true, 2);
  Hp* base = Dummy({4, 0});
  EXPECT_FALSE(g->UseTargetTypeFilter());
  // Turning off a single type is enough to switch the filter on. This flag governs type 1; plain
  // targets without a type, and null, still pass.
  g->targetSoldier02 = false;
  EXPECT_TRUE(g->UseTargetTypeFilter());
  EXPECT_TRUE(g->CanDamage(type0));
  EXPECT_FALSE(g->CanDamage(type1));
  EXPECT_TRUE(g->CanDamage(type2));
  EXPECT_TRUE(g->CanDamage(base));
  EXPECT_TRUE(g->CanDamage(nullptr));
  g->FindTarget();
  EXPECT_EQ(g->target.get(), type2);  // the nearer type-1 unit is skipped
  // All the flags are on again, so without filterTargetTypes the filter would be off. With it on,
  // type 7 is refused because no flag covers it.
  g->targetSoldier02 = true;
  g->filterTargetTypes = true;
  type2->type = 7;
  EXPECT_FALSE(g->CanDamage(type2));  // no such type under the filter
  EXPECT_TRUE(g->CanDamage(type1));
}

// Steps one at a time and notes the step of each hit. 150 steps are 3 s, and a reload of 0.5 s is
// 25 steps, so about six shots are expected and each gap may be one step off.
TEST_F(GunTest, FiresAtMostOncePerFireRate) {
  HookLog hooks;
  StartTick();
  auto* u = Spawn(Melee(2, 0.5f), false, {0, 0});
  // Enough hit points to outlast the whole run, since a dead base would end the shooting.
  Hp* base = Dummy({1, 0}, 1e6);
  field.bases[1] = base;
  u->StartGame();
  std::vector<int> shots;
  for (int step = 0; step < 150; ++step) {
    // The log only grows, so the calls from this index on belong to the current step.
    const size_t before = hooks.calls.size();
    Steps(1);
    for (size_t i = before; i < hooks.calls.size(); ++i)
      if (hooks.calls[i].site == "Hp.Damage") shots.push_back(step);
  }
  ASSERT_GE(shots.size(), 5u);
  EXPECT_LE(shots.front(), 2);
  for (size_t i = 1; i < shots.size(); ++i) {
    // 0.5 s, to the step: the reload counts down in the step of the shot when the tick fired first.
    EXPECT_GE(shots[i] - shots[i - 1], 24) << i;
    EXPECT_LE(shots[i] - shots[i - 1], 26) << i;
  }
  // Ties the log to the damage dealt: six shots of 10 would leave 999940.
  EXPECT_NEAR(base->nowHp.ToDouble(), 1e6 - 10.0 * static_cast<double>(shots.size()), 1e-3);
}

// A shot needs both the Fire state and a target. A successful one changes the state to Reloading,
// loads cash with the fire rate as the time left to wait, and for a plain melee gun deals its
// damage at once.
TEST_F(GunTest, FireNeedsReadinessAndATarget) {
  auto* u = Spawn(Melee(5, 1), false, {0, 0});
  Gun* g = u->gun;
  Hp* t = Dummy({2, 0});
  g->target = t;
  g->state = Gun::State::Reloading;
  EXPECT_FALSE(g->Fire());
  g->state = Gun::State::Fire;
  EXPECT_TRUE(g->Fire());
  EXPECT_EQ(g->state, Gun::State::Reloading);
  EXPECT_FLOAT_EQ(g->cash, 1);
  EXPECT_NEAR(t->nowHp.ToDouble(), 90, 1e-6);
  // Ready again, so that only the missing target can refuse the shot.
  g->state = Gun::State::Fire;
  g->target = nullptr;
  EXPECT_FALSE(g->Fire());
}

// With hitOnAnimation, Fire only starts the blow and the damage comes 0.2 s later. The checks fall
// at 0.02 s (nothing yet), 0.32 s (one hit) and 0.72 s (still one hit).
TEST_F(GunTest, AnimationHitLandsAtTheClipsEvent) {
  UnitDef def = Melee(5, 1);
  def.gun.hitOnAnimation = true;
  def.gun.hitTime = 0.2f;
  auto* u = Spawn(def, false, {0, 0});
  Hp* t = Dummy({2, 0});
  field.bases[1] = t;  // the gun searches again after firing: it must find the same target
  u->gun->target = t;
  u->gun->state = Gun::State::Fire;
  ASSERT_TRUE(u->gun->Fire());
  Steps(1);
  EXPECT_NEAR(t->nowHp.ToDouble(), 100, 1e-6);
  Seconds(0.3f);
  EXPECT_NEAR(t->nowHp.ToDouble(), 90, 1e-6);
  Seconds(0.4f);  // still inside the 1 s reload
  EXPECT_NEAR(t->nowHp.ToDouble(), 90, 1e-6);  // one event per shot
}

// Calls SubmitDamage directly, so neither reload nor timing plays a part. The reach of 2 is
// measured as a true distance, and a victim must have a larger x than the attacker: the unit at
// (0, 1) is near enough but level, and is spared.
TEST_F(GunTest, AreaMeleeHitsEverythingInFrontWithinReach) {
  UnitDef def = Melee(2);
  def.gun.kind = GunDef::Kind::AreaMelee;
  auto* u = Spawn(def, false, {0, 0});
  auto* target = Standing({1, 0});
  auto* diagonal = Standing({1.9f, 0.5f});  // 1.96 away
  auto* far = Standing({2.1f, 0});
  auto* behind = Standing({-0.5f, 0});
  auto* level = Standing({0, 1});  // not strictly in front
  auto* ally = Standing({0.5f, 0}, false);
  // FakeField::FindTargets returns units only, so the gun has to take the base in separately.
  Hp* base = Dummy({1.5f, 0});
  field.bases[1] = base;
  u->gun->target = target;
  u->gun->SubmitDamage();
  EXPECT_NEAR(target->nowHp.ToDouble(), 90, 1e-6);
  EXPECT_NEAR(diagonal->nowHp.ToDouble(), 90, 1e-6);
  EXPECT_NEAR(base->nowHp.ToDouble(), 90, 1e-6);
  EXPECT_NEAR(far->nowHp.ToDouble(), 100, 1e-6);
  EXPECT_NEAR(behind->nowHp.ToDouble(), 100, 1e-6);
  EXPECT_NEAR(level->nowHp.ToDouble(), 100, 1e-6);
  EXPECT_NEAR(ally->nowHp.ToDouble(), 100, 1e-6);
  // The list is working space for one blow; left filled, it would keep pointers to units that may
  // be gone by the next.
  EXPECT_TRUE(u->gun->targets.empty());
  // A plain melee gun hits its target only.
  u->gun->area = false;
  u->gun->SubmitDamage();
  EXPECT_NEAR(target->nowHp.ToDouble(), 80, 1e-6);
  EXPECT_NEAR(diagonal->nowHp.ToDouble(), 90, 1e-6);
}

// One call to Fire releases all three shells, and the damage is not shared out among them: 100 - 3
// * 10 = 70.
TEST_F(GunTest, ShotOfThreeLeavesTogetherWithFullDamageEach) {
  UnitDef def = Ranged(GunDef::Kind::Direct, 6);
  def.gun.countShoot = 3;
  auto* u = Spawn(def, false, {0, 0});
  u->gun->countShoot = 3;
  Hp* base = Dummy({4, 3});
  field.bases[1] = base;
  u->gun->target = base;
  u->gun->state = Gun::State::Fire;
  ASSERT_TRUE(u->gun->Fire());
  EXPECT_EQ(ActiveShells(u->gun), 3);
  Seconds(1);
  EXPECT_NEAR(base->nowHp.ToDouble(), 70, 1e-6);
  EXPECT_EQ(ActiveShells(u->gun), 0);
}

TEST_F(GunTest, ArrowFliesAndHitsTheFirstEnemyItTouches) {
  auto* archer = Spawn(Ranged(GunDef::Kind::Arrow, 6), false, {0, 0});
  archer->StartGame();
  auto* enemy = Standing({4, 0});
  Steps(1);
  archer->gun->target = enemy;
  archer->gun->state = Gun::State::Fire;
  ASSERT_TRUE(archer->gun->Fire());
  ASSERT_EQ(ActiveShells(archer->gun), 1);
  // The flight lasts 0.5 s, so after 0.2 s the arrow has covered less than half the way; after 0.7
  // s it must have arrived.
  Seconds(0.2f);
  EXPECT_NEAR(enemy->nowHp.ToDouble(), 100, 1e-6);
  Seconds(0.5f);
  EXPECT_NEAR(enemy->nowHp.ToDouble(), 90, 1e-6);
  EXPECT_NEAR(archer->nowHp.ToDouble(), 100, 1e-6);  // its own side is never hit
  EXPECT_EQ(ActiveShells(archer->gun), 0);   // hidden at the hit
}

// An arrow flies over its own melee line without touching it, and still touches (and hits) the
// other side's units, ranged ones included.
TEST_F(GunTest, ArrowsTouchOnlyTheOtherSidesLayers) {
  for (const bool enemySide : {false, true}) {
    SCOPED_TRACE(enemySide ? "enemy archer" : "friendly archer");
    // Mirrors the layout, so both archers shoot forward past a friend at distance 1 to a target at
    // distance 2.
    const float dir = enemySide ? -1.f : 1.f;
    auto* archer = Spawn(Ranged(GunDef::Kind::Arrow, 6), enemySide, {0, 0});
    archer->StartGame();
    auto* ownMelee = Standing({dir * 1.f, 0}, enemySide);
    // A ranged unit, since its layer may differ from that of melee units. The tiny reach stops it
    // from shooting back.
    auto* target = Spawn(Ranged(GunDef::Kind::Arrow, 0.01f), !enemySide, {dir * 2.f, 0});
    target->speed = 0;
    target->StartGame();
    Steps(1);
    archer->gun->target = target;
    archer->gun->state = Gun::State::Fire;
    ASSERT_TRUE(archer->gun->Fire());
    engine::Collider2D* arrow = nullptr;
    // Hidden shells in the pool have colliders too; only the one in flight is wanted.
    archer->gun->bullet.ForEach([&](Bulllet* b) {
      if (b->GetState()) arrow = b->GetComponent<engine::Collider2D>();
    });
    ASSERT_NE(arrow, nullptr);
    bool touchedOwn = false;
    // Contact is sampled after every step, because it may last for only a few of them. 40 steps
    // are 0.8 s, more than the flight takes, and the loop ends early once the arrow is hidden.
    for (int i = 0; i < 40 && ActiveShells(archer->gun) > 0; ++i) {
      Steps(1);
      touchedOwn = touchedOwn || arrow->IsTouching(*ownMelee->GetComponent<engine::Collider2D>());
    }
    EXPECT_FALSE(touchedOwn);
    EXPECT_NEAR(target->nowHp.ToDouble(), 90, 1e-6);
    EXPECT_NEAR(ownMelee->nowHp.ToDouble(), 100, 1e-6);
    // Clears the scene for the mirrored pass; the extra step lets the destruction take effect.
    for (auto* u : {static_cast<Characater*>(archer), ownMelee, target}) scene->Destroy(&u->gameObject());
    Steps(1);
  }
}

// The arc is heigth plus the rise from start to aim point, and a drop adds nothing: aiming from 0
// up to 2 gives 1 + 2 = 3, while aiming down from 3 to 0 stays at 1.
TEST_F(GunTest, ArrowArcsHigherWhenAimedUp) {
  auto* archer = Spawn(Ranged(GunDef::Kind::Arrow, 6), false, {0, 0});
  auto* shell = dynamic_cast<ArrowBullet*>(archer->gun->bullet.EmptyObject());
  ASSERT_NE(shell, nullptr);
  shell->heigth = 1;
  const struct {
    engine::Vec2 from, to;
    float arc;
  } cases[] = {{{0, 3}, {4, 0}, 1}, {{0, 0}, {4, 2}, 3}, {{0, 0}, {4, 0}, 1}};
  for (const auto& c : cases) {
    shell->Born(false, 10, c.from, nullptr, c.to);
    EXPECT_FLOAT_EQ(shell->targetHeigth, c.arc);
    EXPECT_TRUE(shell->GetState());
  }
  // Halfway through the flight the arrow stands at the top of its arc.
  shell->speed = 1;
  // Speed 1 makes this a flight of one second, so 0.5 s is the middle. The shell's own transform
  // follows the ground path, while the height sits on its arrow child.
  shell->Born(false, 10, {0, 0}, nullptr, {4, 2});
  Seconds(0.5f);
  EXPECT_NEAR(shell->transform().position().x, 2, 0.05);
  EXPECT_NEAR(shell->arrow->localPosition.y, 3, 0.15);
}

// The shell is taken from the pool and launched by hand, so its damage is the 25 passed to Born
// and not the gun's 10.
TEST_F(GunTest, DirectShellHomesOnItsTarget) {
  auto* shooter = Spawn(Ranged(GunDef::Kind::Direct, 6), false, {0, 0});
  auto* enemy = Standing({4, 0});
  auto* shell = dynamic_cast<DirectBullet*>(shooter->gun->bullet.EmptyObject());
  ASSERT_NE(shell, nullptr);
  shell->speed = 5;
  shell->Born(false, BigDouble(25), engine::Vec2(0, 0), static_cast<Hp*>(enemy));
  Steps(10);
  enemy->transform().SetPosition({4, 2, 0});  // it moves: the shell follows
  Seconds(1.5f);
  EXPECT_NEAR(enemy->nowHp.ToDouble(), 75, 1e-6);
  EXPECT_TRUE(shell->damageSubmitted);
  EXPECT_FALSE(shell->GetState());
}

// A shell in flight must notice that its target has died, hide on the next step and leave the dead
// unit's hit points alone.
TEST_F(GunTest, DirectShellWhoseTargetDiesHidesWithoutDamage) {
  auto* shooter = Spawn(Ranged(GunDef::Kind::Direct, 6), false, {0, 0});
  auto* enemy = Standing({4, 0});
  shooter->gun->target = enemy;
  shooter->gun->state = Gun::State::Fire;
  ASSERT_TRUE(shooter->gun->Fire());
  Steps(5);
  enemy->Damage(1000, false, 0);
  // No battle tick runs in this test, so the check that turns the damage into a death is called by
  // hand.
  enemy->UpdataDamage();  // dies: hidden
  const BigDouble left = enemy->nowHp;
  Steps(1);
  EXPECT_EQ(ActiveShells(shooter->gun), 0);
  Seconds(1);
  EXPECT_NEAR(enemy->nowHp.ToDouble(), left.ToDouble(), 1e-9);
}

// The blast radius is 1.5 around the aim point: 1.4 away is hit and 1.6 is not. The unit aimed at
// walks away and escapes, the type-2 unit is inside but filtered out, and the ally is on the other
// list.
TEST_F(GunTest, MortarExplodesAfterItsDelayOverTheAimPoint) {
  UnitDef def = Ranged(GunDef::Kind::Mortar, 8);
  def.gun.targetTypes = {0, 1};
  auto* mortar = Spawn(def, false, {0, 0});
  auto* aimed = Standing({5, 0});
  auto* near = Standing({6.4f, 0});       // 1.4 from the aim point
  auto* outside = Standing({6.6f, 0});    // 1.6
  auto* armoured = Standing({5, 0.5f}, true, 2);  // type the gun may not attack
  auto* ally = Standing({5, -0.3f}, false);
  auto* shell = dynamic_cast<MortarBullet*>(mortar->gun->bullet.EmptyObject());
  ASSERT_NE(shell, nullptr);
  // Born is called here without the gun, so the link the shell uses to ask which types it may hurt
  // is set by hand.
  shell->damageFilter = mortar->gun;
  shell->Born(false, 10, {0, 0}, aimed, {5, 0});
  aimed->transform().SetPosition({9, 0, 0});  // the explosion keeps to the aim point
  Seconds(0.56f);                             // flight 0.5 s, then 0.1 s on the ground
  EXPECT_NEAR(near->nowHp.ToDouble(), 100, 1e-6);
  // The victims are looked up once, at the explosion. A search during the flight would pick units
  // by where they stood too early.
  EXPECT_EQ(field.findTargetsCalls, 0);
  Seconds(0.1f);
  EXPECT_EQ(field.findTargetsCalls, 1);
  EXPECT_NEAR(near->nowHp.ToDouble(), 90, 1e-6);
  EXPECT_NEAR(aimed->nowHp.ToDouble(), 100, 1e-6);
  EXPECT_NEAR(outside->nowHp.ToDouble(), 100, 1e-6);
  EXPECT_NEAR(armoured->nowHp.ToDouble(), 100, 1e-6);
  EXPECT_NEAR(ally->nowHp.ToDouble(), 100, 1e-6);
  EXPECT_FALSE(shell->GetState());
  EXPECT_TRUE(shell->targets.empty());
}

TEST_F(GunTest, AimingTurnsTheBarrelAtBoundedSpeed) {
  UnitDef def = Ranged(GunDef::Kind::Direct, 6);
  def.gun.aims = true;
  def.gun.rotationSpeed = 90;
  auto* u = Spawn(def, false, {0, 0});
  Gun* g = u->gun;
  for (int i = 0; i < 10; ++i) {
    // No frame runs in this test, so the step length is set by hand; it stays in force for the
    // loops below.
    scene->time.deltaTime = 0.02f;
    g->AimAt({0, 5});  // straight up: 90 degrees, 1.8 per step
  }
  EXPECT_NEAR(g->root->rotation(), 18, 1e-3);
  // A hundred steps could turn 180 degrees, but the barrel stops at the aim angle. Going back, ten
  // steps of 1.8 take 18 off: 90 - 18 = 72.
  for (int i = 0; i < 100; ++i) g->AimAt({0, 5});
  EXPECT_NEAR(g->root->rotation(), 90, 1e-3);
  for (int i = 0; i < 10; ++i) g->AimForward();
  EXPECT_NEAR(g->root->rotation(), 72, 1e-3);
}

}  // namespace
