/*
 * Flattens the scene's canvases into one list of graphics, bottom first, and uses such a list both
 * to draw and to find what the pointer hits. BeginFrame lays out and then feeds the mouse state to
 * Press, Move and Release, which share press_, drag_, hit_ and the gesture flags. Handlers are
 * fetched from their Ref and checked for null at each step, since one call to a handler may change
 * what the next step finds. Produce lays out again, collects and draws; Render does this into own_
 * when no render system is attached.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextService.h"

namespace engine::ui {
namespace {

// A static inside a function is built on first use, so a UISystem created during static
// initialisation still finds the list ready.
std::vector<std::pair<Scene*, UISystem*>>& Registry() {
  static std::vector<std::pair<Scene*, UISystem*>> r;
  return r;
}

PointerHandler* AsHandler(Component* c) { return c ? dynamic_cast<PointerHandler*>(c) : nullptr; }

// The nearest component from obj upwards that takes this kind of event.
template <class Want>
Component* FindHandler(GameObject* obj, Want want) {
  // Starts at the hit object itself and climbs, so a label inside a button leads to the button.
  // Press asks twice with different conditions, so press and drag may land on different
  // components.
  for (Transform* t = obj ? &obj->transform : nullptr; t; t = t->parent()) {
    for (auto& c : t->gameObject().components()) {
      if (c->destroyed() || !c->isActiveAndEnabled()) continue;
      if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && want(*h)) return c.get();
    }
  }
  return nullptr;
}

// Lists one canvas group depth first. clip, alpha and blocks go down by value, so what a node
// changes reaches its own subtree and never its siblings.
struct Walk {
  std::vector<UISystem::Item>& out;
  int layer;

  void Visit(GameObject& obj, const NodeGeometry& g, std::optional<Rect> clip, float alpha, bool blocks, bool isRoot) {
    if (!obj.activeSelf() || obj.destroyed()) return;
    Visit(obj, PartsOf(obj), g, clip, alpha, blocks, isRoot);
  }
  // parts are read at once: those of an object without a RectTransform do not outlive the children's.
  void Visit(GameObject& obj, const NodeParts& parts, const NodeGeometry& g, std::optional<Rect> clip, float alpha,
             bool blocks, bool isRoot) {
    RectMask2D* mask = parts.mask;
    if (!isRoot)
      if (auto* c = parts.canvas; c && c->enabled() && c->overrideSorting) return;  // drawn as its own group
    if (auto* group = parts.group; group && group->enabled()) {
      // The reset must come before the multiplication: under an inherited alpha of 0.5, a group
      // with alpha 0.8 ends at 0.4, or at 0.8 when it ignores its parents.
      if (group->ignoreParentGroups) {
        alpha = 1;
        blocks = true;
      }
      alpha *= group->alpha;
      blocks = blocks && group->blocksRaycasts;
    }
    if (parts.filled) {
      for (std::uint8_t i = 0; i < parts.graphicCount; ++i)
        if (Graphic* gr = parts.graphics[i]; gr->enabled()) out.push_back({gr, g, clip, layer, alpha, blocks});
    } else {
      for (auto& comp : obj.components()) {
        if (comp->destroyed() || !comp->enabled()) continue;
        if (auto* gr = dynamic_cast<Graphic*>(comp.get())) out.push_back({gr, g, clip, layer, alpha, blocks});
      }
    }
    // The clip narrows only after the object's own graphics are listed, so a mask cuts its
    // children and not itself. An empty intersection becomes a rect of zero size, because a
    // missing clip would mean no clipping at all.
    if (mask && mask->enabled()) {
      auto cut = clip ? Intersect(*clip, g.screen) : std::optional<Rect>(g.screen);
      clip = cut ? *cut : Rect{g.screen.x, g.screen.y, 0, 0};
    }
    for (auto* t : obj.transform.children()) {
      GameObject& child = t->gameObject();
      if (!child.activeSelf() || child.destroyed()) continue;  // what Visit would skip, unmeasured
      const NodeParts& childParts = PartsOf(child);
      Visit(child, childParts, ChildGeometry(g, child, childParts), clip, alpha, blocks, false);
    }
  }
};

}  // namespace

UISystem::UISystem(Scene& scene) : scene_(&scene) {
  scene.AddSystem(this);
  Registry().emplace_back(&scene, this);
}

UISystem::~UISystem() {
  // The render system, the scene and the registry were each given this pointer, so all three must
  // let go of it here.
  Detach();
  scene_->RemoveSystem(this);
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), std::pair<Scene*, UISystem*>(scene_, this)), r.end());
}

UISystem* UISystem::Of(Scene& scene) {
  for (auto& [s, ui] : Registry())
    if (s == &scene) return ui;
  return nullptr;
}

void UISystem::AttachTo(render::RenderSystem& rs) {
  // Leaves the previous render system first, so that only one at a time has this producer.
  Detach();
  attached_ = &rs;
  rs.AddProducer(this);
}

void UISystem::Detach() {
  if (attached_) attached_->RemoveProducer(this);
  attached_ = nullptr;
}

void UISystem::Layout(Scene& scene) {
  scene.ForEachObjectOfType<Canvas>([](Canvas* c) {
    if (c->isRootCanvas()) RebuildLayout(c->transform());
  });
}

// Sorting orders 10, 0, 10 come out as 0, 10, 10 with both tens in the order the scene listed
// them, so ties keep a steady drawing order.
void UISystem::CollectVisible(Scene& scene, std::vector<Item>& out) {
  std::vector<Canvas*>& groups = groups_;
  groups.clear();
  scene.ForEachObjectOfType<Canvas>([&](Canvas* c) {
    if (c->startsGroup()) groups.push_back(c);
  });
  // Insertion sort is stable and takes no buffer; a screen has a handful of canvases.
  for (size_t i = 1; i < groups.size(); ++i)
    for (size_t j = i; j > 0 && groups[j]->sortingOrder < groups[j - 1]->sortingOrder; --j) std::swap(groups[j], groups[j - 1]);
  out.clear();
  for (Canvas* c : groups) {
    // A nested canvas keeps the masks and fades of the branch it sits in.
    std::optional<Rect> clip;
    // The walk below starts at the canvas, so the masks above it are gathered by climbing. The
    // canvas's own mask is left out here, as Visit applies it.
    for (const Transform* t = c->transform().parent(); t; t = t->parent()) {
      auto* mask = t->gameObject().GetComponent<RectMask2D>();
      if (!mask || !mask->enabled()) continue;
      const Rect r = ResolveGeometry(*t).screen;
      auto cut = clip ? Intersect(*clip, r) : std::optional<Rect>(r);
      clip = cut ? *cut : Rect{r.x, r.y, 0, 0};
    }
    const Transform* parent = c->transform().parent();
    const GroupState gs = parent ? ResolveGroups(parent->gameObject()) : GroupState{};
    Walk walk{out, c->sortingOrder};
    // The final true marks the canvas as the root of its group; without it Visit would return at
    // once for a canvas with overrideSorting.
    walk.Visit(c->gameObject(), ResolveGeometry(c->transform()), clip, gs.alpha, gs.blocksRaycasts, true);
  }
}

// Searches from the last drawn graphic to the first. One that is no target, does not block or is
// clipped away at p lets the search go on to what lies beneath. The list is collected afresh on
// each call, so it reflects what handlers have just switched on or off.
GameObject* UISystem::RaycastTop(Vec2 p) {
  // A list separate from items_, so that a raycast cannot overwrite what Produce draws from.
  std::vector<Item>& items = hitItems_;
  CollectVisible(*scene_, items);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->graphic->raycastTarget || !it->blocks) continue;
    if (it->clip && !it->clip->Contains(p)) continue;
    if (it->graphic->Raycast(p, it->geometry)) return &it->graphic->gameObject();
  }
  return nullptr;
}

// focus_ changes before the callbacks, so a handler that asks for focus() gets the new one.
// textInputActive fires only between none and some: going straight from one field to another
// leaves it silent.
void UISystem::SetFocus(Component* c) {
  if (c && !AsHandler(c)) c = nullptr;
  Component* old = focus_.get();
  if (old == c) return;
  focus_ = Ref<Component>(c);
  if (auto* h = AsHandler(old)) h->OnDeselect();
  if (auto* h = AsHandler(c)) h->OnSelect();
  if ((old != nullptr) != (c != nullptr)) textInputActive.Invoke(c != nullptr);
}

void UISystem::BeginFrame(Scene& scene) {
  Input& in = scene.input;
  // Hit tests use the geometry, so layout has to come before the pointer is handled.
  Layout(scene);
  const Vec2 p = in.mousePosition();
  if (in.GetMouseButtonDown()) {
    Press(p);
  } else if (in.GetMouseButton()) {
    Move(p);
  }
  // Not an else branch: a press and release within one frame runs Press and then Release, so a
  // quick tap still clicks.
  if (in.GetMouseButtonUp()) Release(p);
  // Set before gestureOnUI_ is dropped below, so the frame of the release still counts as the
  // UI's.
  if (gestureOnUI_) in.pointerOverUI = true;
  if (!in.GetMouseButton()) gestureOnUI_ = false;
}

void UISystem::Press(Vec2 p) {
  // Closes a gesture that never got its Release, so its handlers still receive their OnPointerUp
  // and OnEndDrag.
  Cancel();
  GameObject* hit = RaycastTop(p);
  hit_ = Ref<GameObject>(hit);
  // Any graphic that is hit claims the gesture, even with no handler above it, so a press on a
  // plain panel does not reach the board.
  gestureOnUI_ = hit != nullptr;
  pressPos_ = lastPos_ = p;
  dragging_ = false;
  Component* press = FindHandler(hit, [](const PointerHandler& h) { return h.HandlesPress(); });
  Component* drag = FindHandler(hit, [](const PointerHandler& h) { return h.HandlesDrag(); });
  press_ = Ref<Component>(press);
  drag_ = Ref<Component>(drag);
  eligibleForClick_ = press != nullptr;
  // A press anywhere but on the focused field ends its edit.
  auto* h = AsHandler(press);
  SetFocus(h && h->TakesFocus() ? press : nullptr);
  if (h) h->OnPointerDown({p, p, {}, hit});
}

// With the threshold at 20, steps of 12 and 9 in one direction start the drag on the second, 21
// from the press. The first OnDrag then carries 9 and not 21, since lastPos_ follows the pointer
// before the drag begins too.
void UISystem::Move(Vec2 p) {
  if (!gestureOnUI_) return;
  const Vec2 delta = p - lastPos_;
  PointerEventData e{p, pressPos_, delta, hit_.get()};
  if (!dragging_ && drag_ && Vec2::Distance(p, pressPos_) >= dragThreshold) {
    dragging_ = true;
    if (auto* d = AsHandler(drag_.get())) d->OnBeginDrag(e);
    // Dragging takes the gesture from a button under the finger: no click comes of it.
    if (press_ && press_.get() != drag_.get()) {
      if (auto* h = AsHandler(press_.get())) h->OnPointerUp(e);
      press_ = nullptr;
      eligibleForClick_ = false;
    }
  }
  if (dragging_ && delta != Vec2{})
    if (auto* d = AsHandler(drag_.get())) d->OnDrag(e);
  lastPos_ = p;
}

void UISystem::Release(Vec2 p) {
  if (!gestureOnUI_) return;
  // Delivers the last stretch of movement, which can itself start the drag and take press_ away
  // before the click is judged.
  Move(p);
  PointerEventData e{p, pressPos_, {}, hit_.get()};
  if (auto* h = AsHandler(press_.get())) {
    h->OnPointerUp(e);
    if (eligibleForClick_) {
      // Searched again after OnPointerUp, which may have changed the screen. Handlers are compared
      // and not hit objects, so a press on a button's label and a release on its edge still click.
      Component* under = FindHandler(RaycastTop(p), [](const PointerHandler& x) { return x.HandlesPress(); });
      if (under == press_.get()) h->OnPointerClick(e);
    }
  }
  if (dragging_)
    if (auto* d = AsHandler(drag_.get())) d->OnEndDrag(e);
  press_ = nullptr;
  drag_ = nullptr;
  hit_ = nullptr;
  dragging_ = false;
  eligibleForClick_ = false;
}

// Ends the gesture without a click. hit_, gestureOnUI_ and eligibleForClick_ stay as they are,
// because Press sets them right after this call.
void UISystem::Cancel() {
  PointerEventData e{lastPos_, pressPos_, {}, hit_.get()};
  if (auto* h = AsHandler(press_.get())) h->OnPointerUp(e);
  if (dragging_)
    if (auto* d = AsHandler(drag_.get())) d->OnEndDrag(e);
  press_ = nullptr;
  drag_ = nullptr;
  dragging_ = false;
}

void UISystem::OnObjectDestroyed(GameObject&) {}

void UISystem::Produce(render::DrawList& list, Scene& scene) {
  // Laid out again so that changes made since BeginFrame show in this frame.
  Layout(scene);
  CollectVisible(scene, items_);
  for (const Item& it : items_) {
    Painter painter(list, it.layer);
    painter.clip = it.clip;
    painter.alpha = it.alpha;
    it.graphic->Draw(painter, it.geometry);
  }
  scene.ForEachObjectOfType<TextMesh>([&](TextMesh* t) { t->Draw(list); });
  TextService::Shared().Upload();
}

void UISystem::Render(Scene& scene) {
  if (attached_) return;  // the render system asks for our commands itself
  own_.Clear();
  Produce(own_, scene);
  own_.Sort();
}

}  // namespace engine::ui
