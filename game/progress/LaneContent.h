#pragma once
// The lane campaign as data: content/lane/campaign.json (eras, stages, wave sets, the two sides'
// places and the battle's timings) and content/upgrades/lane.json (the stages' base-health and
// food tracks). The soldier kinds are unit templates of content/lane/units.json, read with the
// battle's units (the lane's builder checks that every soldier names one: UnitsFile, CheckUnits).
// Read strictly: an unknown key, a missing value, a wrong type or a reference to nothing is a
// ContentError that names the file and the path inside it.
//
// campaign.json:
// {
//   "typeReward": "Coin",                 the currency a battle pays
//   "timeDamage": 0.5,                    the damage tick, seconds
//   "delays": {"win": 3, "lose": 3, "leave": 0.5},
//   "lossFloor": 9,                       a lost battle that took nothing pays this
//   "sounds": {"start": 19, "win": 22, "lose": 13, "baseDestroyed": 4},
//   "unitAnimator": "lane/anim/soldier.json",
//   "player": {"position": [-3.7, -0.9], "rangeMakeX": [0.5, 0.9], "rangeMakeY": [-1.3, 1.3], "pool": 30},
//   "enemy":  {... the same, rangeMakeX negative ...},
//   "base": {"size": [2.2, 2.75], "pivotBase": [0, -1.3], "hitBox": [1.4, 3]},
//   "ground": {"size": [9, 16]},
//   "eras": [{
//     "title": "...", "music": 1002, "backGround": "lane/ground_1",
//     "stages": [{
//       "name": "T01_S01", "title": 1000, "age": 4000, "detail": 5000, "icon": "lane/t01_s01_s1",
//       "hp": "Lane_Hp_T01_S01", "power": "Lane_Food_T01_S01",   tracks of upgrades/lane.json
//       "enviroment": "lane/base_1",                              the player's base sprite
//       "evolve": {"currency": "Coin", "count": 600}, "reward": {"currency": "Coin", "count": 40},
//       "soldiers": [{"unit": "T01_S01_S1", "name": 2000, "price": {"currency": "Coin", "count": 0},
//                     "powerNeeded": 4, "hp": 100, "damage": 12, "killCoin": 0}, ...]   three or more
//     }],
//     "waves": [{"stage": 0, "hp": 400, "ambient_sfx": 17, "baseObj": "lane/base_1_enemy",
//                "backGround": "lane/ground_1" (optional: the era's),
//                "waves": [{"delay": 4, "count": 2, "soldier": 0}, ...]}]
//   }]
// }
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/economy/CurrencyManager.h"
#include "game/progress/UpgradeData.h"

struct LaneContent {
  struct Soldier {
    std::string unit;
    int name = 0;
    CurrencyManager::CurrencyNeeded price;
    int powerNeeded = 10;
    BigDouble hp = 1, damage = 1, killCoin = 0;
  };
  struct Stage {
    std::string name;
    int title = 0, age = 0, detail = 0;
    std::string icon;
    std::string hpTrack, powerTrack;
    std::string enviroment;
    CurrencyManager::CurrencyNeeded evolve, reward;
    std::vector<Soldier> soldiers;
  };
  struct Wave {
    float delay = 5;
    int count = 1;
    int soldier = 0;
  };
  struct WaveSet {
    int stage = 0;
    BigDouble hp = 100;
    int ambient_sfx = 0;
    std::string baseObj;
    std::string backGround;
    std::vector<Wave> waves;
  };
  struct Era {
    std::string title;
    int music = 0;
    std::string backGround;
    std::vector<Stage> stages;
    std::vector<WaveSet> waves;
  };
  struct Side {
    engine::Vec2 position;
    engine::Vec2 rangeMakeX{0.5f, 0.9f};
    engine::Vec2 rangeMakeY{-1.3f, 1.3f};
    int pool = 30;
  };

  int typeReward = 0;
  float timeDamage = 0.5f;
  float winDelay = 3, loseDelay = 3, leaveDelay = 0.5f;
  BigDouble lossFloor = 9;
  int startSfx = 0, winSfx = 0, loseSfx = 0, baseDestroyedSfx = 0;
  Side player, enemy;
  engine::Vec2 baseSize{2.2f, 2.75f};
  engine::Vec2 pivotBase{0, -1.3f};
  engine::Vec2 baseHitBox{1.4f, 3};
  engine::Vec2 groundSize{9, 16};
  std::string unitAnimator;  // the animator of every soldier (a controller file under content/)
  std::vector<Era> eras;
  std::vector<UpgradeData> tracks;

  static LaneContent Load(const std::filesystem::path& contentDir);
  static constexpr const char* UnitsFile = "lane/units.json";
  // Every soldier names a unit of `units`; else a ContentError naming the soldier's place.
  void CheckUnits(const std::set<std::string>& units) const;
};
