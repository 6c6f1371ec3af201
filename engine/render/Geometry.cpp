/*
 * Builds triangles in two steps: a shape is chosen in the unit square, then each of its points is
 * mapped to a position and a texture coordinate. Fills and clips therefore work unchanged on
 * rotated quads. BuildShape picks nothing, a rectangle or a fan, and AddRect and AddFan append to
 * the caller's list without clearing it.
 */
#include "engine/render/Geometry.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

// Maps a point of the unit square (s to the right, t upwards) onto the command's quad and
// its texture region.
struct QuadMap {
  // Held by reference, so the map must not outlive its command.
  const DrawCommand& c;
  float u0, v0, u1, v1;  // texture coordinates of the region's left/top and right/bottom

  QuadMap(const DrawCommand& cmd, int tw, int th) : c(cmd) {
    if (cmd.texture != 0 && tw > 0 && th > 0) {
      u0 = cmd.src.x / tw;
      u1 = (cmd.src.x + cmd.src.w) / tw;
      v0 = cmd.src.y / th;
      v1 = (cmd.src.y + cmd.src.h) / th;
    } else {
      u0 = v0 = 0;
      u1 = v1 = 1;
    }
    // Flips swap texture coordinates only: the image is mirrored, but a fill still grows from the
    // same side of the quad.
    if (cmd.flipX) std::swap(u0, u1);
    if (cmd.flipY) std::swap(v0, v1);
  }

  ShapeVertex operator()(float s, float t) const {
    const Vec2 &tl = c.quad[0], &tr = c.quad[1], &br = c.quad[2], &bl = c.quad[3];
    const Vec2 bottom = Vec2::Lerp(bl, br, s), top = Vec2::Lerp(tl, tr, s);
    // Texture rows run downwards while t runs upwards, so t = 0 takes v1.
    return {Vec2::Lerp(bottom, top, t), {Lerp(u0, u1, s), Lerp(v1, v0, t)}};
  }
};

void AddRect(const QuadMap& m, float s0, float t0, float s1, float t1, std::vector<ShapeVertex>& out) {
  const ShapeVertex a = m(s0, t1), b = m(s1, t1), c = m(s1, t0), d = m(s0, t0);
  out.insert(out.end(), {a, b, c, a, c, d});
}

// Where a ray from the centre of the unit square at `degrees` meets its edge.
Vec2 EdgePoint(float degrees) {
  const float r = degrees * kDeg2Rad;
  const float cs = std::cos(r), sn = std::sin(r);
  // Dividing by the larger component pushes the point out to the edge: 45 degrees gives (1, 1), 90
  // gives (0.5, 1). It is at least about 0.7, so never zero.
  const float m = std::max(std::fabs(cs), std::fabs(sn));
  return {0.5f + 0.5f * cs / m, 0.5f + 0.5f * sn / m};
}

void AddFan(const QuadMap& m, float startDegrees, float sweepDegrees, bool counterClockwise, std::vector<ShapeVertex>& out) {
  const float dir = counterClockwise ? 1.f : -1.f;
  const float end = startDegrees + dir * sweepDegrees;
  std::vector<float> angles{startDegrees};
  // The corners passed on the way, so the fan follows the square's outline.
  float corner = counterClockwise ? 45 + 90 * (std::floor((startDegrees - 45) / 90) + 1)
                                  : 45 + 90 * (std::ceil((startDegrees - 45) / 90) - 1);
  // Starting at 90 and sweeping 180 clockwise, the end is -90 and the corners passed are 45 and
  // -45, making three triangles. A start exactly on a corner moves on to the next one, which
  // avoids an empty triangle.
  while (counterClockwise ? corner < end : corner > end) {
    angles.push_back(corner);
    corner += dir * 90;
  }
  angles.push_back(end);
  const ShapeVertex centre = m(0.5f, 0.5f);
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    const Vec2 a = EdgePoint(angles[i]), b = EdgePoint(angles[i + 1]);
    out.insert(out.end(), {centre, m(a.x, a.y), m(b.x, b.y)});
  }
}

}  // namespace

float RadialVisible(const DrawCommand& c) {
  float visible = c.fill.mode == Fill::Mode::Radial360 ? Clamp01(c.fill.amount) : 1.f;
  // The clip takes its share of what the fill leaves: amount 0.5 with a clip of 90 gives 0.5 *
  // 0.75 = 0.375, a sweep of 135 degrees.
  return visible * (1 - Clamp(c.clipAngle, 0, 360) / 360);
}

void BuildShape(const DrawCommand& c, int textureWidth, int textureHeight, std::vector<ShapeVertex>& out) {
  const QuadMap m(c, textureWidth, textureHeight);
  const bool radial = c.fill.mode == Fill::Mode::Radial360 || c.clipAngle > 0;
  if (radial) {
    const float visible = RadialVisible(c);
    if (visible <= 0) return;
    if (visible >= 1) {
      AddRect(m, 0, 0, 1, 1, out);
      return;
    }
    AddFan(m, c.fill.startAngle, visible * 360, c.fill.reverse, out);
    return;
  }
  const float a = Clamp01(c.fill.amount);
  switch (c.fill.mode) {
    case Fill::Mode::Horizontal:
      // An amount of 0.25 covers s from 0 to 0.25, or 0.75 to 1 when reversed; zero adds no
      // triangles.
      if (a > 0) c.fill.reverse ? AddRect(m, 1 - a, 0, 1, 1, out) : AddRect(m, 0, 0, a, 1, out);
      return;
    case Fill::Mode::Vertical:
      if (a > 0) c.fill.reverse ? AddRect(m, 0, 1 - a, 1, 1, out) : AddRect(m, 0, 0, 1, a, out);
      return;
    default:
      AddRect(m, 0, 0, 1, 1, out);
  }
}

}  // namespace engine::render
