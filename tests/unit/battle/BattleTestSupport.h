/*
 * Gives battle tests a scene they can step by hand and a field whose contents they can read
 * directly. BattleTest installs the scene and a FakeField as the current ones; Spawn and Dummy
 * then create fighters and bare targets in that scene. Time moves only through Steps and Seconds,
 * and the rounds of firing, hit-point checks and searching run only if a test has added a
 * BattleTick through StartTick. HookLog can be put beside this to record the effects and sounds
 * requested.
 */
#pragma once
// A real scene with physics layers loaded, a battle running, and a small battle field that keeps
// two side lists and optional bases with the merge arena's search rules.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/physics/Layers.h"
#include "game/battle/BattleField.h"
#include "game/battle/BattleHooks.h"
#include "game/battle/Characater.h"
#include "game/battle/Gun.h"
#include "game/battle/Hp.h"
#include "game/battle/TargetSearch.h"
#include "game/battle/UnitDef.h"
#include "game/shell/GameManager.h"

class FakeField : public IBattleField {
public:
  std::vector<Characater*> sides[2];  // [0] player, [1] enemy
  Hp* bases[2] = {nullptr, nullptr};
  // Backs the reference returned by FindTargets, so a result lasts only until the next call for
  // the same side.
  std::vector<Hp*> scratch[2];
  TargetSearchCache cache;
  int ends[2] = {0, 0};
  int rewards = 0;
  std::vector<engine::Vec2> rewardPositions;
  int findTargetsCalls = 0;

  Hp* FindNearEnemySoldier(engine::Vec2 pos, float rangeX, RangeY rangeY, bool fwd, const CanTargetFn& can) override {
    return Near(1, pos, rangeX, rangeY, fwd, can);
  }
  Hp* FindNearPlayerSoldier(engine::Vec2 pos, float rangeX, RangeY rangeY, bool fwd, const CanTargetFn& can) override {
    return Near(0, pos, rangeX, rangeY, fwd, can);
  }
  // Returns units strictly closer than distance, whatever their hit points or active state. Bases
  // are not included, so a caller that wants them has to ask through Base.
  const std::vector<Hp*>& FindTargets(bool enemySide, engine::Vec2 pos, float distance) override {
    ++findTargetsCalls;
    auto& out = scratch[enemySide];
    out.clear();
    for (auto* u : sides[enemySide])
      if (engine::Vec2::Distance(pos, u->transform().position().xy()) < distance) out.push_back(u);
    return out;
  }
  const std::vector<Characater*>& Units(bool enemySide) override { return sides[enemySide]; }
  Hp* Base(bool enemySide) override { return bases[enemySide]; }
  // The null test keeps a missing target from matching an empty base slot.
  bool IsMergeBase(const Hp* t) const override { return t && (t == bases[0] || t == bases[1]); }
  void Add(bool enemySide, Characater* u) override { sides[enemySide].push_back(u); }
  void Remove(bool enemySide, Characater* u) override {
    auto& v = sides[enemySide];
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i] == u) {
        v.erase(v.begin() + static_cast<long>(i));
        // Counts a side as beaten only when a removal empties its list; removing a unit that is
        // not listed changes nothing.
        if (v.empty()) ++ends[enemySide];
        return;
      }
  }
  void AddReward(const BigDouble& amount, engine::Vec2 pos) override {
    rewards += amount.ToInt();
    rewardPositions.push_back(pos);
  }

private:
  // Picks between the nearest unit and the side's base. The base must be alive, active, accepted
  // by the filter and within the x reach, but its height is not tested. It is then measured by x
  // alone and the unit by full distance: from (0, 0), a base at (3, 10) counts as 3 and beats a
  // unit at (2, 3), which counts as about 3.6. A tie goes to the unit.
  Hp* Near(int side, engine::Vec2 pos, float rangeX, RangeY rangeY, bool fwd, const CanTargetFn& can) {
    Characater* unit = TargetSearch::FindNear(sides[side], pos, rangeX, rangeY, fwd, can, cache);
    Hp* base = bases[side];
    const bool usable = base && base->nowHp > BigDouble(0) && base->gameObject().activeInHierarchy() &&
                        (!can || can(base)) &&
                        TargetSearch::InRangeX(pos, base->transform().position().xy(), rangeX, fwd);
    if (!usable) return unit;
    if (!unit) return base;
    const float bx = std::fabs(base->transform().position().x - pos.x);
    return bx < engine::Vec2::Distance(pos, unit->transform().position().xy()) ? base : unit;
  }
};

// The battle's tick, as the merge arena runs it every fixed step: fire, check hit points (units,
// then bases), search again; enemy side first each time.
class BattleTick : public engine::Cloneable<BattleTick> {
public:
  FakeField* field = nullptr;

protected:
  // The loops over units run on copies of the side lists, because a death calls Remove and would
  // invalidate an iterator on the list itself. Bases are checked in array order, the player's
  // first.
  void FixedUpdate() override {
    if (!GameManager::playing || !field) return;
    for (int side : {1, 0})
      for (auto* u : std::vector<Characater*>(field->sides[side])) u->Fire();
    for (int side : {1, 0})
      for (auto* u : std::vector<Characater*>(field->sides[side])) u->UpdataDamage();
    for (auto* b : field->bases)
      if (b) b->ChekHp();
    for (int side : {1, 0})
      for (auto* u : std::vector<Characater*>(field->sides[side])) u->FindTarget();
  }
};

// Records what the units ask of the effects and sounds.
struct HookLog {
  std::vector<BattleHooks::Call> calls;
  BattleHooks::Listener previous;
  HookLog() {
    previous = BattleHooks::SetListener([this](const BattleHooks::Call& c) { calls.push_back(c); });
  }
  ~HookLog() { BattleHooks::SetListener(previous); }
  int Count(const std::string& site, int id) const {
    int n = 0;
    for (auto& c : calls)
      if (c.site == site && c.id == id) ++n;
    return n;
  }
};

class BattleTest : public ::testing::Test {
protected:
  static constexpr float kStep = 0.02f;
  std::unique_ptr<engine::Scene> scene;
  FakeField field;

  void SetUp() override {
    ASSERT_TRUE(engine::PhysicsSettings::LoadAndApply(std::string(LASHKAR_SOURCE_DIR) + "/content/physics.json"));
    scene = std::make_unique<engine::Scene>(7);
    engine::Scene::SetCurrent(scene.get());
    IBattleField::SetCurrent(&field);
    GameManager::playing = true;
  }
  // The field is detached before the scene goes, so objects destroyed with the scene find no
  // current field. The scene itself stays current until its destruction is done.
  void TearDown() override {
    GameManager::playing = false;
    IBattleField::SetCurrent(nullptr);
    scene.reset();
    engine::Scene::SetCurrent(nullptr);
  }

  // Runs the battle tick before every unit's own step.
  void StartTick() { scene->CreateObject("tick")->AddComponent<BattleTick>()->field = &field; }

  // Fixed steps of 0.02 s, one per frame.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) scene->Frame(kStep);
  }
  // Rounds, because a quotient slightly below a whole number would otherwise lose a step: 0.56 s
  // is 28 steps.
  void Seconds(float s) { Steps(static_cast<int>(std::lround(s / kStep))); }

  static UnitDef Melee(float rangeX = 1, float fireRate = 1) {
    UnitDef s;
    s.name = "melee";
    s.sprites = {"ui/circle"};
    s.colliderRadius = 0.3f;
    s.speed = 2;
    s.gun.kind = GunDef::Kind::Melee;
    s.gun.rangeX = rangeX;
    s.gun.rangeY = 0;
    s.gun.fireRate = fireRate;
    return s;
  }
  static UnitDef Ranged(GunDef::Kind kind, float rangeX = 6, float fireRate = 1) {
    UnitDef s = Melee(rangeX, fireRate);
    s.name = "ranged";
    s.gun.kind = kind;
    ProjectileDef p;
    p.sprite = "ui/arrow";
    // Arrows and mortar shells take this number as their flight time in seconds, unlike the direct
    // shell, for which a larger number is faster.
    p.speed = kind == GunDef::Kind::Direct ? 10.f : 0.5f;
    p.delayDamage = 0.1f;
    p.timeAlive = 0.5f;
    p.area = 1.5f;
    s.gun.projectile = p;
    s.gun.muzzle = {0, 0};
    s.gun.targetOffsetY = 0;
    return s;
  }

  // A live unit copied from a template made from that definition, born at pos facing the other side.
  Characater* Spawn(const UnitDef& def, bool enemy, engine::Vec2 pos, BigDouble hp = 100, BigDouble damage = 10) {
    // The unit is on its side's list in the field once this returns, but it has not started: a
    // test that wants it to act calls StartGame. Hit points and damage are set before Born so that
    // it enters the battle with them.
    engine::GameObject* tmpl = BuildUnitTemplate(*scene, def);
    engine::GameObject* obj = scene->Instantiate(*tmpl);
    auto* unit = obj->GetComponent<Characater>();
    unit->hp = hp;
    unit->gun->damage = damage;
    unit->Born(enemy, nullptr, pos, engine::Vec3(pos.x + (enemy ? -1.f : 1.f), pos.y, 0), nullptr);
    return unit;
  }

  // A plain target with hit points only (no gun, no movement).
  Hp* Dummy(engine::Vec2 pos, BigDouble hp = 100, const std::string& tag = "Enemy") {
    // The target is not known to the field. For searches to find it, a test has to put it into
    // field.bases.
    engine::GameObject* obj = scene->CreateObject("dummy");
    obj->tag = tag;
    obj->transform.localPosition = {pos.x, pos.y, 0};
    auto* h = obj->AddComponent<Hp>();
    h->hp = hp;
    h->ResetHp();
    return h;
  }
};
