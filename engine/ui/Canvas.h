#pragma once
// Roots and modifiers of a UI tree.
#include "engine/core/Object.h"

namespace engine::ui {

// The root of a screen UI tree. A root canvas covers the whole reference screen (1080 x 1920);
// canvases draw from low to high sortingOrder, so the highest one is on top and gets touches first.
// A canvas nested in another one draws with its parent unless overrideSorting is set.
class Canvas : public Cloneable<Canvas> {
public:
  int sortingOrder = 0;
  bool overrideSorting = false;

  // No canvas above it in the hierarchy.
  bool isRootCanvas() const;
  // Whether this canvas starts its own drawing group (root, or nested with overrideSorting).
  bool startsGroup() const { return isRootCanvas() || overrideSorting; }
};

// Fades and locks a whole branch: alpha multiplies every graphic below it; a branch that is not
// interactable ignores clicks; one that does not block raycasts lets touches through.
class CanvasGroup : public Cloneable<CanvasGroup> {
public:
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// Clips the drawing and the touch area of everything below it to its own rectangle (scroll viewports).
class RectMask2D : public Cloneable<RectMask2D> {};

// Combined effect of the canvas groups above an object (the object's own included).
struct GroupState {
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState ResolveGroups(const GameObject& obj);

}  // namespace engine::ui
