#pragma once
// The main camera's zoom for the screen's shape, and tap dispatch to objects under the finger:
// a receiver is any component of the touched collider's object that implements Click.
#include "engine/core/Object.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

class CameraController : public engine::Cloneable<CameraController> {
public:
  // A tap receiver.
  class Click {
  public:
    virtual ~Click() = default;
    virtual void ClickDown(bool down) = 0;
    virtual void ClickUp() = 0;
    virtual void DoubleClick() = 0;
  };

  static constexpr float kDoubleClickSeconds = 0.3f;

  engine::Ref<engine::render::Camera> camera;  // the object's own camera by default
  engine::Vec2 worldPoint;
  engine::RaycastHit2D hit;
  Click* clickItem = nullptr;
  Click* previusClick = nullptr;
  float lastClick = 0;
  // Kept as configured; nothing reads them.
  float defaultOrthographicSize = 0, height = 0, width = 0, targetZoom = 0, defaultZoomOut = 0;
  // The camera's vertical half-size on tall screens of 16:9 and of 18:9.
  float defaultAspect9_16 = 8;
  float defaultAspect9_18 = 8;
  // The device screen in pixels (the desktop window letterboxes to the reference shape).
  engine::Vec2 screenSize{float(engine::render::kReferenceWidth), float(engine::render::kReferenceHeight)};

  // The half-size for a screen: 16:9 when its height/width ratio is nearer 1.7777778 than 2.
  static float OrthographicSizeFor(engine::Vec2 screen, float size9_16, float size9_18);
  void SetDefaultCameraZoom();

  void RemapReferences(const engine::CloneMap& map) override;

protected:
  void Awake() override;
  void LateUpdate() override;  // after every update: taps see the frame's final positions

private:
  Click* ReceiverUnderPointer();
  bool Alive(Click* c, const engine::Ref<engine::Component>& owner) const { return c && owner; }
  engine::Ref<engine::Component> clickOwner_, previousOwner_;
};
