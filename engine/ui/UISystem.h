#pragma once
// Runs the screen UI of one scene: lays out canvases, finds the control under a press (top-most
// canvas and last-drawn graphic first), tells the scene's Input that the press belongs to the UI
// (so the board never sees a touch on a button), routes press, release, click and drag, holds
// the keyboard focus, and draws every active widget.
//
//   engine::ui::UISystem ui(scene);            // adds itself to the scene
//   ui.AttachTo(renderSystem);                 // draws into the frame's list (else into drawList())
#include <memory>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace engine::ui {

class Canvas;

class UISystem : public System, public render::IDrawProducer {
public:
  explicit UISystem(Scene& scene);
  ~UISystem() override;
  UISystem(const UISystem&) = delete;
  UISystem& operator=(const UISystem&) = delete;

  // The UI system running a scene, if any.
  static UISystem* Of(Scene& scene);

  // Draw into a render system's frame instead of the own list.
  void AttachTo(render::RenderSystem& rs);
  void Detach();

  // Reference pixels the pointer must travel before a press turns into a drag.
  float dragThreshold = 20.f;
  // Fired with true when an input field takes the focus and false when it lets go (the
  // platform layer starts and stops the on-screen keyboard / SDL text input).
  Event<bool> textInputActive;

  void BeginFrame(Scene& scene) override;
  void Render(Scene& scene) override;
  void OnObjectDestroyed(GameObject& obj) override;
  void Produce(render::DrawList& list, Scene& scene) override;

  // The top-most raycast target under a reference-screen point (null over empty canvas).
  GameObject* RaycastTop(Vec2 point);
  // Everything UISystem draws this frame when not attached to a render system.
  const render::DrawList& drawList() const { return own_; }

  Component* focus() const { return focus_.get(); }
  void SetFocus(Component* c);  // c must also be a PointerHandler (an input field)
  // Whether the current gesture began on a control.
  bool gestureOnUI() const { return gestureOnUI_; }

  struct Item {
    Graphic* graphic;
    NodeGeometry geometry;
    std::optional<Rect> clip;
    int layer;
    float alpha;
    bool blocks;
  };
  // The widgets in drawing order (canvases by sortingOrder, children after parents).
  // Fills out (cleared first) with what the screen shows, bottom first.
  void CollectVisible(Scene& scene, std::vector<Item>& out);

private:
  // The frame's lists, kept between frames.
  std::vector<Item> items_, hitItems_;
  std::vector<Canvas*> groups_;
  void Layout(Scene& scene);
  void Press(Vec2 p);
  void Release(Vec2 p);
  void Move(Vec2 p);
  void Cancel();

  Scene* scene_;
  render::RenderSystem* attached_ = nullptr;
  render::DrawList own_;
  Ref<Component> press_, drag_;
  Ref<GameObject> hit_;
  Ref<Component> focus_;
  bool gestureOnUI_ = false;
  bool dragging_ = false;
  bool eligibleForClick_ = false;
  Vec2 pressPos_, lastPos_;
};

}  // namespace engine::ui
