#pragma once
// Hit points of anything that can be hit: a combat unit or a side's base. Damage only lowers the
// points and marks a change; the battle's check (ChekHp) later decides between a hit reaction and
// death, so every hit of one step counts before anything dies.
#include "engine/core/Coroutine.h"
#include "engine/core/Object.h"
#include "game/base/tools/ObjectPool.h"
#include "game/battle/HealthBar.h"
#include "game/battle/UnitMaterial.h"
#include "game/economy/BigDouble.h"

class Hp : public engine::Cloneable<Hp>, public Korvel::Tool::ObjectPoolInterface {
public:
  // Length of the white hit flash; one wait shared by every unit (the arena's delayEffectDamage).
  static constexpr float kFlashSeconds = 0.07f;
  // Hit effects of the effect list, by the side of the attacker.
  static constexpr int kEffectHitEnemy = 1;   // Soldier_Hit_Enemy: a friendly attacker hit an enemy
  static constexpr int kEffectHitFriend = 2;  // Soldier_Hit_Friend: an enemy attacker hit a friend

  bool ShowDefault = false;
  BigDouble hp = 100;
  BigDouble nowHp = 100;
  bool change = false;
  engine::Component* progesbar = nullptr;  // an IHealthBar; found among the children when not set
  UnitMaterial material;                   // the template's values
  UnitMaterial newMaterial;                // this object's own copy, bound to its sprites

  // Pool item: in use while the object is active; hiding deactivates it.
  bool GetState() override { return gameObject().activeSelf(); }
  void Hide() override { gameObject().SetActive(false); }

  // isEnemy and y belong to the attacker (or its shell).
  virtual void Damage(const BigDouble& value, bool isEnemy, float y);
  virtual void Hit() {}
  virtual void Dead() {}
  virtual void UpdateHp();

  void ChekHp();
  void ResetHp();

  engine::Vec3 GetPos() const { return transform().position() + engine::Vec3(0, 2, 0); }
  engine::Vec2 GetPos2() const { return GetPos().xy(); }

  IHealthBar* healthBar() const { return dynamic_cast<IHealthBar*>(progesbar); }

  void RemapReferences(const engine::CloneMap& map) override;

protected:
  // Creation: this object's own material for every sprite below it except the health bar's.
  void Awake() override;
  void ShowBar(bool on);

private:
  engine::Coroutine Flash();
};
