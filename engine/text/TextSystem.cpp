#include "engine/text/TextSystem.h"

#include <algorithm>
#include <cmath>

namespace engine::text {

RgbaImage TextSystem::Render(const TextLayout& layout) const {
  const Rect ink = layout.InkBounds();
  // Ink may stick out of the box (outlines, descenders of a tight box): grow the image to hold both.
  const float x0 = std::min(0.f, ink.x), y0 = std::min(0.f, ink.y);
  const float x1 = std::max(layout.box.x, ink.x + ink.w), y1 = std::max(layout.box.y, ink.y + ink.h);
  RgbaImage image(static_cast<int>(std::ceil(x1 - x0)), static_cast<int>(std::ceil(y1 - y0)));
  Composite(layout, atlas_, image, {-std::floor(x0), -std::floor(y0)});
  return image;
}

}  // namespace engine::text
