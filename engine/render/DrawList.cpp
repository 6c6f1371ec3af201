#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Recycling.h"

namespace engine::render {

void DrawList::Sort() {
  // The keys are sorted, not the commands (a command is a hundred bytes); the sequence numbers
  // are unique, so the plain sort gives the stable order. Both lists are kept between frames.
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
  static KeptList<Key> keyList;
  static KeptList<DrawCommand> sortedList;
  KeptList<Key>::Lease keys(keyList);
  for (std::uint32_t i = 0; i < commands_.size(); ++i) {
    keys->push_back(keyOf(commands_[i], i));
  }
  std::sort(keys->begin(), keys->end(), before);
  KeptList<DrawCommand>::Lease sorted(sortedList);
  sorted->reserve(commands_.size());
  for (const Key& k : *keys) sorted->push_back(commands_[k.at]);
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
