/*
 * Fits the reference screen into an output of any size, centred and undistorted, and converts
 * points between the two.
 */
#include "engine/render/Screen.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

Letterbox Letterbox::Fit(int outputWidth, int outputHeight) {
  Letterbox l;
  // At least one pixel, so the scale stays above zero and ToReference can divide by it.
  l.outputWidth = std::max(outputWidth, 1);
  l.outputHeight = std::max(outputHeight, 1);
  // The tighter side decides: 1080 x 1080 gives min(1, 0.5625), a picture 607.5 wide starting at x
  // = 236.
  l.scale = std::min(float(l.outputWidth) / kReferenceWidth, float(l.outputHeight) / kReferenceHeight);
  const float w = kReferenceWidth * l.scale, h = kReferenceHeight * l.scale;
  // Whole-pixel offsets keep the bars crisp and the picture's pixel grid aligned.
  l.viewport = {std::floor((l.outputWidth - w) / 2), std::floor((l.outputHeight - h) / 2), w, h};
  return l;
}

Vec2 Letterbox::ToReference(Vec2 p) const {
  return {(p.x - viewport.x) / scale, (p.y - viewport.y) / scale};
}

Vec2 Letterbox::ToOutput(Vec2 p) const { return {viewport.x + p.x * scale, viewport.y + p.y * scale}; }

}  // namespace engine::render
