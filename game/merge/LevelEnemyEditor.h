#pragma once
// The opponent generator: from the player's cups it makes an opponent's cups, army size, hit
// point and damage multipliers, and the soldiers of the first three categories, merged among
// themselves the way a player's would be.
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "game/economy/CurrencyManager.h"

class MergeManager;

class LevelEnemyEditor : public engine::Component {
public:
  // Soldiers of one category, each given by its level (1 = the category's first item).
  struct Sol {
    std::vector<int> soldiers;
    // Two soldiers of one level always combine into one of the next level (base-two carries).
    void Add(int number);
    void Clear() { soldiers.clear(); }
  };

  CurrencyManager::CurrencyNeeded priceChangeEnemy;
  CurrencyManager::CurrencyNeeded mergeValue;  // currency: the cups basis; count: cups per soldier
  engine::Vec2 teloranceCup{-100, 100};        // (min, max) as whole numbers
  Sol sol_01, sol_02, sol_03;
  std::vector<int> cupStatrter;
  int cup = 0;
  int count = 0;
  float hp = 1;
  float damage = 1;
  MergeManager* manager = nullptr;

  // Generates an opponent into the fields above and counts the generation ("Level_Stater").
  void LoadDataEnemy();
  // Leftovers of authoring under the generator's object go.
  void DeleteGame();

  // The multiplier formula, (log10(cup + 1000) - 2) * h / 100 raised to at least 1.
  static float Multiplier(int cup, int h);
  static constexpr const char* kCounterKey = "Level_Stater";
};
