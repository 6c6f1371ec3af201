/*
 * Drags a camera about the world and clamps it back into its limits after moving it. LateUpdate
 * handles dragging by itself while `scroll` is set; Panning, Pinching and PanningInertia wait to
 * be called. panVelocity links the first and last of these: Panning stores the latest movement
 * there and PanningInertia spends it. With no camera found, the object's own transform is moved
 * instead.
 */
#include "game/battle/CameraMovement.h"

#include "engine/core/Scene.h"

void CameraMovement::Awake() {
  if (!cameraToMove) cameraToMove = GetComponent<engine::render::Camera>();
}

void CameraMovement::RemapReferences(const engine::CloneMap& map) {
  map.Remap(cameraToMove);
}

engine::Transform* CameraMovement::moved() const {
  return cameraToMove ? &cameraToMove->transform() : &transform();
}

float CameraMovement::halfSize() const { return cameraToMove ? cameraToMove->orthographicSize : 5.f; }

engine::Vec3 CameraMovement::TouchWorldPoint() const {
  const engine::Vec2 screen = scene().input.mousePosition();
  if (cameraToMove) return cameraToMove->ScreenToWorldPoint(engine::Vec3(screen));
  return engine::Vec3(screen);
}

void CameraMovement::LimitCameraMovement() {
  engine::Transform* t = moved();
  const float h = halfSize();
  const float aspect = cameraToMove ? cameraToMove->effectiveAspect() : engine::render::kReferenceAspect;
  engine::Vec3 p = t->position();
  // The centre stops where the view's edge meets the limit: limits -20..20 with h = 8 and aspect
  // 0.5 hold x within -16..16.
  if (limitX) p.x = engine::Clamp(p.x, limitXMin + h * aspect, limitXMax - h * aspect);
  if (limitY) p.y = engine::Clamp(p.y, limitYMin + h, limitYMax - h);
  p.z = -10;
  t->SetPosition(p);
}

void CameraMovement::LateUpdate() {
  if (!scroll) return;
  auto& input = scene().input;
  engine::Transform* t = moved();
  initPos = t->position();
  if (input.GetMouseButtonDown(0)) cash = cash2 = TouchWorldPoint();
  if (input.GetMouseButton(0)) {
    // cash stays the world point pressed; moving the camera by the gap keeps it under the finger.
    cash2 = TouchWorldPoint();
    // Pressed at world x 3 with the finger now over x 5, the camera moves by -2, which puts 3 back
    // under the finger.
    initPos += engine::Vec3{cash.x - cash2.x, cash.y - cash2.y, 0};
    t->SetPosition(initPos);
  }
  LimitCameraMovement();
}

void CameraMovement::PanningFunction(engine::Vec2 delta) {
  engine::Transform* t = moved();
  const engine::Vec2 centre{engine::render::kReferenceWidth / 2.f, engine::render::kReferenceHeight / 2.f};
  engine::Vec2 world;
  if (cameraToMove) {
    const auto view = cameraToMove->view();
    // Subtracting two points of the same view cancels the camera's position and leaves only the
    // scaled distance, pointing against the finger.
    world = view.ScreenToWorld(centre) - view.ScreenToWorld(centre + delta);
  } else {
    world = {-delta.x, delta.y};
  }
  t->Translate({world.x, world.y, 0});
  LimitCameraMovement();
}

void CameraMovement::Panning() {
  const engine::Vec2 pointer = scene().input.mousePosition();
  // The first call and the frame of a press give zero; otherwise the jump from the last touch to a
  // new one would pan the camera.
  const engine::Vec2 delta = hasLastPointer_ && !scene().input.GetMouseButtonDown(0) ? pointer - lastPointer_ : engine::Vec2{};
  lastPointer_ = pointer;
  hasLastPointer_ = true;
  PanningFunction(delta);
  panVelocity = delta;
  lastFramePinch = false;
}

void CameraMovement::Pinching(engine::Vec2 finger0, engine::Vec2 previous0, engine::Vec2 finger1, engine::Vec2 previous1) {
  PanningFunction(((finger0 - previous0) + (finger1 - previous1)) / 40.f);
  const engine::Vec2 mid = (finger0 + finger1) / 2.f;
  cash2 = cameraToMove ? cameraToMove->ScreenToWorldPoint(engine::Vec3(mid)) : engine::Vec3(mid);
  lastFramePinch = true;
}

void CameraMovement::PanningInertia() {
  if (panVelocity.Length() < 0.02f) {
    panVelocity = {};
    return;
  }
  // The slide grows with the view: at h = 5 the divisor is 100, so a velocity of 50 pixels moves
  // 0.5 units.
  const float h = halfSize();
  // Screen pixels to a world slide against the finger (screen y grows downwards).
  const engine::Vec2 slide = engine::Vec2{-panVelocity.x, panVelocity.y} / (500.f / h);
  moved()->Translate({slide.x, slide.y, 0});
  // A step of 0.1 keeps nine tenths per call (10, 9, 8.1), until the length test above ends the
  // slide.
  panVelocity = engine::Vec2::Lerp(panVelocity, {}, engine::Clamp01(interpolationStep));
  LimitCameraMovement();
}
