/*
 * Turns rectangles into screen-space draw commands, applying the group fade and the mask on the
 * way. Quad trims both destination and source to the clip, while Command only tests the bounds it
 * is given.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace engine::ui {

Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

std::optional<Rect> Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Rectangles that merely share an edge count as apart, so a result has a positive width and
  // height.
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

void Painter::Quad(render::TextureId texture, Rect src, Rect dst, Color color, bool flipX, bool flipY) {
  color.a *= alpha;
  // The size test also keeps the divisions by dst.w and dst.h below from meeting zero.
  if (color.a <= 0 || dst.w <= 0 || dst.h <= 0) return;
  if (clip) {
    auto cut = Intersect(dst, *clip);
    if (!cut) return;
    if (texture != 0 && !(*cut == dst)) {
      // Cut the source by the same fractions; a flipped source is cut from the other side.
      float l = (cut->x - dst.x) / dst.w, r = (dst.x + dst.w - cut->x - cut->w) / dst.w;
      float t = (cut->y - dst.y) / dst.h, b = (dst.y + dst.h - cut->y - cut->h) / dst.h;
      // With a quarter cut off the left, a flipped source loses its right quarter, because that is
      // the part shown there.
      if (flipX) std::swap(l, r);
      if (flipY) std::swap(t, b);
      src = {src.x + l * src.w, src.y + t * src.h, src.w * (1 - l - r), src.h * (1 - t - b)};
    }
    dst = *cut;
  }
  render::DrawCommand c;
  c.texture = texture;
  c.src = src;
  c.quad[0] = {dst.x, dst.y};
  c.quad[1] = {dst.x + dst.w, dst.y};
  c.quad[2] = {dst.x + dst.w, dst.y + dst.h};
  c.quad[3] = {dst.x, dst.y + dst.h};
  c.tint = color;
  c.flipX = flipX;
  c.flipY = flipY;
  c.screenSpace = true;
  c.sortingLayer = layer_;
  list_->Add(c);
}

void Painter::Command(render::DrawCommand c, const Rect& bounds) {
  c.tint.a *= alpha;
  if (c.tint.a <= 0) return;
  if (clip && !Intersect(bounds, *clip)) return;
  c.screenSpace = true;
  c.sortingLayer = layer_;
  list_->Add(c);
}

}  // namespace engine::ui
