#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

void DrawList::Sort() {
  // The sequence numbers are unique, so the plain sort gives the stable order without a buffer.
  std::sort(commands_.begin(), commands_.end(), [](const DrawCommand& a, const DrawCommand& b) {
    if (a.screenSpace != b.screenSpace) return !a.screenSpace;
    if (a.sortingLayer != b.sortingLayer) return a.sortingLayer < b.sortingLayer;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    return a.sequence < b.sequence;
  });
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
