#pragma once
// One merge battle of two given armies, run to its end as fast as it can go: lashkar-sim's
// --battle, the battle benchmarks and the replay tests. The battle has a scene of its own with
// the arena and the physics world only (no screens, renderer or sound), in-memory player data and
// a fresh game state, and every frame is one fixed step of 0.02 s, so the same file gives the
// same battle, step for step, on every run.
//
// The battle file (outside input: checked, bounded, a clear error naming the place otherwise):
//   {
//     "seed": 7,                                   scene random (the opponent base's hit points, aircraft paths)
//     "friend": [{"name": "Melee_3", "x": -1.5, "y": 0.5}, ...],   the player's army as its board saves it
//     "enemy":  [{"name": "Range_2", "x": -2.0, "y": -1}, ...],    the opponent's, as its owner's board saves it:
//                                                  mirrored onto the enemy half, as another player's army is
//     "enemyHp": 1, "enemyDamage": 1,              opponent multipliers (optional, 0 to 1000)
//     "maxSeconds": 600                            game time after which the battle is called unfinished (optional)
//   }
// Positions are kept inside their side's area; each army holds at most kMaxSoldiers.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "game/merge/MergeSave.h"

class MergeManager;
class PlayerData;

struct MergeBattleSetup {
  static constexpr size_t kMaxSoldiers = 1000;
  static constexpr double kMaxSeconds = 24 * 3600;
  std::uint64_t seed = 1;
  std::vector<SoldierSaveData> friendArmy;
  std::vector<SoldierSaveData> enemyArmy;  // as its owner saved it (player-side coordinates)
  float enemyHp = 1;
  float enemyDamage = 1;
  double maxSeconds = 600;

  // Reads a battle file's JSON; nullopt with `error` naming what is wrong and where.
  static std::optional<MergeBattleSetup> FromJson(const nlohmann::json& j, std::string* error);
  nlohmann::json ToJson() const;
};

struct MergeBattleOutcome {
  struct Survivor {
    bool enemy = false;
    std::string name;  // soldier record name
    float x = 0, y = 0;
    std::string hp;    // current hit points, BigDouble text form
  };
  std::string outcome;  // "win", "lose" or "unfinished"
  long long steps = 0;  // fixed steps from the start of the fight to its end
  double gameSeconds = 0;
  // Both sides' units alive when the battle ended, player side first, each in list order (a
  // win clears the opponent's side at once).
  std::vector<Survivor> survivors;
  std::string friendBaseHp, enemyBaseHp;  // BigDouble text form; empty without the base

  nlohmann::json ToJson() const;
};

class MergeBattleRun {
public:
  // Builds the arena from contentDir and places both armies; throws ContentError when the
  // content is unusable. Soldier names must be in the catalogue (checked: see Unknown).
  MergeBattleRun(const std::filesystem::path& contentDir, const MergeBattleSetup& setup);
  ~MergeBattleRun();
  MergeBattleRun(const MergeBattleRun&) = delete;
  MergeBattleRun& operator=(const MergeBattleRun&) = delete;

  // Names of the setup's soldiers the catalogue lacks (the runner places none of them).
  const std::vector<std::string>& unknown() const { return unknown_; }

  // Starts the fight (once): the armies as placed, the bases reset.
  void Start();
  // One fixed step; false once the battle is over (won, lost or past maxSeconds).
  bool Step();
  // Starts if needed and steps to the end.
  MergeBattleOutcome Run();
  MergeBattleOutcome Outcome() const;

  bool over() const;
  long long steps() const { return steps_; }
  engine::Scene& scene() { return *scene_; }
  MergeManager& arena() { return *arena_; }

  static constexpr float kStep = 0.02f;

private:
  MergeBattleSetup setup_;
  std::unique_ptr<PlayerData> player_;
  std::unique_ptr<engine::Scene> scene_;
  MergeManager* arena_ = nullptr;
  std::vector<std::string> unknown_;
  bool started_ = false;
  long long steps_ = 0;
};
