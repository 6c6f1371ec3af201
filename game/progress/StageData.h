#pragma once
// One stage of an era (an evolution step of the player's side): its three soldier kinds, its
// base-health and food tracks, its scenery, the win reward and the price of evolving on; and a
// wave set (WaveEnemy): the enemy's stage, base hit points, scenery and spawn groups.
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "game/economy/BigDouble.h"
#include "game/economy/CurrencyManager.h"

namespace engine {
class GameObject;
}
class Characater;
class UpgradeData;

class StageData {
public:
  class Soldier {
  public:
    Characater* template_ = nullptr;  // the unit kind (`template` is a keyword here)
    CurrencyManager::CurrencyNeeded price;  // unlock price; 0 means always unlocked
    int powerNeeded = 10;
    BigDouble damage = 1;
    BigDouble hp = 1;
    BigDouble killCoin = 0;
    int name = 0;             // text id (Soldiers list)
    std::string unitName;     // the template's object name, part of the unlock key
    std::string displayName;  // as the player reads it (the Soldiers text)
    engine::render::Sprite icon;

    // Stored under the current era-and-stage text: the stage being played.
    bool unlock() const;
    void unlock(bool value);
  };

  std::string name;  // record name ("T01_S01"): analytics and keys
  int title = 0;     // StageName text id
  int age = 0;       // Age text id
  int detail = 0;    // Info text id
  std::string icon;  // sprite
  UpgradeData* hp = nullptr;
  UpgradeData* power = nullptr;
  const engine::GameObject* enviroment = nullptr;  // the player's base look
  CurrencyManager::CurrencyNeeded evolve;
  CurrencyManager::CurrencyNeeded reward;
  std::vector<Soldier> soldiers;
  Soldier* cashSol = nullptr;

  // Loads the two tracks again (their keys follow the era and stage).
  virtual void Init();
  // Soldier_01..03 select entries 0..2; every caller asks for the player's side.
  virtual Soldier* GetSoldier(int type, bool isEnemy);
  virtual ~StageData() = default;
};

class WaveEnemy {
public:
  enum class Type { Soldier_01 = 0, Soldier_02 = 1, Soldier_03 = 2 };
  struct Wave {
    float delay = 5;
    int count = 1;
    Type soldier = Type::Soldier_01;
  };

  StageData* stage = nullptr;  // whose soldiers the enemy sends
  BigDouble hp = 100;
  int ambient_sfx = 0;
  const engine::GameObject* backGround = nullptr;
  const engine::GameObject* baseObj = nullptr;
  std::vector<Wave> waves;
};
