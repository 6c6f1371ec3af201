#pragma once
// A camera the player drags about, kept inside world limits so nothing beyond them is seen.
// Dragging runs every frame while `scroll` is set; the panning helpers (one finger, two fingers,
// inertia) are driven by whoever owns the gesture.
#include "engine/core/Object.h"
#include "engine/render/Camera.h"

class CameraMovement : public engine::Cloneable<CameraMovement> {
public:
  engine::Ref<engine::render::Camera> cameraToMove;  // the object's own camera by default
  bool scroll = false;
  bool limitX = true, limitY = true;
  float limitXMin = 0, limitXMax = 0, limitYMin = 0, limitYMax = 0;  // world limits of what may be seen
  engine::Vec3 initPos;  // the camera position being driven
  engine::Vec3 cash, cash2;  // touch points (world)
  engine::Vec2 panVelocity;  // screen pixels per call
  float interpolationStep = 0.1f;
  float initDist = 42;
  bool lastFramePinch = false;

  // Clamps the camera into the limits (its visible half-size and aspect taken off each side) and
  // puts it at z = -10.
  void LimitCameraMovement();
  // Moves the camera by the world distance a screen delta (pixels) covers at the screen centre,
  // against the finger, so the world follows it; then the limits.
  void PanningFunction(engine::Vec2 delta);
  // One finger: pans by the pointer's movement since the last call and keeps it as the velocity.
  void Panning();
  // Two fingers (their screen positions now and one frame ago): pans by the sum of both
  // movements / 40 and tracks their midpoint.
  void Pinching(engine::Vec2 finger0, engine::Vec2 previous0, engine::Vec2 finger1, engine::Vec2 previous1);
  // Keeps sliding after a pan: panVelocity / (500 / h) per call, easing to a stop.
  void PanningInertia();
  void MinOrthoAchievedAnimation() { LimitCameraMovement(); }

  engine::Transform* moved() const;
  void RemapReferences(const engine::CloneMap& map) override;

protected:
  void Awake() override;
  void OnEnable() override { LimitCameraMovement(); }
  void LateUpdate() override;

private:
  engine::Vec3 TouchWorldPoint() const;
  float halfSize() const;
  engine::Vec2 lastPointer_;
  bool hasLastPointer_ = false;
};
