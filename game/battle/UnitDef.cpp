/*
 * Turns a JSON list of units into UnitDef records, and a record into an inactive object tree to be
 * copied. LoadUnitDefs reads the file and ParseUnitDefs walks the list, with one reader for each
 * level: unit, gun, projectile. The readers check ranges as they go, and BuildUnitTemplate relies
 * on that instead of checking again. Each reader begins with a default record and passes its
 * members as fallbacks, so an omitted optional key keeps the value written in the struct.
 */
#include "game/battle/UnitDef.h"

#include <cctype>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "game/base/WorldSprite.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "game/battle/ArrowBullet.h"
#include "game/battle/Characater.h"
#include "game/battle/DirectBullet.h"
#include "game/battle/Gun.h"
#include "game/battle/JetExhaustEffect.h"
#include "game/battle/MortarBullet.h"

namespace {

// A missing key yields the fallback only when it is not required. A key that is present must hold
// exactly two numbers, so [1] and [1, 2, 3] both fail.
engine::Vec2 ReadVec2(const ContentNode& n, const std::string& key, engine::Vec2 fallback, bool required) {
  if (!required && !n.Has(key)) return fallback;
  const auto v = n.Required<std::vector<double>>(key);
  if (v.size() != 2) n.Fail(key, "expected two numbers");
  return {static_cast<float>(v[0]), static_cast<float>(v[1])};
}

float Positive(const ContentNode& n, const std::string& key, float v) {
  // Written as a negation so that NaN fails as well; a test for v <= 0 would let it through.
  if (!(v > 0)) n.Fail(key, "must be greater than 0");
  return v;
}

float NotNegative(const ContentNode& n, const std::string& key, float v) {
  if (!(v >= 0)) n.Fail(key, "must not be negative");
  return v;
}

engine::Color ReadColor(const ContentNode& n, const std::string& key) {
  if (!n.Has(key)) return engine::Color::White();
  const auto text = n.Required<std::string>(key);
  // Seven characters are the # and six digits, nine are the # and eight. "#ff9090" passes, while
  // "ff9090" and the short form "#f99" are refused.
  const bool hex = (text.size() == 7 || text.size() == 9) && text[0] == '#';
  bool digits = hex;
  // The loop starts after the # and stops at the first bad digit. The cast matters because
  // isxdigit is undefined for negative char values, which non-ASCII text can produce.
  for (size_t i = 1; digits && i < text.size(); ++i) digits = std::isxdigit(static_cast<unsigned char>(text[i])) != 0;
  if (!digits) n.Fail(key, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
  return engine::Color::FromHex(text.c_str());
}

GunDef::Kind ReadKind(const ContentNode& n) {
  const auto k = n.Required<std::string>("kind");
  if (k == "melee") return GunDef::Kind::Melee;
  if (k == "areaMelee") return GunDef::Kind::AreaMelee;
  if (k == "arrow") return GunDef::Kind::Arrow;
  if (k == "direct") return GunDef::Kind::Direct;
  if (k == "mortar") return GunDef::Kind::Mortar;
  // Fail has to leave by exception: no return follows it here, and the other readers carry on as
  // if the value had passed.
  n.Fail("kind", "expected \"melee\", \"areaMelee\", \"arrow\", \"direct\" or \"mortar\", not \"" + k + "\"");
}

ProjectileDef ReadProjectile(const ContentNode& n, GunDef::Kind kind) {
  ProjectileDef p;
  p.sprite = n.Required<std::string>("sprite");
  p.size = ReadVec2(n, "size", p.size, false);
  if (!(p.size.x > 0 && p.size.y > 0)) n.Fail("size", "must be greater than 0");
  p.speed = Positive(n, "speed", n.Required<float>("speed"));
  p.timeAlive = NotNegative(n, "timeAlive", n.Optional<float>("timeAlive", p.timeAlive));
  // The arc keys are read only for shells that use them, and area only for a mortar. A direct
  // shell keeps the struct's defaults for all three, and BuildUnitTemplate does not copy them for
  // it.
  const bool arcs = kind == GunDef::Kind::Arrow || kind == GunDef::Kind::Mortar;
  if (arcs) {
    p.height = NotNegative(n, "height", n.Optional<float>("height", p.height));
    p.delayDamage = NotNegative(n, "delayDamage", n.Optional<float>("delayDamage", p.delayDamage));
  }
  if (kind == GunDef::Kind::Mortar) p.area = Positive(n, "area", n.Required<float>("area"));
  p.pool = n.Optional<int>("pool", p.pool);
  if (p.pool < 0) n.Fail("pool", "must not be negative");
  n.Finish();
  return p;
}

GunDef ReadGun(const ContentNode& n) {
  GunDef g;
  g.kind = ReadKind(n);
  g.rangeX = Positive(n, "rangeX", n.Required<float>("rangeX"));
  g.rangeY = NotNegative(n, "rangeY", n.Optional<float>("rangeY", g.rangeY));
  g.fireRate = Positive(n, "fireRate", n.Required<float>("fireRate"));
  const auto moment = n.Optional<std::string>("hitMoment", "immediate");
  if (moment != "immediate" && moment != "animation")
    n.Fail("hitMoment", "expected \"immediate\" or \"animation\", not \"" + moment + "\"");
  g.hitOnAnimation = moment == "animation";
  // hitTime is read only for "animation"; an immediate gun keeps the default, which nothing in the
  // template uses because no firing clip is built for it.
  if (g.hitOnAnimation)
    g.hitTime = NotNegative(n, "hitTime", n.Optional<float>("hitTime", g.hitTime));
  g.damageSfx = n.Optional<int>("damageSfx", g.damageSfx);
  g.aims = n.Optional<bool>("aims", g.aims);
  g.rotationSpeed = NotNegative(n, "rotationSpeed", n.Optional<float>("rotationSpeed", g.rotationSpeed));
  g.targetOffsetY = n.Optional<float>("targetOffsetY", g.targetOffsetY);
  g.countShoot = n.Optional<int>("countShoot", g.countShoot);
  if (g.countShoot < 1) n.Fail("countShoot", "must be at least 1");
  g.muzzle = ReadVec2(n, "muzzle", g.muzzle, false);
  g.targetTypes = n.Optional<std::vector<int>>("targetTypes", g.targetTypes);
  for (int t : g.targetTypes)
    if (t < 0 || t > 2) n.Fail("targetTypes", "soldier types are 0, 1 and 2");
  // After this, projectile is set exactly when the gun is ranged. BuildUnitTemplate depends on it:
  // it tests only projectile, then takes whatever is neither arrow nor direct for a mortar.
  if (g.ranged()) {
    g.projectile = ReadProjectile(n.Object("projectile"), g.kind);
  } else if (n.Has("projectile")) {
    n.Fail("projectile", "a melee gun launches no projectile");
  }
  n.Finish();
  return g;
}

UnitDef ReadUnit(const ContentNode& n) {
  UnitDef u;
  u.name = n.Required<std::string>("name");
  if (u.name.empty()) n.Fail("name", "must not be empty");
  u.type = n.Required<int>("type");
  if (u.type < 0 || u.type > 2) n.Fail("type", "soldier types are 0, 1 and 2");
  const auto model = n.Required<std::string>("model");
  if (model != "ground" && model != "aircraft") n.Fail("model", "expected \"ground\" or \"aircraft\", not \"" + model + "\"");
  u.aircraft = model == "aircraft";
  u.sprites = n.Required<std::vector<std::string>>("sprites");
  if (u.sprites.empty()) n.Fail("sprites", "needs at least one sprite");
  u.size = ReadVec2(n, "size", u.size, true);
  if (!(u.size.x > 0 && u.size.y > 0)) n.Fail("size", "must be greater than 0");
  u.colliderRadius = Positive(n, "colliderRadius", n.Required<float>("colliderRadius"));
  u.speed = NotNegative(n, "speed", n.Required<float>("speed"));
  u.friendColor = ReadColor(n, "friendColor");
  u.enemyColor = ReadColor(n, "enemyColor");
  u.effectDeath = n.Optional<int>("effectDeath", u.effectDeath);
  u.deathSfx = n.Optional<int>("deathSfx", u.deathSfx);
  u.sortingLayer = n.Optional<int>("sortingLayer", u.sortingLayer);
  u.showHpBar = n.Optional<bool>("showHpBar", u.showHpBar);
  // Without this block an aircraft flies with the default band; a ground unit carries the same
  // defaults, but may not set them.
  if (n.Has("air")) {
    if (!u.aircraft) n.Fail("air", "only an aircraft has a patrol band");
    const ContentNode a = n.Object("air");
    u.airRangeX = ReadVec2(a, "rangeX", u.airRangeX, false);
    u.airRangeY = ReadVec2(a, "rangeY", u.airRangeY, false);
    u.airMoveSpeed = NotNegative(a, "moveSpeed", a.Optional<float>("moveSpeed", u.airMoveSpeed));
    u.airAttackDistance = NotNegative(a, "attackDistance", a.Optional<float>("attackDistance", u.airAttackDistance));
    a.Finish();
  }
  u.gun = ReadGun(n.Object("gun"));
  n.Finish();
  return u;
}

void SetSprite(engine::render::SpriteRenderer& sr, const std::string& name, engine::Vec2 size) {
  SetAtlasSprite(sr, name, size, "Unit template");
}

int NamedLayer(const char* name) {
  const int l = engine::LayerMask::NameToLayer(name);
  return l < 0 ? 0 : l;
}

// Makes the parts common to all shells: an inactive object with the B component, and a child that
// carries the sprite. The picture is a separate object so that the shell can move or turn it
// through its arrow pointer without turning itself. B needs the members speed, timeAlive, arrow
// and activeArrow.
template <class B>
B* BuildShell(engine::Scene& scene, engine::Transform* parent, const ProjectileDef& p) {
  engine::GameObject* obj = scene.CreateObject("Shell", parent);
  obj->SetActive(false);
  obj->layer = NamedLayer("Bullet");
  auto* shell = obj->AddComponent<B>();
  shell->speed = p.speed;
  shell->timeAlive = p.timeAlive;
  engine::GameObject* look = scene.CreateObject("Arrow", &obj->transform);
  SetSprite(*look->AddComponent<engine::render::SpriteRenderer>(), p.sprite, p.size);
  shell->arrow = &look->transform;
  shell->activeArrow = true;
  return shell;
}

}  // namespace

std::vector<UnitDef> ParseUnitDefs(const nlohmann::json& j, const std::string& file) {
  const ContentNode root(j, file, "");
  std::vector<UnitDef> out;
  std::set<std::string> names;
  const auto units = root.Array("units");
  for (size_t i = 0; i < units.size(); ++i) {
    UnitDef u = ReadUnit(units[i]);
    // insert reports false for a name already seen, so the error points at the later of the two
    // units. The comparison is exact, so names that differ only in case count as different.
    if (!names.insert(u.name).second) units[i].Fail("name", "\"" + u.name + "\" is used by an earlier unit");
    out.push_back(std::move(u));
  }
  root.Finish();
  return out;
}

std::vector<UnitDef> LoadUnitDefs(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw ContentError(path.string() + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  nlohmann::json j;
  // Syntax errors are turned into ContentError, so a caller handles an unreadable file, bad JSON
  // and bad values with a single catch.
  try {
    j = nlohmann::json::parse(ss.str());
  } catch (const nlohmann::json::parse_error& e) {
    throw ContentError(path.string() + ": not valid JSON: " + e.what());
  }
  return ParseUnitDefs(j, path.string());
}

engine::GameObject* BuildUnitTemplate(engine::Scene& scene, const UnitDef& def) {
  using engine::GameObject;
  GameObject* obj = scene.CreateObject(def.name);
  obj->SetActive(false);  // a template: only its copies live

  auto* unit = obj->AddComponent<Characater>();
  unit->Name = def.name;
  unit->type = def.type;
  unit->model = def.aircraft ? Characater::Model::AirCraft : Characater::Model::Ground;
  unit->state = Characater::State::Move;
  unit->speed = def.speed;
  unit->friendClr = def.friendColor;
  unit->enemyClr = def.enemyColor;
  unit->effectDeath = def.effectDeath;
  unit->death_sfx = def.deathSfx;
  unit->ShowDefault = def.showHpBar;
  unit->airRangeX = def.airRangeX;
  unit->airRangeY = def.airRangeY;
  unit->airMoveSpeed = def.airMoveSpeed;
  unit->airAttackDistance = def.airAttackDistance;
  // Fire rate and range are stored on the unit and again on its gun below; a change to how one is
  // filled must be made to the other.
  unit->fireRate = def.gun.fireRate;
  unit->rangFire = {def.gun.rangeX, def.gun.rangeY};
  unit->material.SetFloat("_FlashAmount", 0);

  unit->sorting = obj->AddComponent<engine::render::SortingGroup>();
  unit->sorting->sortingLayer = def.sortingLayer;
  unit->rigi = obj->AddComponent<engine::Rigidbody2D>();
  // Without gravity and with rotation fixed, a unit neither falls nor gets spun round by
  // collisions.
  unit->rigi->SetGravityScale(0);
  unit->rigi->SetFixedRotation(true);
  obj->AddComponent<engine::CircleCollider2D>()->radius = def.colliderRadius;

  GameObject* look = scene.CreateObject("Body", &obj->transform);
  unit->root = &look->transform;
  // The first sprite sits on Body itself and the others on its children, so they all follow when
  // Body is moved or flipped. Three sprites get the orders 0, 1 and 2, which draws later ones on
  // top.
  for (size_t i = 0; i < def.sprites.size(); ++i) {
    GameObject* part = i == 0 ? look : scene.CreateObject("Part" + std::to_string(i), &look->transform);
    auto* sr = part->AddComponent<engine::render::SpriteRenderer>();
    SetSprite(*sr, def.sprites[i], def.size);
    sr->sortingOrder = static_cast<int>(i);
    if (i == 0) unit->body = sr;
  }

  // An aircraft trails flame and smoke from its own body.
  if (def.aircraft) obj->AddComponent<JetExhaustEffect>();

  const GunDef& g = def.gun;
  // The gun hangs from the unit, beside Body and not under it, so changes to Body's transform do
  // not reach the gun or its muzzle.
  GameObject* gunObj = scene.CreateObject("Gun", &obj->transform);
  auto* gun = gunObj->AddComponent<Gun>();
  unit->gun = gun;
  gun->melle = !g.ranged();
  gun->area = g.kind == GunDef::Kind::AreaMelee;
  gun->rifle = !g.hitOnAnimation;
  gun->fireRate = g.fireRate;
  gun->rangeX = g.rangeX;
  gun->rangeY = g.rangeY;
  gun->rotationSpeed = g.rotationSpeed;
  gun->targetOffsetY = g.targetOffsetY;
  gun->countShoot = g.countShoot;
  gun->damage_sfx = g.damageSfx;
  gun->rotion = g.aims;
  // Only an aiming gun gets a root to turn. The muzzle is a child of the same object, so the point
  // where shots start swings round with it.
  gun->root = g.aims ? &gunObj->transform : nullptr;
  // The set drops repeats and makes order irrelevant: [2, 0, 0] turns on the first and third flags
  // and leaves the second off. An empty list leaves all three off.
  const std::set<int> types(g.targetTypes.begin(), g.targetTypes.end());
  gun->targetSoldier01 = types.count(0) > 0;
  gun->targetSoldier02 = types.count(1) > 0;
  gun->targetSoldier03 = types.count(2) > 0;
  GameObject* muzzle = scene.CreateObject("Muzzle", &gunObj->transform);
  muzzle->transform.localPosition = {g.muzzle.x, g.muzzle.y, 0};
  gun->posShoot = &muzzle->transform;

  if (g.hitOnAnimation) {
    auto* ani = gunObj->AddComponent<engine::Animator>();
    auto idle = std::make_shared<engine::AnimationClip>("Idle", 1.f, true);
    // The clip lasts twice the hit time, which puts the event at its middle: 0.25 gives a clip of
    // 0.5 seconds. A hit time of 0 gives 0.02 seconds, so the length never drops to zero.
    auto fire = std::make_shared<engine::AnimationClip>("Damage", std::max(g.hitTime, 0.01f) * 2, false);
    fire->AddEvent(g.hitTime, Gun::kHitEvent);
    ani->AddState("Idle", idle);
    ani->AddState("Damage", fire);
    ani->SetDefaultState("Idle");
    // This is the only way back to Idle set up here. Its exit time lies beyond the hit event
    // halfway through the clip, so the return does not cut the hit off.
    engine::AnimatorTransition back;
    back.from = "Damage";
    back.to = "Idle";
    back.hasExitTime = true;
    back.exitTime = 1;
    ani->AddTransition(back);
    gun->ani = ani;
  }

  if (g.projectile) {
    const ProjectileDef& p = *g.projectile;
    Bulllet* shell = nullptr;
    if (g.kind == GunDef::Kind::Arrow) {
      auto* a = BuildShell<ArrowBullet>(scene, &obj->transform, p);
      a->heigth = p.height;
      a->delayDamage = p.delayDamage;
      // Of the three shells only the arrow gets a collider, as large as its sprite. Being a
      // trigger it reports overlaps without pushing anything, and the kinematic body leaves its
      // flight to code instead of forces.
      auto* box = a->gameObject().AddComponent<engine::BoxCollider2D>();
      box->size = p.size;
      box->isTrigger = true;
      auto* rb = a->gameObject().AddComponent<engine::Rigidbody2D>();
      rb->SetBodyType(engine::RigidbodyType2D::Kinematic);
      a->box = box;
      shell = a;
    } else if (g.kind == GunDef::Kind::Direct) {
      shell = BuildShell<DirectBullet>(scene, &obj->transform, p);
    } else {
      auto* m = BuildShell<MortarBullet>(scene, &obj->transform, p);
      m->heigth = p.height;
      m->delayDamage = p.delayDamage;
      m->area = p.area;
      shell = m;
    }
    // The shell was built under the unit, so copying the unit's tree copies its shell template
    // too.
    gun->bullet.template_ = shell;
    gun->bullet.parent = nullptr;  // shells fly in the world, not with the unit
    gun->bullet.lengthItems = p.pool;
  }
  return obj;
}
