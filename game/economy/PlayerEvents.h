#pragma once
// What the player did, told once by the system where it happened, heard by the systems that count it
// (daily missions, achievements). The battles and the arena only emit; they never reach the counters.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace PlayerEvents {

enum class Kind : std::int32_t {
  EnemyDefeated = 0,   // an enemy unit left the enemy side of a lane battle
  SoldierSpawned,      // a lane soldier button bought a soldier; index = button 0..2
  LaneWaveWon,         // index = wave
  LaneWaveLost,
  StageEvolved,        // the lane moved to its next stage
  EraAdvanced,         // the lane moved to its next era
  MergeSoldierBought,  // the arena's make button bought a soldier
  MergeSoldiersMerged, // two soldiers of the arena became one; index = the new level
  MergeBattleWon,
  MergeBattleLost,
  UpgradeBought,       // any upgrade track rose a level
  CardsDrawn,          // count = cards drawn
  CardUpgraded,
  WheelSpun,
};

struct Event {
  Kind kind = Kind::EnemyDefeated;
  int count = 1;
  int index = 0;
};

using Listener = std::function<void(const Event&)>;

// Listeners are called in the order they were added; the token removes one.
int Listen(Listener listener);
void Unlisten(int token);
void Emit(Kind kind, int count = 1, int index = 0);
// Drops every listener (between two games in one process).
void Reset();

// The enumeration name of a kind ("MergeBattleWon"), as content files name the events they count.
std::string_view KindName(Kind kind);
std::optional<Kind> KindFromName(std::string_view name);

}  // namespace PlayerEvents
