#pragma once
// Builds the lane campaign from its content: the soldier templates and the base and scenery
// looks, the eras with their stages and wave sets, the battle's world (scenery, both sides and
// their bases), its flow and its screens (HUD, the lane's menu panel, the upgrade and evolution
// screen, the strip), and wires them to each other. The game manager finds and initialises the
// controllers.
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"

struct LaneContent;
class LevelManager;
class TimeLineManager;
class Enviroment;
class FriendManager;
class EnemyManager;
class HudController;
class Upgrade;
class StageItemInfoManager;
class LaneMenuPanel;

struct LaneParts {
  LevelManager* level = nullptr;
  TimeLineManager* timeLine = nullptr;
  Enviroment* enviroment = nullptr;
  FriendManager* friend_ = nullptr;
  EnemyManager* enemy = nullptr;
  HudController* hud = nullptr;
  Upgrade* upgrade = nullptr;
  StageItemInfoManager* strip = nullptr;
  LaneMenuPanel* menu = nullptr;
};

// After the menus and the effects, before the game manager starts. Throws ContentError.
LaneParts BuildLane(engine::Scene& scene, const std::filesystem::path& contentDir);
LaneParts BuildLane(engine::Scene& scene, const LaneContent& content, const std::filesystem::path& contentDir);
// The battle's world and flow without its screens (benchmarks, tools): the eras, the two sides and
// the level manager, wired to each other.
LaneParts BuildLaneWorld(engine::Scene& scene, const LaneContent& content, const std::filesystem::path& contentDir,
                         bool foodCheat = false);
// After the currency manager and the reward displays: the lane's coin counter.
void BuildLaneCounters(engine::Scene& scene);

// What the player owns and sees of the lane: era, stage, waves, food, the running or last battle
// and what it paid. Null when the scene has no lane.
nlohmann::json LaneSnapshot();
