#pragma once
// The one weighted pick of the game (card groups, wheel slices): r is drawn uniformly in
// [0, total) and the first entry whose running sum of weights exceeds r wins, so every entry
// wins exactly its weight of the outcomes and a zero weight never wins. A total of zero (or a
// negative weight) is a content error, rejected where the weights are loaded.
#include <cstdint>
#include <vector>

namespace Korvel::Tool {

inline std::int64_t TotalWeight(const std::vector<std::int64_t>& weights) {
  std::int64_t total = 0;
  for (auto w : weights) total += w > 0 ? w : 0;
  return total;
}

// The index chosen by r in [0, TotalWeight); -1 when r lies outside (no entry can be chosen).
inline int PickWeighted(const std::vector<std::int64_t>& weights, std::int64_t r) {
  if (r < 0) return -1;
  std::int64_t sum = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    sum += weights[i] > 0 ? weights[i] : 0;
    if (sum > r) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace Korvel::Tool
