/*
 * Scrolls a content rectangle behind a viewport by changing its anchoredPosition. Measure brings
 * both rectangles into one coordinate space and Offset tells how far the content must move back to
 * cover the view; dragging, gliding and the normalized positions build on them. During a drag
 * OnDrag places the content while LateUpdate estimates its velocity. After release LateUpdate
 * spends that velocity on gliding or on springing back to an edge.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/ui/Layout.h"

namespace engine::ui {

// Moves like a damped spring, with decay standing in for exp(-x). The velocity is both input and
// output, so the caller must carry it from one frame to the next.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.f / smoothTime;
  const float x = omega * dt;
  const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // Never overshoot the target.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

namespace {
// The result keeps the sign and stays below viewSize however far the pull goes: 100 past the edge
// of a 500 view gives about 50.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.f : 1.f);
}
float& Axis(Vec2& v, int a) { return a == 0 ? v.x : v.y; }
float Axis(const Vec2& v, int a) { return a == 0 ? v.x : v.y; }
}  // namespace

ScrollRect::Bounds ScrollRect::Measure() const {
  Bounds b;
  RectTransform* c = content.get();
  if (!c) return b;
  const Transform* parent = c->transform().parent();
  const NodeGeometry pg = parent ? ResolveGeometry(*parent) : NodeGeometry{};
  b.content = c->LocalRect(pg.layout);
  const Transform& viewT = viewport ? viewport->transform() : transform();
  // The viewport goes to the screen and back through the content parent's frame, so both
  // rectangles end up in the units of anchoredPosition even when the two have different parents.
  const Rect vs = ResolveGeometry(viewT).screen;
  const Vec2 a = pg.frame.Inverse({vs.x, vs.y}), z = pg.frame.Inverse({vs.x + vs.w, vs.y + vs.h});
  b.view = {std::min(a.x, z.x), std::min(a.y, z.y), std::fabs(z.x - a.x), std::fabs(z.y - a.y)};
  b.scale = pg.frame.scale;
  // A content smaller than the viewport behaves as if it were the viewport's size, kept at its pivot.
  const float excessX = b.view.w - b.content.w, excessY = b.view.h - b.content.h;
  // This alters the measured copy alone. A 100 wide content with pivot 0.5 in a 400 view counts as
  // 400 wide, starting 150 further left, so it cannot leave gaps at both edges at once.
  if (excessX > 0) {
    b.content.x -= excessX * c->pivot.x;
    b.content.w = b.view.w;
  }
  if (excessY > 0) {
    b.content.y -= excessY * c->pivot.y;
    b.content.h = b.view.h;
  }
  b.ok = true;
  return b;
}

// Returns the correction for content moved by delta. With a view of 0 to 500 and content of 0 to
// 1200, a delta of 30 gives -30 and a delta of -720 gives 20. Gaps within 0.001 count as none.
Vec2 ScrollRect::Offset(const Bounds& b, Vec2 delta) const {
  Vec2 off;
  if (movementType == MovementType::Unrestricted || !b.ok) return off;
  auto axis = [&](bool on, float cMin, float cSize, float vMin, float vSize, float d) {
    if (!on) return 0.f;
    const float lo = cMin + d, hi = cMin + cSize + d;
    if (lo > vMin + 0.001f) return vMin - lo;
    if (hi < vMin + vSize - 0.001f) return vMin + vSize - hi;
    return 0.f;
  };
  off.x = axis(horizontal, b.content.x, b.content.w, b.view.x, b.view.w, delta.x);
  off.y = axis(vertical, b.content.y, b.content.h, b.view.y, b.view.h, delta.y);
  return off;
}

void ScrollRect::SetContentPosition(Vec2 p) {
  RectTransform* c = content.get();
  if (!c) return;
  Vec2 now = c->anchoredPosition;
  if (horizontal) now.x = p.x;
  if (vertical) now.y = p.y;
  if (now == c->anchoredPosition) return;
  c->anchoredPosition = now;
  onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
  if (!content || !isActiveAndEnabled()) return;
  dragging_ = true;
  velocity = {};
  // OnDrag works from these two starting points instead of adding up movements, so the limits
  // applied along the way do not accumulate.
  pointerStart_ = e.position;
  contentStart_ = content->anchoredPosition;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  if (!dragging_ || !content) return;
  const Bounds b = Measure();
  Vec2 d = e.position - pointerStart_;
  d = {b.scale.x != 0 ? d.x / b.scale.x : 0.f, b.scale.y != 0 ? d.y / b.scale.y : 0.f};
  Vec2 pos = contentStart_ + d;
  // Bounds were measured at the current position, so the delta is taken from there and not from
  // contentStart_.
  const Vec2 off = Offset(b, pos - content->anchoredPosition);
  // This puts the content exactly on the edge; the elastic case then lets part of the excess back
  // in. Dragged 100 too far in a 500 view, it rests about 50 past the edge.
  pos += off;
  if (movementType == MovementType::Elastic) {
    // Past the edge the content follows the finger less and less (rubber band).
    if (off.x != 0) pos.x -= RubberDelta(off.x, b.view.w);
    if (off.y != 0) pos.y -= RubberDelta(off.y, b.view.h);
  }
  SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity = {};
  // Without this, a drag after re-enabling could take its speed from a position stored before the
  // pause.
  hasPrev_ = false;
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  const float dt = scene().time.unscaledDeltaTime;
  // Also protects the division by dt in the velocity estimate below.
  if (dt <= 0) return;
  // Fitters and groups may have resized the content, and Measure needs the current size.
  RebuildLayout(c->transform());
  const Bounds b = Measure();
  const Vec2 offset = Offset(b, {});
  if (!dragging_ && (offset != Vec2{} || velocity != Vec2{})) {
    Vec2 pos = c->anchoredPosition;
    for (int a = 0; a < 2; ++a) {
      if (!(a == 0 ? horizontal : vertical)) {
        Axis(velocity, a) = 0;
        continue;
      }
      float& v = Axis(velocity, a);
      const float off = Axis(offset, a);
      // A glide that runs past an edge ends up here on the next frame and hands its speed to the
      // spring. This is tested before inertia, so springing back works with inertia off.
      if (movementType == MovementType::Elastic && off != 0) {
        float speed = v;
        float& p = Axis(pos, a);
        const float target = p + off;
        p = SmoothDamp(p, target, speed, elasticity, dt);
        if (std::fabs(speed) < 1) speed = 0;
        if (speed == 0 && std::fabs(target - p) < 0.5f) p = target;  // settled: land exactly on the edge
        v = speed;
      } else if (inertia) {
        // The power makes slowing independent of frame length: at a rate of 0.25, two half-second
        // steps multiply by 0.5 twice, the same as one full second.
        v *= std::pow(decelerationRate, dt);
        if (std::fabs(v) < 1) v = 0;
        Axis(pos, a) += v * dt;
      } else {
        v = 0;
      }
    }
    // The limit is applied after the move, and the axis that hit an edge loses its speed so it
    // does not keep pushing.
    if (movementType == MovementType::Clamped) {
      const Vec2 off = Offset(b, pos - c->anchoredPosition);
      if (off.x != 0) velocity.x = 0;
      if (off.y != 0) velocity.y = 0;
      pos += off;
    }
    SetContentPosition(pos);
  }
  if (dragging_ && inertia && hasPrev_) {
    const Vec2 fresh = (c->anchoredPosition - prevPosition_) / dt;
    // Blending smooths uneven pointer movement: a 0.02 s frame gives the fresh speed a weight of
    // 0.2, and from 0.1 s on it replaces the old one.
    velocity = Vec2::Lerp(velocity, fresh, std::min(1.f, dt * 10));
  }
  prevPosition_ = c->anchoredPosition;
  hasPrev_ = true;
}

float ScrollRect::horizontalNormalizedPosition() const {
  const Bounds b = Measure();
  const float hidden = b.content.w - b.view.w;
  if (!b.ok || hidden <= 0.001f) return 0;
  return (b.view.x - b.content.x) / hidden;
}

// With y growing downwards, comparing the bottom edges makes 1 the top of the list and 0 its end.
// Content that fits reports 1, and an elastic pull can go outside 0 to 1.
float ScrollRect::verticalNormalizedPosition() const {
  const Bounds b = Measure();
  const float hidden = b.content.h - b.view.h;
  if (!b.ok || hidden <= 0.001f) return 1;
  return ((b.content.y + b.content.h) - (b.view.y + b.view.h)) / hidden;
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  SetNormalized(0, p.x);
  SetNormalized(1, p.y);
}

// Inverts the getters by shifting anchoredPosition by the distance between wanted and measured
// edge. With content 1200 high and a view of 0 to 500, v = 0 puts the content's top at -700.
// Content that fits is left alone without a notification, and v is not clamped.
void ScrollRect::SetNormalized(int axis, float v) {
  RectTransform* c = content.get();
  if (!c) return;
  const Bounds b = Measure();
  if (!b.ok) return;
  Vec2 pos = c->anchoredPosition;
  if (axis == 0) {
    const float hidden = b.content.w - b.view.w;
    if (hidden <= 0.001f) return;
    pos.x += (b.view.x - v * hidden) - b.content.x;
  } else {
    const float hidden = b.content.h - b.view.h;
    if (hidden <= 0.001f) return;
    pos.y += (b.view.y + b.view.h + v * hidden) - (b.content.y + b.content.h);
  }
  // Direct writes bypass the axis switches: code may position a list it does not let players drag.
  if (pos == c->anchoredPosition) return;
  c->anchoredPosition = pos;
  onValueChanged.Invoke(normalizedPosition());
}

}  // namespace engine::ui
