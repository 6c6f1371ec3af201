#pragma once
// The reference screen every screen-space coordinate is measured in (portrait 9:16, origin top
// left, y down), and the letterbox that fits it into a real window of any shape.
#include "engine/core/Math.h"

namespace engine::render {

constexpr int kReferenceWidth = 1080;
constexpr int kReferenceHeight = 1920;
constexpr float kReferenceAspect = float(kReferenceWidth) / float(kReferenceHeight);

// Where the reference screen lands inside an output of outputWidth x outputHeight pixels:
// scaled uniformly to fit and centred, the rest are bars.
struct Letterbox {
  int outputWidth = kReferenceWidth, outputHeight = kReferenceHeight;
  Rect viewport{0, 0, float(kReferenceWidth), float(kReferenceHeight)};  // output pixels
  float scale = 1;  // output pixels per reference pixel

  static Letterbox Fit(int outputWidth, int outputHeight);
  Vec2 ToReference(Vec2 outputPoint) const;
  Vec2 ToOutput(Vec2 referencePoint) const;
  // True when an output point lies on the picture, not on a bar.
  bool Contains(Vec2 outputPoint) const { return viewport.Contains(outputPoint); }
  bool operator==(const Letterbox&) const = default;
};

}  // namespace engine::render
