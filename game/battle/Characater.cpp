/*
 * Runs a combat unit from birth to death, with one fixed-step state machine for ground units and
 * another for aircraft. Born sets side, layer and position and enters the unit in the field's
 * list; StartGame then turns its colliders into triggers and puts aircraft on patrol. While the
 * game is playing, the gun supplies the target and its readiness, and `state` decides between
 * moving, patrolling and attacking. Ground units move through their body's velocity, aircraft by
 * setting their position with the body held still. Dead hides the unit, takes it off the list and
 * reports the death.
 */
#include "game/battle/Characater.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Layers.h"
#include "game/base/GameState.h"
#include "game/battle/BattleHooks.h"
#include "game/battle/Bulllet.h"
#include "game/battle/Gun.h"

namespace {
constexpr float kProbeAhead = 0.75f;   // the blocking probe starts this far in front
constexpr float kProbeSide = 0.25f;    // and this far towards the target's height
constexpr float kProbeLength = 0.25f;
constexpr float kArrived = 0.05f;      // an aircraft this close to its path is back on it

// Returns `to` itself once it is within reach, so a step can't overshoot: from 0 to 1 with maxStep
// 0.4 the positions are 0.4, 0.8 and 1.
engine::Vec2 MoveTowards(engine::Vec2 from, engine::Vec2 to, float maxStep) {
  const engine::Vec2 d = to - from;
  const float len = d.Length();
  if (len <= maxStep || len == 0) return to;
  return from + d / len * maxStep;
}

// The result is negative for an unknown name; Born tests for that and leaves the object's layer as
// it was.
int LayerOf(const char* name) {
  const int layer = engine::LayerMask::NameToLayer(name);
  if (layer < 0) engine::log::Warning(std::string("Characater: no physics layer named ") + name);
  return layer;
}
}  // namespace

void Characater::RemapReferences(const engine::CloneMap& map) {
  Hp::RemapReferences(map);
  root = map.Remap(root);
  sorting = map.Remap(sorting);
  rigi = map.Remap(rigi);
  _ani = map.Remap(_ani);
  gun = map.Remap(gun);
  body = map.Remap(body);
}

void Characater::SideDefaults() {
  airDirection = isEnemy ? -1.f : 1.f;
}

void Characater::Awake() {
  Hp::Awake();
  if (!rigi) rigi = GetComponent<engine::Rigidbody2D>();
  if (gun) {
    // The unit's own fire rate and range replace whatever the gun was configured with.
    gun->Init(isEnemy, this);
    gun->fireRate = fireRate;
    gun->rangeX = rangFire.x;
    gun->rangeY = rangFire.y;
  }
  if (model == Model::AirCraft) {
    // A provisional path around the place where the object woke; Born lays it again around the
    // real start.
    airCenter = Pos();
    SetAirPathY();
    airReturnPosition = {airCenter.x + (isEnemy ? std::min(airRangeX.x, airRangeX.y) : std::max(airRangeX.x, airRangeX.y)),
                         airPathY};
    SideDefaults();
    state = State::Reloading;
  }
}

void Characater::OnDestroy() {
  if (gun && !gun->destroyed()) gun->bullet.Clear();
  // A unit destroyed before it died (a board cleared, a scene torn down) must not stay in its
  // side's list, where the next search would read it.
  if (auto* field = IBattleField::Current()) field->Remove(isEnemy, this);
}

// ---- aircraft path ----

float Characater::GetAirMinX() const { return airCenter.x + std::min(airRangeX.x, airRangeX.y); }
float Characater::GetAirMaxX() const { return airCenter.x + std::max(airRangeX.x, airRangeX.y); }
engine::Vec2 Characater::GetAirReturnPosition() const { return GetAirPathPosition(airReturnPosition.x); }
engine::Vec2 Characater::GetAirPathPosition(float x) const {
  return {engine::Clamp(x, GetAirMinX(), GetAirMaxX()), airPathY};
}
engine::Vec2 Characater::GetForwardAirPathPosition() const {
  // Forward is the left end of the path for enemies and the right end for friends.
  return {isEnemy ? GetAirMinX() : GetAirMaxX(), airPathY};
}
void Characater::SetAirPathY() {
  airPathY = scene().random.Range(std::min(airRangeY.x, airRangeY.y), std::max(airRangeY.x, airRangeY.y));
}

// ---- life ----

void Characater::Face(bool right) {
  engine::Vec3& s = transform().localScale;
  s.x = right ? std::fabs(s.x) : -std::fabs(s.x);
}

void Characater::Born(bool _isEnemy, const MergeSoldierData* _data, engine::Vec2 start, engine::Vec3 target,
                      IUnitOwner* merge) {
  _merge = merge;
  data = _data;
  // The test is strict, so a target straight above or below makes the unit face left.
  Face(start.x < target.x);
  isEnemy = _isEnemy;
  gameObject().SetActive(true);
  const bool melee = gun && gun->melle;
  // Ranged units of both sides share one layer.
  const int layer = LayerOf(melee ? (isEnemy ? "EnemyMellie" : "FriendMellie") : "EnemyRange");
  if (layer >= 0) gameObject().layer = layer;
  newMaterial.SetColor("_Color", isEnemy ? enemyClr : friendClr);
  gameObject().tag = isEnemy ? "Enemy" : "Friend";
  gameObject().name = gameObject().tag;
  if (gun) gun->isEnemy = isEnemy;
  transform().SetPosition({start.x, start.y, 0});
  targetMove = {target.x, target.y};
  if (model == Model::AirCraft) {
    airCenter = start;
    SetAirPathY();
    // The clamp keeps the return point on the path: centre 0, range -3..3 and a target at x 10
    // give 3.
    airReturnPosition = {engine::Clamp(target.x, GetAirMinX(), GetAirMaxX()), airPathY};
    SideDefaults();
    state = State::Reloading;
  }
  ResetHp();
  // Joining the list comes last, so a search can't find the unit before its side, layer and
  // position are set.
  if (auto* field = IBattleField::Current()) field->Add(isEnemy, this);
}

void Characater::StartGame() {
  if (_ani && _ani->HasState("On")) _ani->Play("On");
  if (model == Model::AirCraft) {
    const engine::Vec2 p = GetForwardAirPathPosition();
    transform().SetPosition({p.x, p.y, 0});
    airReturnPosition = p;
    // The direction points outwards at this end; the first PatrolStep runs past the limit, is
    // clamped and turns the aircraft inwards.
    SideDefaults();
    state = State::Rotating;
    StopBody();
  }
  // In the fight units are triggers and nothing listens to a unit touching a unit: allies keep
  // apart by their blocking probe, the lines find each other by searches. Their contacts, a
  // hundred a side at close quarters, would be most of a step; shells still touch them.
  const int unitLayers = engine::LayerMask::GetMask({"FriendMellie", "EnemyMellie", "EnemyRange"});
  for (auto* c : gameObject().GetComponents<engine::Collider2D>()) {
    c->isTrigger = true;
    c->excludeLayers = unitLayers;
  }
  if (model == Model::AirCraft && gun) {
    // The gun has to leave Reloading before AircraftStep starts looking for a target.
    gun->state = Gun::State::Reloading;
    gun->cash = gun->fireRate;
  }
}

void Characater::Fire() {
  if (state == State::Fire && gun) gun->Fire();
}

void Characater::FindTarget() {
  if (gun) gun->FindTarget();
}

void Characater::ReStart() {
  if (gun) gun->bullet.HideAll();
}

void Characater::Clear() {
  if (gun) gun->bullet.Clear();
  if (_merge) _merge->Hide();
}

Hp* Characater::target() const { return gun ? gun->target.get() : nullptr; }

void Characater::Hit() {
  if (_ani && _ani->HasState("Hit")) _ani->Play("Hit");
}

void Characater::Dead() {
  // The position is read before the hiding calls, because the reward and the death effect still
  // need it.
  const engine::Vec2 pos = Pos();
  Hide();
  if (_merge) _merge->Hide();
  if (auto* field = IBattleField::Current()) {
    if (isEnemy) {
      field->Remove(true, this);
      field->AddReward(1, pos);
    } else {
      field->Remove(false, this);
    }
  }
  BattleHooks::ShowDeathEffect(effectDeath, pos);
  BattleHooks::PlayDeathSound(death_sfx);
}

// ---- fixed step ----

void Characater::FixedUpdate() {
  if (model == Model::AirCraft)
    AircraftStep();
  else
    GroundStep();
}

void Characater::StopBody() {
  if (rigi) rigi->SetVelocity({0, 0});
}

void Characater::ApplyDrawOrder() {
  if (sorting) sorting->sortingOrder = DrawOrder(transform().position().y);
}

// Casts a short ray towards `to` from a point in front of the unit. The hit stays in `ray`, where
// GroundStep reads the blocker's height, so nothing may overwrite it in between.
bool Characater::BlockedByAlly(engine::Vec2 to) {
  const engine::Vec2 pos = Pos();
  const engine::Vec2 dir = (to - pos).Normalized();
  // Standing exactly on the goal leaves no direction to probe.
  if (dir.x == 0 && dir.y == 0) return false;
  // The x offset follows the side, not the facing. A friend at (0, 0) with a target at (5, 2)
  // probes from (0.75, 0.25).
  posCash = {pos.x + (isEnemy ? -kProbeAhead : kProbeAhead), pos.y + (pos.y < to.y ? kProbeSide : -kProbeSide)};
  // Our own collider may reach past the probe's origin: the nearest other body is the one that counts.
  ray = engine::Physics2D::RaycastFirstOther(posCash, dir, kProbeLength, 1 << gameObject().layer,
                                             engine::QueryTriggerInteraction::Collide, &gameObject());
  // The layer alone can't tell friend from foe, since ranged units of both sides share one; the
  // tag settles it.
  return ray && ray.collider->gameObject().CompareTag(gameObject().tag) && ray.collider->gameObject().layer == gameObject().layer;
}

void Characater::GroundStep() {
  if (!GameState::playing) {
    StopBody();
    return;
  }
  if (state == State::Fire) {
    StopBody();
    if (gun) {
      gun->UpdateState();
      // The target is checked only when the gun is ready to shoot, so a unit that loses its target
      // during a reload stands still until the reload ends.
      if (gun->state == Gun::State::Fire && !gun->ChekTarget()) state = State::Move;
    } else {
      state = State::Move;
    }
  } else if (state == State::Move) {
    if (gun) gun->FindTarget();
    Hp* t = target();
    engine::Vec2 v;
    if (!t) {
      v = engine::Vec2(1, 0) * (speed * (FacingRight() ? 1.f : -1.f));
    } else {
      const engine::Vec2 pos = Pos();
      const engine::Vec2 tp = t->transform().position().xy();
      Face(tp.x > pos.x);
      if (BlockedByAlly(tp)) {
        const float blockerY = ray.collider->gameObject().transform.position().y;
        // The unit sidesteps at half speed, away from the blocker's height; at equal heights it
        // goes up. With speed 2 that is 1 unit per second.
        v = engine::Vec2(0, pos.y >= blockerY ? 1.f : -1.f) * (speed * 0.5f);
      } else {
        const engine::Vec2 d = tp - pos;
        const float len = d.Length();
        // Two units on the same spot would otherwise divide by a length of zero.
        v = len < 0.00001f ? engine::Vec2{} : d / len * speed;
      }
      // The gun can't be null here, because target() returns null without one. The velocity above
      // still applies for this step; the Fire branch stops the body in the next.
      if (gun->InTargetRange(t)) state = State::Fire;
    }
    if (rigi) rigi->SetVelocity(v);
    if (gun) gun->UpdateReloading();
  }
  ApplyDrawOrder();
}

// The cycle is patrol (Rotating), approach (Move), one attack, then the flight back (Reloading)
// until the path is reached again.
void Characater::AircraftStep() {
  if (!GameState::playing) {
    StopBody();
    return;
  }
  StopBody();  // aircraft move by placing themselves
  if (gun) gun->UpdateReloading();
  switch (state) {
    case State::Rotating:
      PatrolStep();
      // A target is sought only with the gun ready, so the aircraft doesn't leave its patrol just
      // to wait beside an enemy.
      if (gun && gun->state == Gun::State::Fire) {
        gun->FindTarget();
        if (target()) {
          // The place where it left the patrol is where it comes back to.
          airReturnPosition = Pos();
          state = State::Move;
        }
      }
      break;
    case State::Reloading:
      FlyToPathStep();
      break;
    case State::Move: {
      Hp* t = target();
      // The target may have died or been hidden since the last step; the aircraft then turns back
      // within this same step.
      if (!t || t->nowHp <= BigDouble(0) || !t->gameObject().activeInHierarchy()) {
        state = State::Reloading;
        FlyToPathStep();
      } else {
        FlyToTargetStep(t);
        if (gun->InTargetRange(t)) Attack();
      }
      break;
    }
    case State::Fire:
      Attack();
      break;
  }
  ApplyDrawOrder();
}

void Characater::PatrolStep() {
  const engine::Vec2 pos = Pos();
  float nx = pos.x + airDirection * airMoveSpeed * scene().time.fixedDeltaTime;
  if (nx >= GetAirMaxX()) {
    airDirection = -1;
    // Clamping to the end keeps a long step from leaving the range: at x 2.99 with a limit of 3, a
    // move of 0.04 ends at 3, not 3.03.
    nx = GetAirMaxX();
  } else if (nx <= GetAirMinX()) {
    airDirection = 1;
    nx = GetAirMinX();
  }
  Face(nx > pos.x);
  transform().SetPosition({nx, airPathY, 0});
}

void Characater::FlyToPathStep() {
  const engine::Vec2 pos = Pos();
  const engine::Vec2 goal = GetAirReturnPosition();
  Face(goal.x > pos.x);
  const engine::Vec2 next = MoveTowards(pos, goal, speed * scene().time.fixedDeltaTime);
  transform().SetPosition({next.x, next.y, 0});
  // The state changes within kArrived of the goal; the next PatrolStep sets the height to airPathY
  // and so removes the small rest.
  if (engine::Vec2::Distance(next, goal) <= kArrived) state = State::Rotating;
}

void Characater::FlyToTargetStep(Hp* t) {
  const engine::Vec2 pos = Pos();
  const engine::Vec2 tp = t->transform().position().xy();
  const engine::Vec2 away = pos - tp;
  const float len = away.Length();
  // The hover point lies on the side the aircraft comes from: from x 0 to a target at x 4 with
  // distance 0.6 it is x 3.4. Directly on the target there is no such side, so the unit's own side
  // picks one.
  const engine::Vec2 d = len <= 0.00001f ? engine::Vec2(isEnemy ? -1.f : 1.f, 0) : away / len;
  const engine::Vec2 hover = tp + d * airAttackDistance;
  Face(tp.x > pos.x);
  const engine::Vec2 next = MoveTowards(pos, hover, speed * scene().time.fixedDeltaTime);
  transform().SetPosition({next.x, next.y, 0});
}

void Characater::Attack() {
  Hp* t = target();
  if (t && t->nowHp > BigDouble(0) && t->gameObject().activeInHierarchy()) {
    Face(t->transform().position().x > Pos().x);
    gun->Fire();
  }
  // The aircraft turns back whether or not it fired. The state is set before the flight step,
  // since that step may already reach the path and switch to Rotating.
  state = State::Reloading;
  FlyToPathStep();
}
