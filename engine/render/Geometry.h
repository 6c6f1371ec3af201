#pragma once
// Turns a draw command into triangles: the quad, or the part of it a fill or the radial
// "_ClipAngle" leaves visible, with texture coordinates (flips applied).
#include <vector>

#include "engine/render/DrawList.h"

namespace engine::render {

struct ShapeVertex {
  Vec2 position;  // in the command's own space (world units or reference pixels)
  Vec2 uv;        // 0..1 of the whole texture
};

// Fraction of a full turn left visible by the radial fill and the clip angle together;
// 1 when the command has neither.
float RadialVisible(const DrawCommand& c);

// Appends the visible part of `c` as a triangle list (three vertices per triangle).
// A radial fill or clip angle takes precedence over a horizontal or vertical fill.
void BuildShape(const DrawCommand& c, int textureWidth, int textureHeight, std::vector<ShapeVertex>& out);

}  // namespace engine::render
