// The tap-to-fire tower, the shells' smoke trail, the timed movers, and the lane battle as a field.
#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "game/base/tools/Resources.h"
#include "game/battle/BaseEnemy.h"
#include "game/battle/LaneBattleField.h"
#include "game/battle/MortarBullet.h"
#include "game/battle/MortarTower.h"
#include "game/battle/SpawnCharacter.h"

namespace {

using MiscTest = BattleTest;

// The pool holds idle shells next to flying ones, so a shell counts only while its GetState() is
// true. The number therefore falls again when a shell lands: through the tower test it reads 1, 0,
// 0 and then 1.
int Launched(Korvel::Tool::ObjectPool<Bulllet>& pool) {
  int n = 0;
  pool.ForEach([&](Bulllet* b) { n += b->GetState() ? 1 : 0; });
  return n;
}

// Follows one full cycle of the tower: a first shot without a tap, a wait in Find, a tap that
// starts the reload, and the shot that ends it. The steps build on each other, since each count of
// shells relies on the earlier shell being gone.
TEST_F(MiscTest, TowerFiresOnceItsReloadIsOverAndATapIsOnIt) {
  scene->CreateObject("camera")->AddComponent<engine::render::Camera>();
  engine::GameObject* shellObj = scene->CreateObject("towerShell");
  shellObj->SetActive(false);
  auto* shellTmpl = shellObj->AddComponent<MortarBullet>();
  shellTmpl->speed = 0.5f;
  shellTmpl->delayDamage = 0;
  shellTmpl->timeAlive = 0;

  engine::GameObject* towerObj = scene->CreateObject("tower");
  // The tower is kept inactive while its collider, target, gun and rate are filled in. Activating
  // it at the end runs its setup, whose results (the detached marker and the Reloading state) are
  // checked right after, so a field set later would come too late for it.
  towerObj->SetActive(false);
  auto* marker = scene->CreateObject("marker", &towerObj->transform);
  marker->transform.localPosition = {0, 4, 0};
  towerObj->AddComponent<engine::CircleCollider2D>()->radius = 1;
  auto* tower = towerObj->AddComponent<MortarTower>();
  tower->target = &marker->transform;
  tower->gun.template_ = shellTmpl;
  tower->gun.lengthItems = 2;
  tower->fireRate = 1;
  towerObj->SetActive(true);
  EXPECT_EQ(marker->transform.parent(), nullptr);  // the marker stays put when the tower turns
  EXPECT_EQ(tower->state, MortarTower::State::Reloading);

  Steps(2);  // ready at once: the first shell leaves
  EXPECT_EQ(Launched(tower->gun), 1);
  EXPECT_EQ(tower->state, MortarTower::State::Find);
  // The marker at (0, 4) lies at 90 degrees from the tower at the origin. The tower's rotation is
  // that angle less 90, so 0 is expected.
  EXPECT_NEAR(towerObj->transform.rotation(), -90 + 90, 1e-3);  // marker straight above

  // Press and release get a step each, so the tower sees them one after the other. A tap thus also
  // lets two steps of game time pass.
  auto tap = [&](engine::Vec2 screen) {
    scene->input.Queue({engine::InputEvent::Kind::TouchDown, screen});
    Steps(1);
    scene->input.Queue({engine::InputEvent::Kind::TouchUp, screen});
    Steps(1);
  };
  tap({1000, 200});  // far from the tower: nothing
  EXPECT_EQ(tower->state, MortarTower::State::Find);
  // Waiting until the first shell is gone means that a later count of 1 can only be a new shot.
  Seconds(0.6f);
  EXPECT_EQ(Launched(tower->gun), 0);  // the first shell has landed and gone
  tap({540, 960});                      // the screen centre is the tower
  EXPECT_EQ(tower->state, MortarTower::State::Reloading);
  // The two waits bracket the reload at a fireRate of 1: no shell 0.2 s after the tap, one shell
  // after 0.4 s.
  Seconds(0.2f);
  EXPECT_EQ(Launched(tower->gun), 0);  // the reload has not run out yet
  Seconds(0.2f);
  EXPECT_EQ(Launched(tower->gun), 1);
  EXPECT_EQ(tower->state, MortarTower::State::Find);
}

TEST_F(MiscTest, ShellsCarryTheSmokeTrailWhenTheResourceExists) {
  auto* archer = Spawn(Ranged(GunDef::Kind::Arrow), false, {0, 0});
  // Without the resource nothing is attached.
  Bulllet* bare = archer->gun->bullet.Items[0];
  bare->Born(false, 1, {0, 0}, nullptr, {3, 0});
  EXPECT_EQ(bare->transform().Find(Bulllet::SmokeTrailResourcePath), nullptr);

  Resources::Register(Bulllet::SmokeTrailResourcePath,
                      [](engine::Scene& s) { return s.CreateObject("trail template"); });
  // Item 1 has not been born yet, so its first birth happens with the resource in place, while
  // item 0 had its first birth without it.
  Bulllet* shell = archer->gun->bullet.Items[1];
  shell->Born(false, 1, {0, 0}, nullptr, {3, 0});
  engine::Transform* trail = shell->transform().Find(Bulllet::SmokeTrailResourcePath);
  ASSERT_NE(trail, nullptr);
  EXPECT_TRUE(trail->gameObject().activeSelf());
  shell->Hide();
  shell->Born(false, 1, {0, 0}, nullptr, {3, 0});
  int trails = 0;
  // Find would return one match and hide a duplicate, so the children are counted by name; each
  // match adds 1.
  for (auto* c : shell->transform().children()) trails += c->gameObject().name == Bulllet::SmokeTrailResourcePath;
  EXPECT_EQ(trails, 1);  // attached once, at creation
  // Resources is reached through static calls, so a maker left registered could reach later tests.
  // It is replaced by one that yields null before the reset.
  Resources::Register(Bulllet::SmokeTrailResourcePath, [](engine::Scene&) { return static_cast<engine::GameObject*>(nullptr); });
  Resources::Reset();
}

TEST_F(MiscTest, TimedMoverFliesUpItsOwnAxisAndHidesAfterItsTime) {
  auto* obj = scene->CreateObject("mover");
  obj->SetActive(false);
  auto* mover = obj->AddComponent<DirectEnemy>();
  mover->speed = 2;
  mover->timeAlive = 1;
  mover->Born({1, 1, 0}, {0, 0, -90});  // up turned to +x
  Seconds(0.5f);
  // Half a second at speed 2 is 1 unit, all of it along x, so x goes from 1 to 2 and y stays 1.
  EXPECT_NEAR(obj->transform.position().x, 2, 0.05);
  EXPECT_NEAR(obj->transform.position().y, 1, 1e-3);
  Seconds(0.6f);
  EXPECT_FALSE(obj->activeSelf());
  // A second birth brings the hidden mover back with its hit points restored: 60 damage leaves it
  // active, and 40 more, 100 in all, hides it.
  mover->Born({0, 0, 0}, {0, 0, 0});
  mover->Damage(60);
  EXPECT_TRUE(obj->activeSelf());
  mover->Damage(40);
  EXPECT_FALSE(obj->activeSelf());
}

TEST_F(MiscTest, LaneSidesAnswerTheUnitsOfTheLaneBattle) {
  auto* friends = scene->CreateObject("friends")->AddComponent<SpawnCharacter>();
  auto* enemies = scene->CreateObject("enemies")->AddComponent<SpawnCharacter>();
  enemies->isEnemy = true;
  enemies->transform().localPosition = {12, 0, 0};
  // Each side is its own final target, so the side object itself is the base that the other side
  // shoots at.
  friends->SetFinalTarget(friends);
  enemies->SetFinalTarget(enemies);
  enemies->hp = 50;
  // The current hit points are reset after hp is set, so they start from 50, the value the later
  // check compares with.
  enemies->ResetHp();
  LaneBattleField lane(friends, enemies);
  // The lane must be the current field before the archer is spawned, because a unit joins its side
  // through the current field as it is born.
  IBattleField::SetCurrent(&lane);
  auto* archer = Spawn(Ranged(GunDef::Kind::Direct, 6), false, {8, 3});
  EXPECT_EQ(friends->count, 1);  // born into its side
  archer->StartGame();
  // Standing still at x 8, the archer is 12 - 8 = 4 from the enemy base, inside its reach of 6.
  archer->speed = 0;
  // The enemy base is in reach along x alone: the archer shoots it.
  Seconds(0.1f);
  ASSERT_EQ(archer->target(), enemies);
  EXPECT_EQ(archer->state, Characater::State::Fire);
  enemies->DamageUnit();
  friends->DamageUnit();
  Seconds(1);
  enemies->UpdateState();
  EXPECT_LT(enemies->nowHp.ToDouble(), 50);
  // A lane side's area search includes its base.
  EXPECT_EQ(lane.FindTargets(true, {11, 0}, 2), (std::vector<Hp*>{enemies}));
  archer->Damage(1000, true, 0);
  friends->UpdateState();
  EXPECT_EQ(friends->count, 0);
  EXPECT_TRUE(friends->alives.empty());
}

}  // namespace
