#pragma once
// Unit templates made from data definitions (content/units/*.json), for the merge arena's soldier records
// and for tests. One file holds a list of units:
//
// {
//   "comment": "...",
//   "units": [{
//     "name": "Swordsman_1",            unique; also the unit's Name
//     "type": 0,                         soldier type 0, 1 or 2 (gun type filters read it)
//     "model": "ground",                 "ground" | "aircraft"
//     "sprites": ["ui/circle"],          body first; later ones are parts drawn over it
//     "size": [0.8, 1.0],                world size of every sprite
//     "colliderRadius": 0.4,
//     "speed": 2,                        world units per second
//     "friendColor": "#ffffff",          optional tints ("#rrggbb" or "#rrggbbaa"), white by default
//     "enemyColor": "#ff9090",
//     "effectDeath": 0, "deathSfx": 0,   optional effect index and sound id
//     "sortingLayer": 0,                 optional
//     "showHpBar": false,                optional: bar visible after a reset
//     "air": {"rangeX": [-3, 3], "rangeY": [3, 3], "moveSpeed": 2, "attackDistance": 0.6},
//                                        optional, aircraft only: patrol band and attack hover
//     "gun": {
//       "kind": "melee",                 "melee" | "areaMelee" | "arrow" | "direct" | "mortar"
//       "rangeX": 1.2,                   forward reach
//       "rangeY": 0.6,                   vertical half-window; 0 = unlimited
//       "fireRate": 1.2,                 seconds between shots, > 0
//       "hitMoment": "immediate",        "immediate" | "animation" (the firing clip's event)
//       "hitTime": 0.25,                 animation only: seconds into the firing clip
//       "damageSfx": 0, "aims": false, "rotationSpeed": 720, "targetOffsetY": 0.5,
//       "countShoot": 1, "muzzle": [0.4, 0.5], "targetTypes": [0, 1, 2]     all optional
//       "projectile": {                  required for arrow, direct and mortar; refused otherwise
//         "sprite": "ui/arrow", "size": [0.4, 0.1],
//         "speed": 0.8,                  arrow and mortar: flight seconds; direct: units per second
//         "timeAlive": 1,                optional: seconds it lies after the flight
//         "height": 1,                   optional, arrow and mortar: arc height
//         "delayDamage": 0.2,            optional, arrow and mortar: wait after landing
//         "area": 1.5,                   mortar only: explosion radius
//         "pool": 4                      optional: shells made at start
//       }
//     }
//   }]
// }
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "game/base/Content.h"

// The definitions read from a unit file: what a template is built from.
struct ProjectileDef {
  std::string sprite;
  engine::Vec2 size{0.3f, 0.1f};
  float speed = 1;
  float timeAlive = 1;
  float height = 1;
  float delayDamage = 0.2f;
  float area = 1;
  int pool = 4;
};

struct GunDef {
  enum class Kind { Melee, AreaMelee, Arrow, Direct, Mortar };
  Kind kind = Kind::Melee;
  float rangeX = 1;
  float rangeY = 0;
  float fireRate = 1;
  bool hitOnAnimation = false;
  float hitTime = 0.25f;
  int damageSfx = 0;
  bool aims = false;
  float rotationSpeed = 720;
  float targetOffsetY = 0.5f;
  int countShoot = 1;
  engine::Vec2 muzzle{0.4f, 0.5f};
  std::vector<int> targetTypes{0, 1, 2};
  std::optional<ProjectileDef> projectile;

  bool ranged() const { return kind == Kind::Arrow || kind == Kind::Direct || kind == Kind::Mortar; }
};

struct UnitDef {
  std::string name;
  int type = 0;
  bool aircraft = false;
  std::vector<std::string> sprites;
  engine::Vec2 size{1, 1};
  float colliderRadius = 0.4f;
  float speed = 2;
  engine::Color friendColor = engine::Color::White();
  engine::Color enemyColor = engine::Color::White();
  int effectDeath = 0;
  int deathSfx = 0;
  int sortingLayer = 0;
  bool showHpBar = false;
  engine::Vec2 airRangeX{-3, 3};
  engine::Vec2 airRangeY{3, 3};
  float airMoveSpeed = 2;
  float airAttackDistance = 0.6f;
  GunDef gun;
};

// Both throw ContentError naming the file and the path inside it.
std::vector<UnitDef> ParseUnitDefs(const nlohmann::json& j, const std::string& file);
std::vector<UnitDef> LoadUnitDefs(const std::filesystem::path& path);

// An inactive template object tree: the unit (Characater, sorting group, rigid body, collider),
// its sprites, its gun with muzzle (and firing animator), and for ranged guns the shell template
// under the unit. Copy it with Scene::Instantiate and bring the copy to life with Born.
engine::GameObject* BuildUnitTemplate(engine::Scene& scene, const UnitDef& def);
