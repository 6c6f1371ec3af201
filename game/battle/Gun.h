#pragma once
// A unit's weapon: searches the nearest allowed enemy, turns its barrel, counts down its reload
// and deals damage directly (melee, one target or an area in front) or by launching shells from
// its pool. Ranges are measured from the unit that carries it (the gun's parent).
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "game/base/tools/ObjectPool.h"
#include "game/battle/BattleField.h"
#include "game/economy/BigDouble.h"

class Bulllet;
class Hp;

class Gun : public engine::Cloneable<Gun> {
public:
  enum class State { Reloading = 0, Fire = 1 };
  // The event a firing clip sends at its hit moment.
  static constexpr const char* kHitEvent = "SubmitDamage";

  engine::Transform* root = nullptr;      // turns to aim; may be absent
  engine::Transform* posShoot = nullptr;  // muzzle; a ranged gun must have one
  engine::Transform* objectMain = nullptr;
  engine::Animator* ani = nullptr;
  Korvel::Tool::ObjectPool<Bulllet> bullet;
  bool melle = false;
  bool area = false;
  bool rotion = true;
  bool rifle = false;
  bool isEnemy = false;
  bool forceTarget = false;
  bool filterTargetTypes = false;
  bool targetSoldier01 = true, targetSoldier02 = true, targetSoldier03 = true;
  State state = State::Reloading;
  std::string targetTag = "Enemy";
  float fireRate = 3;
  float rangeX = 5;
  float rangeY = 0;
  float rotationSpeed = 720;
  float targetOffsetY = 1.2f;
  BigDouble damage = 10;
  BigDouble countShoot = 1;
  int damage_sfx = 0;
  engine::Ref<Hp> target;
  float cash = 0;
  std::vector<Hp*> targets;

  Gun() = default;
  Gun(const Gun& other);  // configuration; the copy's pool is made by its own Init

  // owner is not used.
  void Init(bool _isEnemy, engine::Component* owner);
  bool UpdateState();
  void UpdateReloading();
  bool Fire();
  void SubmitDamage();
  void FindTarget();

  bool InTargetRange(Hp* _target) const;
  bool CanDamage(Hp* _target) const;
  bool CanTarget(Hp* _target) const { return CanDamage(_target); }
  bool ChekTarget() const;
  bool ChekTargetMerge() const { return ChekTarget(); }
  engine::Vec2 GetTargetPoint(Hp* _target) const;
  void AimAt(engine::Vec2 point);
  void AimAtTarget();
  void AimForward();
  bool InTargetXRange(engine::Vec2 point) const;
  bool InTargetYRange(engine::Vec2 point) const;
  RangeY GetTargetRangeY() const;

  bool AllowFire() const { return state == State::Fire && ChekTarget(); }
  bool AllowMove() const { return state == State::Fire && !ChekTarget(); }
  void RestFire() {
    state = State::Reloading;
    cash = fireRate;
  }
  bool GetArrow() const { return !isEnemy; }
  static float FindDegree(engine::Vec2 start, engine::Vec2 _target);
  void FireBase(engine::Vec2 point);
  bool UseTargetTypeFilter() const { return filterTargetTypes || !targetSoldier01 || !targetSoldier02 || !targetSoldier03; }
  float range() const { return rangeX; }

  void RemapReferences(const engine::CloneMap& map) override;

private:
  engine::Vec2 MainPos() const;
  engine::Vec2 MuzzlePos() const;
  void TurnRootTowards(float wantedDegrees);
  void MeleeDamage();
  void RangedDamage();
  bool eventBound_ = false;
};
