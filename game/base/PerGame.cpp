#include "game/base/PerGame.h"

#include <algorithm>
#include <vector>

namespace PerGame {
namespace {
// Made on first use: registrations run during static initialisation, in any order.
std::vector<Reset>& Resets() {
  static std::vector<Reset> list;
  return list;
}
}  // namespace

bool OnReset(Reset reset) {
  auto& list = Resets();
  if (reset && std::find(list.begin(), list.end(), reset) == list.end()) list.push_back(reset);
  return true;
}

void ResetAll() {
  // A reset never adds another, but a copy keeps the walk safe if one ever does.
  const auto list = Resets();
  for (Reset r : list) r();
}

}  // namespace PerGame
