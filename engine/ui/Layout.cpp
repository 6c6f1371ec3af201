/*
 * Lays out UI objects from the parent down. RebuildLayout resolves the parent's rectangle and
 * hands it to Visit, which fits an object to its contents, lets its group place the children and
 * then descends into them. Measuring runs the other way: PreferredSize asks a group, which asks
 * its children and adds up the answers. Results go into the RectTransforms themselves, so a
 * child's step reads what its parent's step wrote.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine::ui {
namespace {

struct Child {
  RectTransform* rt;
  Rect rect;  // as laid out now, in the group's layout coordinates
};

// The rectangles are a snapshot of the direct children that take part, so Arrange can overwrite
// anchors later without disturbing the sizes it started from.
std::vector<Child> LayoutChildren(const GameObject& obj, const Rect& rect, bool reverse) {
  std::vector<Child> out;
  for (auto* t : obj.transform.children()) {
    GameObject& c = t->gameObject();
    if (!c.activeInHierarchy() || c.destroyed()) continue;
    const NodeParts& parts = PartsOf(c);
    RectTransform* rt = parts.rt;
    if (!rt) continue;
    LayoutElement* le = parts.element;
    if (le && le->enabled() && le->ignoreLayout) continue;
    out.push_back({rt, rt->LocalRect(rect)});
  }
  if (reverse) std::reverse(out.begin(), out.end());
  return out;
}

// Called with v it reads a group's main axis, with !v the cross axis, so one routine serves rows
// and columns.
float Get(Vec2 v, bool y) { return y ? v.y : v.x; }

}  // namespace

Vec2 PreferredSize(const GameObject& obj, const Rect& rect) {
  // Never the rect itself: a group that sized the object would read its own output back.
  Vec2 size{0, 0};
  // The pointers are copied out first because the measuring below calls PartsOf again, which may
  // reuse the storage behind parts when obj has no RectTransform.
  const NodeParts& parts = PartsOf(obj);
  HorizontalOrVerticalLayoutGroup* group = parts.layoutGroup;
  Text* text = parts.text;
  Image* image = parts.image;
  LayoutElement* element = parts.element;
  if (group && group->enabled())
    size = group->PreferredSize(rect);
  else if (text && text->enabled())
    size = text->GetPreferredSize(text->wrap ? rect.w : 0.f);
  else if (image && image->enabled() && image->sprite.valid())
    size = {image->sprite.region.w, image->sprite.region.h};
  // Preferred values replace the measured size, then minimums raise it: a 64 x 64 sprite with
  // preferredWidth 100 and minHeight 80 yields 100 x 80.
  if (auto* le = element; le && le->enabled()) {
    if (le->preferredWidth >= 0) size.x = le->preferredWidth;
    if (le->preferredHeight >= 0) size.y = le->preferredHeight;
    if (le->minWidth >= 0) size.x = std::max(size.x, le->minWidth);
    if (le->minHeight >= 0) size.y = std::max(size.y, le->minHeight);
  }
  return size;
}

Vec2 HorizontalOrVerticalLayoutGroup::PreferredSize(const Rect& rect) const {
  const bool v = vertical_;
  const auto kids = LayoutChildren(gameObject(), rect, false);
  float main = 0, cross = 0;
  for (const Child& k : kids) {
    const Vec2 now{k.rect.w, k.rect.h};
    const bool controlMain = v ? childControlHeight : childControlWidth;
    const bool controlCross = v ? childControlWidth : childControlHeight;
    const Vec2 pref = (controlMain || controlCross) ? ui::PreferredSize(k.rt->gameObject(), k.rect) : now;
    main += Get(controlMain ? pref : now, v);
    cross = std::max(cross, Get(controlCross ? pref : now, !v));
  }
  // The test keeps an empty group from computing size() - 1 on an unsigned zero. Three children 40
  // high, spacing 10 and padding 5 above and below give 120 + 20 + 10 = 150.
  if (kids.size() > 1) main += spacing * static_cast<float>(kids.size() - 1);
  const float padMain = v ? padding.top + padding.bottom : padding.left + padding.right;
  const float padCross = v ? padding.left + padding.right : padding.top + padding.bottom;
  main += padMain;
  cross += padCross;
  return v ? Vec2{cross, main} : Vec2{main, cross};
}

void HorizontalOrVerticalLayoutGroup::Arrange(const Rect& rect) const {
  const bool v = vertical_;
  const auto kids = LayoutChildren(gameObject(), rect, reverseArrangement);
  // The steps below subtract one from the count and may divide by it, so an empty list has to
  // leave here.
  if (kids.empty()) return;
  const Rect inner{rect.x + padding.left, rect.y + padding.top, rect.w - padding.left - padding.right,
                   rect.h - padding.top - padding.bottom};
  const bool controlMain = v ? childControlHeight : childControlWidth;
  const bool controlCross = v ? childControlWidth : childControlHeight;
  const bool expandMain = v ? childForceExpandHeight : childForceExpandWidth;
  const bool expandCross = v ? childForceExpandWidth : childForceExpandHeight;
  const float innerMain = v ? inner.h : inner.w, innerCross = v ? inner.w : inner.h;
  const float alignMain = v ? AnchorY(childAlignment) : AnchorX(childAlignment);
  const float alignCross = v ? AnchorX(childAlignment) : AnchorY(childAlignment);

  std::vector<float> mainSize(kids.size()), crossSize(kids.size());
  float total = 0;
  for (size_t i = 0; i < kids.size(); ++i) {
    const Vec2 now{kids[i].rect.w, kids[i].rect.h};
    const Vec2 pref = (controlMain || controlCross) ? ui::PreferredSize(kids[i].rt->gameObject(), kids[i].rect) : now;
    mainSize[i] = Get(controlMain ? pref : now, v);
    crossSize[i] = controlCross ? (expandCross ? innerCross : std::min(Get(pref, !v), innerCross)) : Get(now, !v);
    total += mainSize[i];
  }
  total += spacing * static_cast<float>(kids.size() - 1);
  const float spare = innerMain - total;
  float extraPerChild = 0, cursor = v ? inner.y : inner.x;
  // Negative spare takes the else branch even when expanding, so overflow is split by the
  // alignment: 300 of room, 340 of content and alignMain 0.5 start the cursor 20 before the inner
  // edge.
  if (expandMain && spare > 0) {
    extraPerChild = spare / static_cast<float>(kids.size());
  } else {
    cursor += spare * alignMain;
  }
  for (size_t i = 0; i < kids.size(); ++i) {
    RectTransform& rt = *kids[i].rt;
    float m = mainSize[i], slot = m;
    // With 300 of room, two children of 100 and spacing 20, each slot becomes 140. A controlled
    // child grows to 140; an uncontrolled one stays 100 and, for alignMain 0.5, sits 20 into its
    // slot.
    if (extraPerChild > 0) {
      if (controlMain)
        m = slot = m + extraPerChild;
      else
        slot = m + extraPerChild;
    }
    const float c = crossSize[i];
    const float mainPos = cursor + (slot - m) * alignMain;
    const float crossPos = (v ? inner.x : inner.y) + (innerCross - c) * alignCross;
    const float x = v ? crossPos : mainPos, y = v ? mainPos : crossPos;
    const float w = v ? c : m, h = v ? m : c;
    // With both anchors at the parent's top-left corner, sizeDelta is the plain size and
    // anchoredPosition the distance from that corner to the pivot. LocalRect adds rect.x and
    // rect.y back, hence the subtraction.
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.sizeDelta = {w, h};
    rt.anchoredPosition = {x - rect.x + rt.pivot.x * w, y - rect.y + rt.pivot.y * h};
    cursor += slot + spacing;
  }
}

namespace {

void Visit(const GameObject& obj, const Rect& parentRect) {
  if (!obj.activeInHierarchy() || obj.destroyed()) return;
  Rect rect = parentRect;
  const NodeParts& parts = PartsOf(obj);
  Canvas* canvas = parts.canvas;
  HorizontalOrVerticalLayoutGroup* layoutGroup = parts.layoutGroup;
  if (canvas && canvas->isRootCanvas()) {
    rect = kReferenceScreen;
  } else if (auto* rt = parts.rt) {
    if (auto* fit = parts.fitter; fit && fit->enabled()) {
      const bool fx = fit->horizontalFit == ContentSizeFitter::FitMode::PreferredSize;
      const bool fy = fit->verticalFit == ContentSizeFitter::FitMode::PreferredSize;
      if (fx || fy) {
        const Vec2 pref = PreferredSize(obj, rt->LocalRect(parentRect));
        // LocalRect adds the anchor span to sizeDelta, so it comes off here: preferred 500 between
        // anchors 0 and 1 of a 400 wide parent stores 100.
        if (fx) rt->sizeDelta.x = pref.x - (rt->anchorMax.x - rt->anchorMin.x) * parentRect.w;
        if (fy) rt->sizeDelta.y = pref.y - (rt->anchorMax.y - rt->anchorMin.y) * parentRect.h;
      }
    }
    // Only a group and the children read the rectangle (most nodes of a screen are leaves).
    if (!obj.transform.children().empty() || layoutGroup) rect = rt->LocalRect(parentRect);
  }
  // Arranging comes before the recursion because each child's Visit computes its rectangle from
  // the anchors written here.
  if (auto* group = layoutGroup; group && group->enabled()) group->Arrange(rect);
  for (auto* t : obj.transform.children()) Visit(t->gameObject(), rect);
}

}  // namespace

// Ancestors are read but not laid out again, so their rectangles must already be up to date.
void RebuildLayout(const Transform& root) {
  const Transform* parent = root.parent();
  const NodeGeometry pg = parent ? ResolveGeometry(*parent) : NodeGeometry{};
  Visit(root.gameObject(), pg.layout);
}

}  // namespace engine::ui
