#pragma once
// The arena's configuration (content/merge/arena.json with the soldier catalogue of
// content/merge/soldiers.json, the unit templates of content/merge/units.json and the upgrade
// tracks of content/upgrades/merge.json) and the scene objects made from it.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "game/battle/UnitDef.h"
#include "game/economy/CurrencyManager.h"
#include "game/progress/UpgradeData.h"

class MergeManager;

struct MergeArenaContent {
  struct Item {
    std::string name;  // record name
    std::string unit;  // unit definition name
    BigDouble hp, damage;
  };
  struct CategoryContent {
    std::string name;
    int Chance = 25;
    std::string track;  // upgrade track whose values[2] picks the item a purchase yields
    // Tracks that may stand in for `track` with other prices (the remote "MergeIndexPrice" picks
    // one: 0 is `track`, k the k-th of these); same levels and picks, their own stored level.
    std::vector<std::string> priceVariants;
    std::vector<Item> items;
  };
  struct Base {
    engine::Vec2 position;
    engine::Vec2 size{0.8f, 6};
    std::string sprite;
  };

  engine::Vec2 limitXPlayer{-4, -0.6f};
  engine::Vec2 limitYPlayer{-3, 3};
  float touchRadius = 0.6f;
  CurrencyManager::CurrencyNeeded price;
  CurrencyManager::CurrencyNeeded priceSell;
  std::string capacityTrack;
  std::string baseTrack;
  std::vector<CurrencyManager::CurrencyNeeded> winReward, loseReward;
  CurrencyManager::CurrencyNeeded videoReward;
  int typeReward = 0;
  int cupCurrency = 5;
  float resultDelay = 1.5f;
  int startFee = 5;
  std::vector<std::optional<std::string>> firstSpawnItems;  // null: a weighted random soldier
  std::optional<Base> playerBase, enemyBase;
  engine::Rect sellZone;
  std::string sellZoneSprite;
  std::string groundSprite;
  engine::Vec2 groundSize{9, 16};
  int poolFriend = 20, poolEnemy = 20;
  // Opponent generator.
  CurrencyManager::CurrencyNeeded priceChangeEnemy;
  CurrencyManager::CurrencyNeeded mergeValue;
  engine::Vec2 teloranceCup{-100, 100};
  std::vector<int> cupStatrter;

  std::vector<CategoryContent> categories;
  std::vector<UnitDef> units;
  std::vector<UpgradeData> tracks;

  // Reads and checks all four files; a ContentError names the file and the path inside it.
  static MergeArenaContent Load(const std::filesystem::path& contentDir);
};

// Builds the arena (root, area outline, sell zone, bases, pools, generator, soldier templates,
// catalogue and tracks) and returns its manager, not yet initialised: the game manager calls
// Init. Throws ContentError when the content is unusable.
MergeManager* BuildMergeArena(engine::Scene& scene, const std::filesystem::path& contentDir);
// The same from content already read (tests change it first).
MergeManager* BuildMergeArena(engine::Scene& scene, const MergeArenaContent& content);
