#include "game/battle/UnitGrid.h"

namespace {
constexpr int kMaxCells = 64;          // per axis
constexpr float kUnitsPerCell = 0.5f;   // aimed at: a search looks at a few cells of a few units
}  // namespace

void UnitGrid::Build(const std::vector<Entry>& entries) {
  // Room for the largest grid at once: the shape of a side changes through a battle, and a grid
  // that grew step by step would go to the heap inside the steps.
  if (cells_.capacity() < static_cast<size_t>(kMaxCells * kMaxCells)) {
    cells_.reserve(static_cast<size_t>(kMaxCells * kMaxCells));
    columns_.reserve(static_cast<size_t>(kMaxCells));
  }
  entries_.resize(entries.size());
  allStill_ = true;
  if (entries.empty()) {
    nx_ = ny_ = 0;
    cells_.clear();
    columns_.clear();
    return;
  }
  float minX = entries[0].x, maxX = minX, minY = entries[0].y, maxY = minY;
  for (const Entry& e : entries) {
    minX = std::min(minX, e.x);
    maxX = std::max(maxX, e.x);
    minY = std::min(minY, e.y);
    maxY = std::max(maxY, e.y);
    allStill_ = allStill_ && e.still;
  }
  // Square-ish cells holding a couple of units each on average.
  const float w = maxX - minX, h = maxY - minY;
  const float n = static_cast<float>(entries.size());
  const float side = std::sqrt(std::max(w * h, 1e-6f) * kUnitsPerCell / n);
  nx_ = std::clamp(static_cast<int>(w / std::max(side, 1e-6f)) + 1, 1, kMaxCells);
  ny_ = std::clamp(static_cast<int>(h / std::max(side, 1e-6f)) + 1, 1, kMaxCells);
  minX_ = minX;
  minY_ = minY;
  cellW_ = w > 0 ? w / static_cast<float>(nx_) : 1.f;
  cellH_ = h > 0 ? h / static_cast<float>(ny_) : 1.f;
  // The column and row of a point only grow with its x and y, so columns (and the rows of a
  // column) are ordered along their axis; their bounds come from the entries themselves.
  auto cellOf = [&](const Entry& e) {
    const int cx = std::clamp(static_cast<int>((e.x - minX_) / cellW_), 0, nx_ - 1);
    const int cy = std::clamp(static_cast<int>((e.y - minY_) / cellH_), 0, ny_ - 1);
    return cx * ny_ + cy;
  };
  const size_t cellCount = static_cast<size_t>(nx_ * ny_);
  cells_.assign(cellCount, Cell{});
  columns_.assign(static_cast<size_t>(nx_), Column{});
  for (const Entry& e : entries) ++cells_[static_cast<size_t>(cellOf(e))].end;
  int at = 0;
  for (Cell& c : cells_) {
    const int count = c.end;
    c.begin = c.end = at;
    at += count;
  }
  for (const Entry& e : entries) {
    const int ci = cellOf(e);
    Cell& c = cells_[static_cast<size_t>(ci)];
    Column& col = columns_[static_cast<size_t>(ci / ny_)];
    if (c.begin == c.end) {
      c.minY = c.maxY = e.y;
    } else {
      c.minY = std::min(c.minY, e.y);
      c.maxY = std::max(c.maxY, e.y);
    }
    if (!col.any) {
      col.minX = col.maxX = e.x;
      col.any = true;
    } else {
      col.minX = std::min(col.minX, e.x);
      col.maxX = std::max(col.maxX, e.x);
    }
    entries_[static_cast<size_t>(c.end++)] = e;
  }
}
