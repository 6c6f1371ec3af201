/*
 * Holds one sprite's look and builds a DrawCommand with a world-space quad from it on request.
 * BuildCommand reads the fields and the transform afresh on each call, so a changed field needs no
 * invalidation. It takes its size from localSize, and bounds measures the quad it produced.
 * Property names that have a public field are routed to that field; other names go into the two
 * maps.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/render/SpriteAtlas.h"

namespace engine::render {

namespace {
constexpr const char* kColor = "_Color";
constexpr const char* kFlash = "_FlashAmount";
constexpr const char* kClip = "_ClipAngle";
}  // namespace

void SpriteRenderer::SetSprite(const std::string& atlasName) { sprite = SpriteAtlas::Shared().Get(atlasName); }

void SpriteRenderer::SetFloat(const std::string& name, float value) {
  if (name == kFlash)
    flashAmount = value;
  else if (name == kClip)
    clipAngle = value;
  else
    floats_[name] = value;
}

float SpriteRenderer::GetFloat(const std::string& name) const {
  if (name == kFlash) return flashAmount;
  if (name == kClip) return clipAngle;
  // A plain lookup, so reading an unset name gives 0 without adding it and HasProperty stays false
  // for it.
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.f : it->second;
}

void SpriteRenderer::SetColor(const std::string& name, Color value) {
  if (name == kColor)
    color = value;
  else
    colors_[name] = value;
}

Color SpriteRenderer::GetColor(const std::string& name) const {
  if (name == kColor) return color;
  auto it = colors_.find(name);
  return it == colors_.end() ? Color::Clear() : it->second;
}

bool SpriteRenderer::HasProperty(const std::string& name) const {
  return name == kColor || name == kFlash || name == kClip || floats_.count(name) || colors_.count(name);
}

Vec2 SpriteRenderer::localSize() const {
  // The override counts only with both axes positive: a size of {2, 0} still gives the sprite's
  // own size.
  if (size.x > 0 && size.y > 0) return size;
  return sprite.valid() ? sprite.worldSize() : Vec2{};
}

bool SpriteRenderer::BuildCommand(DrawCommand& c) const {
  if (!sprite.valid()) return false;
  const Vec2 s = localSize();
  if (s.x <= 0 || s.y <= 0) return false;
  c = DrawCommand{};
  c.texture = sprite.texture;
  c.src = sprite.region;
  // The pivot is a fraction of the size and lands on the local origin: width 4 with pivot 0.25
  // spans -1 to 3.
  const float left = -sprite.pivot.x * s.x, right = left + s.x;
  const float bottom = -sprite.pivot.y * s.y, top = bottom + s.y;
  // Through the whole transform chain: rotation, and a negative scale mirrors the picture.
  const Transform& t = transform();
  c.quad[0] = t.TransformPoint({left, top});
  c.quad[1] = t.TransformPoint({right, top});
  c.quad[2] = t.TransformPoint({right, bottom});
  c.quad[3] = t.TransformPoint({left, bottom});
  c.tint = color;
  c.flash = flashAmount;
  c.clipAngle = clipAngle;
  c.fill = fill;
  c.flipX = flipX;
  c.flipY = flipY;
  c.sortingLayer = sortingLayer;
  c.sortingOrder = sortingOrder;
  return true;
}

Rect SpriteRenderer::bounds() const {
  DrawCommand c;
  if (!BuildCommand(c)) {
    const Vec2 p = transform().position().xy();
    return {p.x, p.y, 0, 0};
  }
  float x0 = c.quad[0].x, x1 = x0, y0 = c.quad[0].y, y1 = y0;
  for (const Vec2& q : c.quad) {
    // Rotation or mirroring can put any corner at an extreme, so all four are compared.
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine::render
