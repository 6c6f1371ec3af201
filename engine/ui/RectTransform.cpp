/*
 * Turns anchors, pivots and offsets into rectangles and carries them through the hierarchy to the
 * screen. ResolveGeometry collects the ancestors and applies ChildGeometry from the top down,
 * passing along a layout rectangle and a ScreenFrame that gathers the scales. The setters work
 * backwards from a wanted position or size to the stored offsets. PartsOf supplies the component
 * look-ups for these walks and keeps its answers inside each object's RectTransform.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

namespace engine::ui {

// Both corners are mapped and then sorted, so a negative scale still gives a rectangle with a
// positive width and height.
Rect ScreenFrame::Apply(const Rect& r) const {
  Vec2 a = Apply(Vec2{r.x, r.y}), b = Apply(Vec2{r.x + r.w, r.y + r.h});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

Vec2 ScreenFrame::Inverse(Vec2 p) const {
  return {scale.x != 0 ? (p.x - offset.x) / scale.x : 0.f, scale.y != 0 ? (p.y - offset.y) / scale.y : 0.f};
}

// The point p stays where it was on screen. From the identity frame, doubling around x = 50 gives
// scale 2 and offset -50, and 50 still maps to 50.
ScreenFrame ScreenFrame::ScaledAround(Vec2 p, Vec2 s) const {
  // offset + scale * (p + s * (x - p))
  ScreenFrame f;
  f.scale = {scale.x * s.x, scale.y * s.y};
  f.offset = {offset.x + scale.x * p.x - f.scale.x * p.x, offset.y + scale.y * p.y - f.scale.y * p.y};
  return f;
}

// A parent 400 wide with anchors 0 and 1, sizeDelta -40, pivot 0.5 and no offset gives width 360
// and left edge 20. When the anchors coincide, sizeDelta is the size itself.
Rect RectTransform::Compute(const Rect& parent, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 sizeDelta) {
  const float minX = parent.x + aMin.x * parent.w, maxX = parent.x + aMax.x * parent.w;
  const float minY = parent.y + aMin.y * parent.h, maxY = parent.y + aMax.y * parent.h;
  const float w = (maxX - minX) + sizeDelta.x, h = (maxY - minY) + sizeDelta.y;
  // The pivot sits at the anchors' reference point (interpolated by the pivot) plus the offset.
  const float px = minX + (maxX - minX) * pivot.x + pos.x;
  const float py = minY + (maxY - minY) * pivot.y + pos.y;
  return {px - pivot.x * w, py - pivot.y * h, w, h};
}

Rect RectTransform::LocalRect(const Rect& parent) const {
  return Compute(parent, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta);
}

namespace {

// Pointers alone are not enough: a new component may sit at a freed one's address, which the type
// check catches if its type differs. The remembered pointers are compared and not dereferenced, as
// they may be stale.
bool StillFound(const NodeParts& p, const GameObject& obj) {
  const auto& all = obj.components();
  if (!p.filled || all.size() != p.seenCount) return false;
  for (std::uint8_t i = 0; i < p.seenCount; ++i) {
    const Component* c = all[i].get();
    if (c != p.seen[i] || c->destroyed() != p.seenDestroyed[i] || &typeid(*c) != p.seenType[i]) return false;
  }
  return true;
}

void Find(const GameObject& obj, NodeParts& p) {
  p.rt = obj.GetComponent<RectTransform>();
  p.canvas = obj.GetComponent<Canvas>();
  p.group = obj.GetComponent<CanvasGroup>();
  p.mask = obj.GetComponent<RectMask2D>();
  p.layoutGroup = obj.GetComponent<HorizontalOrVerticalLayoutGroup>();
  p.fitter = obj.GetComponent<ContentSizeFitter>();
  p.element = obj.GetComponent<LayoutElement>();
  p.text = obj.GetComponent<Text>();
  p.image = obj.GetComponent<Image>();
  p.graphicCount = 0;
  p.seenCount = 0;
  const auto& all = obj.components();
  // Past the limit nothing is recorded and filled stays false, so StillFound fails and the next
  // call searches again. Within it, the fixed arrays cannot overflow.
  p.filled = all.size() <= NodeParts::kMaxComponents;
  for (const auto& c : all) {
    if (!p.filled) break;
    if (!c->destroyed())
      if (auto* g = dynamic_cast<Graphic*>(c.get())) p.graphics[p.graphicCount++] = g;
    p.seen[p.seenCount] = c.get();
    p.seenType[p.seenCount] = &typeid(*c);
    p.seenDestroyed[p.seenCount] = c->destroyed();
    ++p.seenCount;
  }
}

bool IsRootCanvas(const NodeParts& p) { return p.canvas && p.canvas->isRootCanvas(); }

// GetComponent<RectTransform>: a UI object's first component is most often its RectTransform
// itself, which is then the answer without a look-up.
RectTransform* RectOf(const GameObject& obj) {
  const auto& all = obj.components();
  // The exact type match is what makes the static_cast valid; a destroyed or different first
  // component falls through to the full look-up.
  if (!all.empty())
    if (Component* first = all.front().get(); !first->destroyed() && &typeid(*first) == &typeid(RectTransform))
      return static_cast<RectTransform*>(first);
  return obj.GetComponent<RectTransform>();
}

}  // namespace

const NodeParts& PartsOf(const GameObject& obj) {
  if (auto* rt = RectOf(obj)) {
    if (!StillFound(rt->parts_, obj)) Find(obj, rt->parts_);
    return rt->parts_;
  }
  // Without a RectTransform there is nowhere to keep the answer, so four slots per thread take
  // turns. The fourth such call after this one overwrites its result.
  thread_local NodeParts scratch[4];
  thread_local std::uint8_t next = 0;
  NodeParts& p = scratch[next];
  next = static_cast<std::uint8_t>((next + 1) % 4);
  Find(obj, p);
  return p;
}

NodeGeometry ChildGeometry(const NodeGeometry& parent, const GameObject& child) {
  return ChildGeometry(parent, child, PartsOf(child));
}

NodeGeometry ChildGeometry(const NodeGeometry& parent, const GameObject& child, const NodeParts& parts) {
  // A root canvas starts afresh from the reference screen, dropping the parent's rectangle and
  // scale along with its own.
  if (IsRootCanvas(parts)) return NodeGeometry{};
  RectTransform* rt = parts.rt;
  if (!rt) return parent;
  NodeGeometry g;
  g.layout = rt->LocalRect(parent.layout);
  const Vec2 pivotPoint{g.layout.x + rt->pivot.x * g.layout.w, g.layout.y + rt->pivot.y * g.layout.h};
  const Vec3 s = child.transform.localScale;
  // Scale changes the frame and leaves the layout size alone: a 100 wide node at x = 0 with pivot
  // 0.5 and scale 2 under an identity frame covers -50 to 150 on screen.
  g.frame = (s.x == 1 && s.y == 1) ? parent.frame : parent.frame.ScaledAround(pivotPoint, {s.x, s.y});
  g.screen = g.frame.Apply(g.layout);
  return g;
}

NodeGeometry ResolveGeometry(const Transform& t) {
  std::vector<const Transform*> chain;
  for (const Transform* p = &t; p; p = p->parent()) {
    chain.push_back(p);
    // Nothing above a root canvas can affect the result, since ChildGeometry discards the parent
    // there.
    if (IsRootCanvas(PartsOf(p->gameObject()))) break;
  }
  NodeGeometry g;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) g = ChildGeometry(g, (*it)->gameObject());
  return g;
}

Vec2 RectTransform::size() const {
  NodeGeometry g = ResolveGeometry(transform());
  return {g.layout.w, g.layout.h};
}

Rect RectTransform::GetScreenRect() const { return ResolveGeometry(transform()).screen; }

Vec2 RectTransform::GetScreenPivot() const {
  NodeGeometry g = ResolveGeometry(transform());
  return g.frame.Apply(Vec2{g.layout.x + pivot.x * g.layout.w, g.layout.y + pivot.y * g.layout.h});
}

// The parent's frame is enough, because the object's own scale leaves its pivot in place. Adding
// the difference keeps anchors and size unchanged.
void RectTransform::SetScreenPosition(Vec2 screenPoint) {
  const Transform* parent = transform().parent();
  NodeGeometry pg = parent ? ResolveGeometry(*parent) : NodeGeometry{};
  // The pivot moves with anchoredPosition one to one in the parent's frame.
  const Vec2 target = pg.frame.Inverse(screenPoint);
  Rect now = LocalRect(pg.layout);
  const Vec2 current{now.x + pivot.x * now.w, now.y + pivot.y * now.h};
  anchoredPosition += target - current;
}

// The anchor span is taken off because Compute adds it: size 300 with anchors 0 and 1 in a 400
// wide parent stores -100.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  const Transform* parent = transform().parent();
  NodeGeometry pg = parent ? ResolveGeometry(*parent) : NodeGeometry{};
  if (axis == 0)
    sizeDelta.x = size - (anchorMax.x - anchorMin.x) * pg.layout.w;
  else
    sizeDelta.y = size - (anchorMax.y - anchorMin.y) * pg.layout.h;
}

void RectTransform::StretchToParent(Padding in) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  sizeDelta = {-(in.left + in.right), -(in.top + in.bottom)};
  // Uneven insets shift the centre by half their difference: left 20 and right 10 in a 400 wide
  // parent give width 370, centre 205 and left edge 20.
  anchoredPosition = {(in.left - in.right) / 2, (in.top - in.bottom) / 2};
}

// Anchor (1, 0) with position (-10, 10) puts the object's top-right corner 10 pixels in from the
// parent's top-right corner on both axes.
void RectTransform::PlaceAt(Vec2 anchor, Vec2 position, Vec2 size) {
  anchorMin = anchorMax = pivot = anchor;
  anchoredPosition = position;
  sizeDelta = size;
}

}  // namespace engine::ui
