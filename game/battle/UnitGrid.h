#pragma once
// A side's units on a uniform grid, made once per fixed step, so that a search looks at the
// cells near the searcher instead of at everyone. It answers exactly what the plain pass of
// TargetSearch.h answers over the side's list (ties to the earlier unit of the list included):
// cells are pruned only by lower bounds of the distance that are strictly farther than the
// best found, and every candidate is tested by the plain rule's own windows and distance.
//
// Units that may move between the making and a search (aircraft place themselves inside a step)
// are entered where they stood with a margin: a search widens its windows and bounds by it and
// tests such a unit where it stands now (the caller's pointOf).
//
// Made in place: no allocation once its buffers have grown to the side's size.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "game/battle/BattleField.h"
#include "game/battle/TargetSearch.h"

class UnitGrid {
public:
  struct Entry {
    float x, y;
    int index;   // in the side's list
    bool still;  // stands where it was entered until the grid is made again
  };
  // How far a unit that is not still may have gone from its entry before a search.
  static constexpr float kMoverMargin = 1.f;

  // Makes the grid over the entries (any order).
  void Build(const std::vector<Entry>& entries);
  bool empty() const { return entries_.empty(); }
  bool allStill() const { return allStill_; }

  // Index (in the side's list) of the nearest unit inside the windows that `accept` takes, -1
  // for none; `best` gets its distance (10000 when none). pointOf(index) is where a unit that is
  // not still stands now; accept(index) is the caller's predicate, asked only of units inside
  // the windows. rangeX must be finite.
  template <class PointOf, class Accept>
  int FindNear(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight, PointOf&& pointOf, Accept&& accept,
               float& best) const;

  // Indices (in the side's list, ascending: the plain pass's order) of the units for which
  // within(index) holds, asked only of those that stood within `reach` of pos along x and along y
  // when the grid was made, widened by `travel` (how far any unit may have gone since) and by the
  // margin of units that are not still. within must hold only inside that reach: it is the plain
  // rule itself, tested where each unit stands now. out is cleared first; it keeps its buffer.
  template <class Within>
  void FindWithin(engine::Vec2 pos, float reach, float travel, Within&& within, std::vector<int>& out) const;

private:
  struct Cell {
    int begin = 0, end = 0;  // in entries_
    float minY = 0, maxY = 0;
  };
  struct Column {
    float minX = 0, maxX = 0;
    bool any = false;
  };
  std::vector<Entry> entries_;  // cell by cell, column-major
  std::vector<Cell> cells_;     // nx_ * ny_, column-major
  std::vector<Column> columns_;
  int nx_ = 0, ny_ = 0;
  float minX_ = 0, minY_ = 0, cellW_ = 1, cellH_ = 1;
  bool allStill_ = true;
};

template <class PointOf, class Accept>
int UnitGrid::FindNear(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight, PointOf&& pointOf,
                       Accept&& accept, float& best) const {
  best = TargetSearchCache::kStartDistance;
  int found = -1;
  if (entries_.empty()) return found;
  // The windows widened by the margin of units that may have moved, and by a little more than
  // float rounding: these only choose whom to look at; the plain rule's own tests decide.
  const float slack = allStill_ ? 0.f : kMoverMargin;
  const float r = std::fabs(rangeX);
  const float fuzz = 1e-4f * (1.f + std::fabs(pos.x) + std::fabs(pos.y) + r);
  const float lo = (forwardRight ? pos.x : pos.x - r) - slack - fuzz;
  const float hi = (forwardRight ? pos.x + r : pos.x) + slack + fuzz;
  const float ylo = pos.y + rangeY.x - slack - fuzz, yhi = pos.y + rangeY.y + slack + fuzz;
  // A bound must pass the best by more than float noise before it prunes: equal distances are
  // always looked at, so the earlier unit of the list can win a tie.
  auto farther = [&](float bound) { return bound > best * 1.00001f + 1e-5f; };
  float bestSq = INFINITY;  // best squared, with the same allowance
  auto visitCell = [&](const Cell& cell) {
    for (int k = cell.begin; k < cell.end; ++k) {
      const Entry& e = entries_[static_cast<size_t>(k)];
      if (e.x < lo || e.x > hi || e.y < ylo || e.y > yhi) continue;
      if (e.still) {
        const float ex = e.x - pos.x, ey = e.y - pos.y;
        if (ex * ex + ey * ey > bestSq) continue;  // plainly farther than the best found
      }
      const engine::Vec2 p = e.still ? engine::Vec2{e.x, e.y} : pointOf(e.index);
      // The plain rule's own tests, in its own arithmetic.
      if (!TargetSearch::InRangeX(pos, p, rangeX, forwardRight) || !TargetSearch::InRangeY(pos, p, rangeY)) continue;
      if (!accept(e.index)) continue;
      const float d = engine::Vec2::Distance(pos, p);
      if (d < best || (d == best && found >= 0 && e.index < found)) {
        best = d;
        found = e.index;
        const float b = best * 1.00001f + 1e-5f;
        bestSq = b * b;
      }
    }
  };
  // A column's rows outward from the searcher's height; a row's y gap only grows from there.
  const int row = std::clamp(static_cast<int>((pos.y - minY_) / cellH_), 0, ny_ - 1);
  auto visitColumn = [&](int cx, float dx) {
    const Cell* column = &cells_[static_cast<size_t>(cx * ny_)];
    for (int cy = row; cy < ny_; ++cy) {
      const Cell& cell = column[cy];
      if (cell.begin == cell.end) continue;
      if (cell.minY > yhi) break;
      const float dy = std::max(0.f, cell.minY - pos.y - slack);
      if (farther(std::sqrt(dx * dx + dy * dy))) break;
      if (cell.maxY >= ylo) visitCell(cell);
    }
    for (int cy = row - 1; cy >= 0; --cy) {
      const Cell& cell = column[cy];
      if (cell.begin == cell.end) continue;
      if (cell.maxY < ylo) break;
      const float dy = std::max(0.f, pos.y - cell.maxY - slack);
      if (farther(std::sqrt(dx * dx + dy * dy))) break;
      if (cell.minY <= yhi) visitCell(cell);
    }
  };
  // Columns outward along x from the searcher; a column's x gap only grows from there.
  if (forwardRight) {
    for (int cx = 0; cx < nx_; ++cx) {
      const Column& c = columns_[static_cast<size_t>(cx)];
      if (!c.any || c.maxX < lo) continue;
      if (c.minX > hi) break;
      const float dx = std::max(0.f, c.minX - pos.x - slack);
      if (farther(dx)) break;
      visitColumn(cx, dx);
    }
  } else {
    for (int cx = nx_ - 1; cx >= 0; --cx) {
      const Column& c = columns_[static_cast<size_t>(cx)];
      if (!c.any || c.minX > hi) continue;
      if (c.maxX < lo) break;
      const float dx = std::max(0.f, pos.x - c.maxX - slack);
      if (farther(dx)) break;
      visitColumn(cx, dx);
    }
  }
  return found;
}

template <class Within>
void UnitGrid::FindWithin(engine::Vec2 pos, float reach, float travel, Within&& within, std::vector<int>& out) const {
  out.clear();
  if (entries_.empty()) return;
  const float slack = std::max(0.f, travel) + (allStill_ ? 0.f : kMoverMargin);
  const float r = std::fabs(reach) + slack;
  const float fuzz = 1e-4f * (1.f + std::fabs(pos.x) + std::fabs(pos.y) + r);
  const float lo = pos.x - r - fuzz, hi = pos.x + r + fuzz;
  const float ylo = pos.y - r - fuzz, yhi = pos.y + r + fuzz;
  // A point's column and row only grow with its x and y, so the window's ends give the cells.
  const auto column = [&](float x) { return std::clamp(static_cast<int>((x - minX_) / cellW_), 0, nx_ - 1); };
  const auto row = [&](float y) { return std::clamp(static_cast<int>((y - minY_) / cellH_), 0, ny_ - 1); };
  const int cx0 = column(lo), cx1 = column(hi), cy0 = row(ylo), cy1 = row(yhi);
  for (int cx = cx0; cx <= cx1; ++cx) {
    const Column& c = columns_[static_cast<size_t>(cx)];
    if (!c.any || c.maxX < lo || c.minX > hi) continue;
    for (int cy = cy0; cy <= cy1; ++cy) {
      const Cell& cell = cells_[static_cast<size_t>(cx * ny_ + cy)];
      if (cell.begin == cell.end || cell.maxY < ylo || cell.minY > yhi) continue;
      for (int k = cell.begin; k < cell.end; ++k) {
        const Entry& e = entries_[static_cast<size_t>(k)];
        if (e.x < lo || e.x > hi || e.y < ylo || e.y > yhi) continue;
        if (within(e.index)) out.push_back(e.index);
      }
    }
  }
  // Cells hand out their units in grid order; damage is dealt in list order.
  std::sort(out.begin(), out.end());
}
