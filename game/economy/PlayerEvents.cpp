/*
 * Keeps one process-wide list of callbacks and calls them synchronously, in the order they were
 * added, for each emitted event. Listen hands out the token that Unlisten needs. A fixed table
 * turns kinds into names and back.
 */
#include "game/economy/PlayerEvents.h"

#include <array>
#include <utility>
#include <vector>

namespace PlayerEvents {
namespace {
struct Entry {
  int token;
  Listener listener;
};
std::vector<Entry>& Listeners() {
  static std::vector<Entry> list;
  return list;
}
int next = 1;
}  // namespace

int Listen(Listener listener) {
  Listeners().push_back({next, std::move(listener)});
  return next++;
}

void Unlisten(int token) {
  auto& l = Listeners();
  for (auto it = l.begin(); it != l.end(); ++it)
    if (it->token == token) {
      l.erase(it);
      return;
    }
}

void Emit(Kind kind, int count, int index) {
  const Event e{kind, count, index};
  // A listener may add or remove listeners while it runs: call the list as it stood.
  const auto snapshot = Listeners();
  // A listener removed during this loop is still called for this event; one added during it first
  // hears the next.
  for (const auto& entry : snapshot) entry.listener(e);
}

// The token counter keeps running, so a token from before the reset can't match a later listener.
void Reset() { Listeners().clear(); }

namespace {
constexpr std::array<std::string_view, 14> kNames = {
    "EnemyDefeated",  "SoldierSpawned",      "LaneWaveWon",    "LaneWaveLost",    "StageEvolved",
    "EraAdvanced",    "MergeSoldierBought",  "MergeSoldiersMerged", "MergeBattleWon", "MergeBattleLost",
    "UpgradeBought",  "CardsDrawn",          "CardUpgraded",   "WheelSpun"};
// This checks only the count; the names must be kept in enumerator order by hand.
static_assert(kNames.size() == static_cast<size_t>(Kind::WheelSpun) + 1, "a name for every kind");
}  // namespace

std::string_view KindName(Kind kind) {
  const auto i = static_cast<size_t>(kind);
  return i < kNames.size() ? kNames[i] : std::string_view();
}

std::optional<Kind> KindFromName(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<Kind>(i);
  return std::nullopt;
}

}  // namespace PlayerEvents
