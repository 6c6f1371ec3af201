#pragma once
// Data holders of a tower's level track; no behaviour reads them.
#include "engine/core/Object.h"

class UpgradeData;  // the level track (game/progress); only carried here

class BaseTower : public engine::Cloneable<BaseTower> {
public:
  UpgradeData* level = nullptr;
};

class MainTower : public engine::Cloneable<MainTower, BaseTower> {};
