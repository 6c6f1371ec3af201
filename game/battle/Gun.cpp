/*
 * Runs a weapon's cycle: find a target, turn the barrel, wait out the reload, then strike directly
 * or launch shells. `cash` is the shared clock: reloading takes the fixed step off it and a shot
 * refills it with fireRate. A rifle submits its damage within the shot, other guns wait for their
 * clip's hit event, and both go through SubmitDamage, which checks the target once more. Init has
 * to come first, since it sets the side and the carrier, sets up the shell pool and binds that
 * event.
 */
#include "game/battle/Gun.h"

#include <cmath>

#include "engine/core/Recycling.h"
#include "engine/core/Scene.h"
#include "game/battle/BattleHooks.h"
#include "game/battle/Bulllet.h"
#include "game/battle/Characater.h"
#include "game/battle/Hp.h"
#include "game/battle/SpawnCharacter.h"
#include "game/battle/TargetSearch.h"

// target and eventBound_ keep their defaults, so a copy has no target until it searches and binds
// the hit event in its own Init. A new setting has to be added to this list by hand, or copies
// lose it.
Gun::Gun(const Gun& other)
    : engine::Cloneable<Gun>(other),
      root(other.root),
      posShoot(other.posShoot),
      objectMain(other.objectMain),
      ani(other.ani),
      melle(other.melle),
      area(other.area),
      rotion(other.rotion),
      rifle(other.rifle),
      isEnemy(other.isEnemy),
      forceTarget(other.forceTarget),
      filterTargetTypes(other.filterTargetTypes),
      targetSoldier01(other.targetSoldier01),
      targetSoldier02(other.targetSoldier02),
      targetSoldier03(other.targetSoldier03),
      state(other.state),
      targetTag(other.targetTag),
      fireRate(other.fireRate),
      rangeX(other.rangeX),
      rangeY(other.rangeY),
      rotationSpeed(other.rotationSpeed),
      targetOffsetY(other.targetOffsetY),
      damage(other.damage),
      countShoot(other.countShoot),
      damage_sfx(other.damage_sfx),
      cash(other.cash) {
  // The pool's settings travel; its copies belong to the original.
  bullet.template_ = other.bullet.template_;
  bullet.parent = other.bullet.parent;
  bullet.lengthItems = other.bullet.lengthItems;
}

void Gun::RemapReferences(const engine::CloneMap& map) {
  root = map.Remap(root);
  posShoot = map.Remap(posShoot);
  objectMain = map.Remap(objectMain);
  ani = map.Remap(ani);
  bullet.template_ = map.Remap(bullet.template_);
  bullet.parent = map.Remap(bullet.parent);
}

// objectMain is replaced by the parent whatever was configured. eventBound_ lets Init run again
// without binding a second handler, which would deal each hit twice. `cash` is left alone.
void Gun::Init(bool _isEnemy, engine::Component* /*owner*/) {
  isEnemy = _isEnemy;
  objectMain = transform().parent() ? transform().parent() : &transform();
  state = State::Reloading;
  if (!melle) bullet.Init();
  if (ani && !eventBound_) {
    ani->OnEvent(kHitEvent, [this] { SubmitDamage(); });
    eventBound_ = true;
  }
}

engine::Vec2 Gun::MainPos() const { return (objectMain ? objectMain : &transform())->position().xy(); }

engine::Vec2 Gun::MuzzlePos() const { return (posShoot ? posShoot : &transform())->position().xy(); }

// Null and targets that are not units pass, so a caller must test for null itself. The flags sort
// units only, and a type outside 0 to 2 is refused once any filter is on.
bool Gun::CanDamage(Hp* _target) const {
  if (!filterTargetTypes && targetSoldier01 && targetSoldier02 && targetSoldier03) return true;
  if (!_target) return true;
  auto* unit = dynamic_cast<Characater*>(_target);
  if (!unit) return true;
  switch (unit->type) {
    case 0: return targetSoldier01;
    case 1: return targetSoldier02;
    case 2: return targetSoldier03;
    default: return false;
  }
}

RangeY Gun::GetTargetRangeY() const {
  // 0 means no vertical limit; the sign of a configured half-window does not matter.
  if (rangeY == 0) return TargetSearch::Unlimited();
  const float r = std::fabs(rangeY);
  return {-r, r};
}

bool Gun::InTargetXRange(engine::Vec2 point) const {
  const float dx = point.x - MainPos().x;
  const float r = std::fabs(rangeX);
  return isEnemy ? (dx >= -r && dx <= 0) : (dx >= 0 && dx <= r);
}

bool Gun::InTargetYRange(engine::Vec2 point) const {
  const float dy = point.y - MainPos().y;
  const RangeY w = GetTargetRangeY();
  return dy >= w.x && dy <= w.y;
}

bool Gun::InTargetRange(Hp* _target) const {
  if (!_target) return false;
  const engine::Vec2 p = _target->transform().position().xy();
  // The windows of InTargetXRange and InTargetYRange, from one look at where the gun stands.
  const engine::Vec2 d = p - MainPos();
  const float r = std::fabs(rangeX);
  if (!(isEnemy ? (d.x >= -r && d.x <= 0) : (d.x >= 0 && d.x <= r))) return false;
  // Bases count at any height, so a unit well above or below the centre of one can still attack
  // it.
  auto* field = IBattleField::Current();
  if ((field && field->IsMergeBase(_target)) || dynamic_cast<SpawnCharacter*>(_target)) return true;
  const RangeY w = GetTargetRangeY();
  return d.y >= w.x && d.y <= w.y;
}

// The points are tested because Damage leaves a unit at zero active until ChekHp runs.
bool Gun::ChekTarget() const {
  Hp* t = target.get();
  return t && t->nowHp > BigDouble(0) && t->gameObject().activeInHierarchy() && CanDamage(t) && InTargetRange(t);
}

void Gun::FindTarget() {
  auto* field = IBattleField::Current();
  if (!field) {
    target = nullptr;
    return;
  }
  // Without a type filter every target may be damaged: no predicate to call per candidate.
  const CanTargetFn pred = UseTargetTypeFilter() ? CanTargetFn([this](Hp* h) { return CanDamage(h); }) : CanTargetFn();
  const engine::Vec2 pos = MainPos();
  Hp* found = isEnemy ? field->FindNearPlayerSoldier(pos, rangeX, GetTargetRangeY(), false, pred)
                      : field->FindNearEnemySoldier(pos, rangeX, GetTargetRangeY(), true, pred);
  if (target.get() != found) target = found;  // most steps find the one it has
}

engine::Vec2 Gun::GetTargetPoint(Hp* _target) const {
  auto* field = IBattleField::Current();
  const engine::Vec2 p = _target->transform().position().xy();
  // Shots at a base fly level with the muzzle, towards its front.
  if (field && field->IsMergeBase(_target)) return {p.x, MuzzlePos().y + targetOffsetY};
  return {p.x, p.y + targetOffsetY};
}

float Gun::FindDegree(engine::Vec2 start, engine::Vec2 _target) {
  return std::atan2(_target.y - start.y, _target.x - start.x) * 180.f / 3.1415927f;
}

// Takes the shorter way round, at most one step per call. From 350 towards 10 the difference -340
// becomes +20, so at 720 degrees per second and a frame of 1/60 s the barrel goes to 362.
void Gun::TurnRootTowards(float wanted) {
  const float step = rotationSpeed * scene().time.deltaTime;
  const float current = root->rotation();
  float delta = std::fmod(wanted - current, 360.f);
  if (delta > 180.f) delta -= 360.f;
  if (delta < -180.f) delta += 360.f;
  const float next = std::fabs(delta) <= step ? current + delta : current + (delta > 0 ? step : -step);
  root->SetRotation(next);
}

void Gun::AimAt(engine::Vec2 point) {
  if (!rotion || !root) return;
  const engine::Vec2 muzzle = (posShoot ? posShoot : root)->position().xy();
  float wanted = FindDegree(muzzle, point);
  // An enemy's barrel rests pointing left: a target straight to the left is at 180 degrees,
  // becomes 360 and counts as 0, the resting angle.
  if (isEnemy) wanted += 180.f;
  TurnRootTowards(wanted);
}

void Gun::AimForward() {
  if (!rotion || !root) return;
  TurnRootTowards(0);
}

void Gun::AimAtTarget() {
  if (!rotion || !root) return;  // nothing turns: the aim point is not needed
  if (Hp* t = target.get())
    AimAt(GetTargetPoint(t));
  else
    AimForward();
}

void Gun::UpdateReloading() {
  AimAtTarget();
  cash -= scene().time.fixedDeltaTime;
  if (cash < 0) state = State::Fire;
}

// In Fire it only reports whether a valid target is there and leaves the shot to the caller. A
// running reload reports true, and the step that ends it tries to shoot at once.
bool Gun::UpdateState() {
  AimAtTarget();
  if (state == State::Fire) return ChekTarget();
  cash -= scene().time.fixedDeltaTime;
  if (cash < 0) {
    state = State::Fire;
    Fire();
  }
  return true;
}

bool Gun::Fire() {
  if (state != State::Fire || !ChekTarget()) return false;
  AimAtTarget();
  if (rifle)
    SubmitDamage();
  else if (ani)
    ani->Play("Damage");
  state = State::Reloading;
  cash = fireRate;
  // Searching after the shot means that a later hit event of the clip strikes the target found
  // here, which may differ from the one aimed at.
  FindTarget();
  return true;
}

void Gun::FireBase(engine::Vec2 point) {
  AimAt(point);
  if (state == State::Reloading) {
    cash -= scene().time.fixedDeltaTime;
    // Unlike in UpdateState, the shot waits for the next call.
    if (cash < 0) state = State::Fire;
    return;
  }
  if (rifle)
    SubmitDamage();
  else if (ani)
    ani->Play("Damage");
  RestFire();
}

void Gun::SubmitDamage() {
  // The target may have died or left between the clip's start and its hit moment; then there is
  // neither sound nor damage.
  if (!ChekTarget()) return;
  BattleHooks::PlayHitSound(damage_sfx);
  if (melle)
    MeleeDamage();
  else
    RangedDamage();
}

void Gun::MeleeDamage() {
  const float y = transform().position().y;
  if (!area) {
    Hp* t = target.get();
    if (CanDamage(t)) t->Damage(damage, isEnemy, y);
    return;
  }
  auto* field = IBattleField::Current();
  if (!field) return;
  const engine::Vec2 pos = transform().position().xy();
  const bool front = GetArrow();
  auto accept = [&](Hp* h) {
    if (!h || !CanDamage(h)) return false;
    const engine::Vec2 p = h->transform().position().xy();
    // The swing is a half circle round the gun itself, not its carrier; a target at exactly the
    // gun's x is left out.
    if (!(engine::Vec2::Distance(pos, p) < rangeX)) return false;
    return front ? p.x > pos.x : p.x < pos.x;
  };
  // One list for every gun's swing instead of one per gun (the member stays empty between swings).
  static engine::KeptList<Hp*> hits;
  engine::KeptList<Hp*>::Lease list(hits);
  for (Characater* u : field->Units(!isEnemy))
    if (accept(u)) list->push_back(u);
  if (Hp* base = field->Base(!isEnemy); accept(base)) list->push_back(base);
  // Damage starts only after the search loop, so nothing it sets off can disturb the unit list
  // being walked.
  for (Hp* h : *list) h->Damage(damage, isEnemy, y);
  targets.clear();
}

void Gun::RangedDamage() {
  Hp* t = target.get();
  const engine::Vec2 aim = GetTargetPoint(t);
  const engine::Vec2 muzzle = MuzzlePos();
  // A fractional count rounds up: 2.5 launches shells for i = 0, 1 and 2.
  for (int i = 0; BigDouble(i) < countShoot; ++i) {
    if (!bullet.template_) return;  // a ranged gun without a shell template shoots nothing
    Bulllet* shell = bullet.EmptyObject();
    if (!shell) return;
    shell->damageFilter = this;
    shell->Born(isEnemy, damage, muzzle, t, aim);
  }
}
