#pragma once
// Screen layout of a UI object: where its rectangle sits inside the parent's rectangle.
// Coordinates are reference-screen pixels with y growing downwards, so an anchor or pivot of
// (0, 0) is the top-left corner of the parent and (1, 1) its bottom-right corner. A positive
// anchoredPosition.y moves the object down. The object's Transform keeps the hierarchy and its
// localScale scales the object and its children around the pivot; localPosition is not used.
#include "engine/core/Object.h"
#include "engine/ui/Types.h"

namespace engine::ui {

constexpr float kReferenceWidth = 1080.f;
constexpr float kReferenceHeight = 1920.f;
constexpr Rect kReferenceScreen{0, 0, kReferenceWidth, kReferenceHeight};

// Maps a node's layout coordinates to the screen: screen = offset + scale * local.
struct ScreenFrame {
  Vec2 offset{0, 0};
  Vec2 scale{1, 1};
  Vec2 Apply(Vec2 p) const { return {offset.x + scale.x * p.x, offset.y + scale.y * p.y}; }
  Rect Apply(const Rect& r) const;
  Vec2 Inverse(Vec2 p) const;
  // This frame followed by a scale around `pivot` (given in this frame's local coordinates).
  ScreenFrame ScaledAround(Vec2 pivot, Vec2 s) const;
};

class RectTransform : public Cloneable<RectTransform> {
public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // The object's rectangle given its parent's rectangle, both in the same coordinates.
  Rect LocalRect(const Rect& parent) const;
  static Rect Compute(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta);

  // Width and height as laid out now (parent chain included).
  Vec2 size() const;
  // The rectangle on the reference screen, parent scales included.
  Rect GetScreenRect() const;
  Vec2 GetScreenPivot() const;
  // Moves the object so that its pivot lands on a reference-screen point.
  void SetScreenPosition(Vec2 screenPoint);

  // Keeps the anchors and sets the size along one axis (0 = x, 1 = y).
  void SetSizeWithCurrentAnchors(int axis, float size);

  // Common placements.
  void StretchToParent(Padding insets);
  void PlaceAt(Vec2 anchor, Vec2 position, Vec2 size);  // anchor and pivot at the same point
};

// Layout geometry of a UI node, resolved through its ancestors.
struct NodeGeometry {
  Rect layout = kReferenceScreen;  // in the frame's local coordinates
  ScreenFrame frame;
  Rect screen = kReferenceScreen;
};
// The parent's layout rectangle of a root canvas is the whole reference screen. An object
// without RectTransform takes its parent's rectangle.
NodeGeometry ResolveGeometry(const Transform& t);
NodeGeometry ChildGeometry(const NodeGeometry& parent, const GameObject& child);

}  // namespace engine::ui
