#pragma once
// One combat unit of either battle: a ground soldier or an aircraft with one gun. Every fixed
// step it moves (or flies), lets its gun aim, reload and fire, and takes its draw order from its
// height. It faces right while its horizontal scale is positive.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/DrawList.h"
#include "engine/render/SpriteRenderer.h"
#include "game/battle/BattleField.h"
#include "game/battle/Hp.h"

class Gun;
class MergeSoldierData;  // the arena's soldier record (game/merge); only carried here
class UpgradeData;       // the soldier's level track (game/progress); only carried here

class Characater : public engine::Cloneable<Characater, Hp> {
public:
  enum class Model { Ground = 0, AirCraft = 1 };
  enum class State { Rotating = 0, Reloading = 1, Fire = 2, Move = 3 };

  std::string Name;
  engine::render::Sprite icon;
  engine::Transform* root = nullptr;
  engine::render::SortingGroup* sorting = nullptr;
  int type = 0;
  Model model = Model::Ground;
  int powerNeeded = 10;
  bool isEnemy = false;
  State state = State::Move;
  engine::Rigidbody2D* rigi = nullptr;
  engine::Animator* _ani = nullptr;
  float speed = 2;
  engine::Vec2 targetMove;
  engine::Vec2 airRangeX{-3, 3};
  engine::Vec2 airRangeY{3, 3};
  float airMoveSpeed = 2;
  float airAttackDistance = 0.6f;
  Gun* gun = nullptr;
  float fireRate = 2;
  engine::Vec2 rangFire{2, 2};
  BigDouble killCoin = 5;
  engine::render::SpriteRenderer* body = nullptr;
  engine::Color friendClr = engine::Color::White();
  engine::Color enemyClr = engine::Color::White();
  int effectDeath = 0;
  int effectMerge = 3;
  int death_sfx = 0;
  float cash = 0;
  engine::Vec2 airCenter;
  engine::Vec2 airReturnPosition;
  float airDirection = 1;
  float airPathY = 0;
  engine::RaycastHit2D ray;
  engine::Vec2 posCash;
  IUnitOwner* _merge = nullptr;
  const MergeSoldierData* data = nullptr;
  UpgradeData* category = nullptr;

  // Birth at start facing target for side _isEnemy; the caller has set hp and the gun's damage.
  void Born(bool _isEnemy, const MergeSoldierData* _data, engine::Vec2 start, engine::Vec3 target, IUnitOwner* merge);
  void StartGame();
  void Fire();
  void UpdataDamage() { ChekHp(); }
  void FindTarget();
  void ReStart();
  void Clear();
  Hp* target() const;

  void Hit() override;
  void Dead() override;

  // Aircraft path, pure functions of the fields.
  float GetAirMinX() const;
  float GetAirMaxX() const;
  engine::Vec2 GetAirReturnPosition() const;
  engine::Vec2 GetAirPathPosition(float x) const;
  engine::Vec2 GetForwardAirPathPosition() const;
  void SetAirPathY();

  // Facing is the sign of the horizontal scale; its magnitude and the vertical scale stay.
  bool FacingRight() const { return transform().localScale.x > 0; }
  void Face(bool right);
  static int DrawOrder(float y) { return static_cast<int>(y * -100.f); }

  void RemapReferences(const engine::CloneMap& map) override;

protected:
  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;

private:
  void GroundStep();
  void AircraftStep();
  void ApplyDrawOrder();
  void StopBody();
  bool BlockedByAlly(engine::Vec2 to);
  void PatrolStep();
  void FlyToPathStep();
  void FlyToTargetStep(Hp* t);
  void Attack();
  void SideDefaults();
  engine::Vec2 Pos() const { return transform().position().xy(); }
};
