/*
 * Walks up the transform parents to tell whether a canvas is the outermost one and what the canvas
 * groups do to an object.
 */
#include "engine/ui/Canvas.h"

namespace engine::ui {

bool Canvas::isRootCanvas() const {
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (t->gameObject().GetComponent<Canvas>()) return false;
  return true;
}

GroupState ResolveGroups(const GameObject& obj) {
  GroupState s;
  for (const Transform* t = &obj.transform; t; t = t->parent()) {
    auto* g = t->gameObject().GetComponent<CanvasGroup>();
    if (!g || !g->enabled()) continue;
    s.alpha *= g->alpha;
    s.interactable = s.interactable && g->interactable;
    s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
    // Checked after this group is applied, so its own alpha and locks still count.
    if (g->ignoreParentGroups) break;
  }
  return s;
}

}  // namespace engine::ui
