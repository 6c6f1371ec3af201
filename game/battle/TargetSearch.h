#pragma once
// The nearest-target rule both battles use over a side's unit list, and its two window tests.
// SpawnCharacter (the lane side) searches with it; the merge arena's sides may do the same.
//
//   x window: passes when rangeX is +infinity; otherwise with dx = target x - start x and
//             R = |rangeX|: 0 <= dx <= R looking right (forwardRight), -R <= dx <= 0 otherwise.
//   y window: rangeY.x (lowest) <= target y - start y <= rangeY.y (highest).
//   nearest:  the first unit in list order with the smallest straight-line distance; nothing at
//             10000 or farther is ever chosen.
#include <cmath>
#include <vector>

#include "engine/core/Math.h"
#include "game/battle/BattleField.h"

struct TargetSearchCache {
  static constexpr float kStartDistance = 10000.f;
  int indexCash = -1;
  float distanceCash = kStartDistance;
  float cash2 = 0;
};

namespace TargetSearch {

inline constexpr float kInfinity = INFINITY;

inline bool InRangeX(engine::Vec2 start, engine::Vec2 target, float rangeX, bool forwardRight) {
  if (rangeX == kInfinity) return true;
  const float dx = target.x - start.x;
  const float r = std::fabs(rangeX);
  return forwardRight ? (dx >= 0 && dx <= r) : (dx >= -r && dx <= 0);
}

inline bool InRangeY(engine::Vec2 start, engine::Vec2 target, RangeY rangeY) {
  const float dy = target.y - start.y;
  return dy >= rangeY.x && dy <= rangeY.y;
}

inline RangeY Unlimited() { return {-kInfinity, kInfinity}; }

// U is any component type (Characater); list entries may not be null.
template <class U>
U* FindNear(const std::vector<U*>& units, engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight,
            const CanTargetFn& canTarget, TargetSearchCache& cache) {
  cache.indexCash = -1;
  cache.distanceCash = TargetSearchCache::kStartDistance;
  for (size_t i = 0; i < units.size(); ++i) {
    U* u = units[i];
    if (canTarget && !canTarget(u)) continue;
    const engine::Vec2 p = u->transform().position().xy();
    if (!InRangeX(pos, p, rangeX, forwardRight) || !InRangeY(pos, p, rangeY)) continue;
    cache.cash2 = engine::Vec2::Distance(pos, p);
    if (cache.cash2 < cache.distanceCash) {
      cache.distanceCash = cache.cash2;
      cache.indexCash = static_cast<int>(i);
    }
  }
  return cache.indexCash < 0 ? nullptr : units[static_cast<size_t>(cache.indexCash)];
}

}  // namespace TargetSearch
