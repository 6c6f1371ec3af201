#pragma once
// Screen layout of a UI object: where its rectangle sits inside the parent's rectangle.
// Coordinates are reference-screen pixels with y growing downwards, so an anchor or pivot of
// (0, 0) is the top-left corner of the parent and (1, 1) its bottom-right corner. A positive
// anchoredPosition.y moves the object down. The object's Transform keeps the hierarchy and its
// localScale scales the object and its children around the pivot; localPosition is not used.
#include <cstdint>
#include <typeinfo>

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

class Canvas;
class CanvasGroup;
class RectMask2D;
class Graphic;
class Text;
class Image;
class HorizontalOrVerticalLayoutGroup;
class ContentSizeFitter;
class LayoutElement;
class RectTransform;

// The UI components of one object, each as GetComponent answers for its type, and its graphics in
// component order. The layout and drawing passes ask every node of a screen for them every frame,
// so they are kept and looked up again only when the object's components are not the ones they
// were found among (one added, freed or destroyed).
struct NodeParts {
  static constexpr std::uint8_t kMaxComponents = 8;  // objects with more are looked up every time
  RectTransform* rt = nullptr;
  Canvas* canvas = nullptr;
  CanvasGroup* group = nullptr;
  RectMask2D* mask = nullptr;
  HorizontalOrVerticalLayoutGroup* layoutGroup = nullptr;
  ContentSizeFitter* fitter = nullptr;
  LayoutElement* element = nullptr;
  Text* text = nullptr;
  Image* image = nullptr;
  Graphic* graphics[kMaxComponents] = {};  // only when filled (else ask the components)
  std::uint8_t graphicCount = 0;
  // What they were found among: each component, its type and whether it was destroyed.
  std::uint8_t seenCount = 0;
  bool filled = false;  // kept: the object has at most kMaxComponents
  const Component* seen[kMaxComponents] = {};
  const std::type_info* seenType[kMaxComponents] = {};
  bool seenDestroyed[kMaxComponents] = {};
};
// The parts of obj. The answer for an object without a RectTransform is only good until the
// next few calls: read it at once.
const NodeParts& PartsOf(const GameObject& obj);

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

private:
  friend const NodeParts& PartsOf(const GameObject& obj);
  mutable NodeParts parts_;  // a copy (Instantiate) finds its own: its components are others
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
// The same with the child's parts already at hand.
NodeGeometry ChildGeometry(const NodeGeometry& parent, const GameObject& child, const NodeParts& childParts);

}  // namespace engine::ui
