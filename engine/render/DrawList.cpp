#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Recycling.h"

namespace engine::render {

void DrawList::Sort() {
  // The keys are sorted, not the commands (a command is a hundred bytes); the sequence numbers
  // are unique, so the order is the stable one. All lists are kept between frames.
  struct Key {
    bool screenSpace;
    int layer, order;
    std::uint32_t sequence, at;
  };
  auto before = [](const Key& a, const Key& b) {
    if (a.screenSpace != b.screenSpace) return !a.screenSpace;
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.sequence < b.sequence;
  };
  auto keyOf = [](const DrawCommand& c, std::uint32_t at) {
    return Key{c.screenSpace, c.sortingLayer, c.sortingOrder, c.sequence, at};
  };
  // Producers mostly add in drawing order already (sprites, then canvases from the bottom up):
  // a list that is in order is left as it is.
  bool inOrder = true;
  for (std::uint32_t i = 1; i < commands_.size() && inOrder; ++i)
    inOrder = before(keyOf(commands_[i - 1], i - 1), keyOf(commands_[i], i));
  if (inOrder) return;
  static KeptList<Key> keyList, spareList;
  static KeptList<std::uint32_t> runList;
  static KeptList<DrawCommand> sortedList;
  KeptList<Key>::Lease keys(keyList);
  KeptList<Key>::Lease spare(spareList);
  KeptList<std::uint32_t>::Lease runs(runList);
  const std::uint32_t n = static_cast<std::uint32_t>(commands_.size());
  for (std::uint32_t i = 0; i < n; ++i) keys->push_back(keyOf(commands_[i], i));
  // Otherwise the list is a few runs in order, one or more per producer: merging neighbouring
  // runs until one is left costs n log(runs) and never degrades the way a quicksort's
  // partitions can on such runs (a battle frame fell back to a heap sort).
  runs->push_back(0);
  for (std::uint32_t i = 1; i < n; ++i)
    if (before((*keys)[i], (*keys)[i - 1])) runs->push_back(i);
  runs->push_back(n);
  std::vector<Key>* from = &*keys;
  std::vector<Key>* to = &*spare;
  to->resize(n);
  std::vector<std::uint32_t>& r = *runs;
  while (r.size() > 2) {
    size_t w = 0, k = 0;
    for (; k + 2 < r.size(); k += 2) {
      std::merge(from->begin() + r[k], from->begin() + r[k + 1], from->begin() + r[k + 1], from->begin() + r[k + 2],
                 to->begin() + r[k], before);
      r[w++] = r[k];
    }
    if (k + 1 < r.size()) {  // the last run had no partner: it moves over as it is
      std::copy(from->begin() + r[k], from->begin() + r[k + 1], to->begin() + r[k]);
      r[w++] = r[k];
    }
    r[w++] = n;
    r.resize(w);
    std::swap(from, to);
  }
  KeptList<DrawCommand>::Lease sorted(sortedList);
  sorted->reserve(n);
  for (const Key& key : *from) sorted->push_back(commands_[key.at]);
  commands_.swap(*sorted);
}

void MakeQuad(DrawCommand& c, Vec2 center, Vec2 size, float rotationDegrees, Vec2 pivot) {
  // Pivot is measured from the bottom-left in world space; y grows up in the world, down on screen.
  const float left = -pivot.x * size.x, right = (1 - pivot.x) * size.x;
  float top, bottom;
  if (c.screenSpace) {
    top = -pivot.y * size.y;
    bottom = (1 - pivot.y) * size.y;
  } else {
    top = (1 - pivot.y) * size.y;
    bottom = -pivot.y * size.y;
  }
  Vec2 corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  const float r = rotationDegrees * kDeg2Rad;
  const float cs = std::cos(r), sn = std::sin(r);
  for (int i = 0; i < 4; ++i) {
    Vec2 p = corners[i];
    c.quad[i] = {center.x + p.x * cs - p.y * sn, center.y + p.x * sn + p.y * cs};
  }
}

}  // namespace engine::render
