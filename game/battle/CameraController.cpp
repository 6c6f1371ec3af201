/*
 * Sets the camera zoom from the screen's shape and turns mouse presses and releases into click
 * calls on the object under the pointer. Late in each frame a press or release is cast into the
 * world, and the first component there that takes clicks receives it. The last released receiver
 * and its time are remembered to recognise a double click.
 */
#include "game/battle/CameraController.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"

float CameraController::OrthographicSizeFor(engine::Vec2 screen, float size9_16, float size9_18) {
  if (!(screen.x > 0) || !(screen.y > 0)) return size9_16;
  const float r = screen.y / screen.x;
  // 1080x1920 is exactly the first ratio; 1080x2400 gives 2.22, nearer to 2, and takes size9_18.
  return std::fabs(r - 1.7777778f) < std::fabs(r - 2.f) ? size9_16 : size9_18;
}

void CameraController::SetDefaultCameraZoom() {
  if (camera) camera->orthographicSize = OrthographicSizeFor(screenSize, defaultAspect9_16, defaultAspect9_18);
}

void CameraController::RemapReferences(const engine::CloneMap& map) {
  map.Remap(camera);
  clickItem = previusClick = nullptr;
  clickOwner_ = previousOwner_ = nullptr;
}

void CameraController::Awake() {
  if (!camera) camera = GetComponent<engine::render::Camera>();
  if (!camera) camera = engine::render::Camera::main();
  SetDefaultCameraZoom();
}

CameraController::Click* CameraController::ReceiverUnderPointer() {
  // With no direction and no length, the ray tests just the point under the pointer.
  hit = engine::Physics2D::Raycast(worldPoint, {0, 0}, 0);
  if (!hit.collider) return nullptr;
  for (auto& c : hit.collider->gameObject().components())
    if (!c->destroyed())
      if (auto* receiver = dynamic_cast<Click*>(c.get())) {
        clickOwner_ = c.get();
        return receiver;
      }
  return nullptr;
}

void CameraController::LateUpdate() {
  if (!camera) return;
  auto& input = scene().input;
  const bool down = input.GetMouseButtonDown(0), up = input.GetMouseButtonUp(0);
  if (!down && !up) return;
  worldPoint = camera->ScreenToWorldPoint(engine::Vec3(input.mousePosition())).xy();
  clickItem = ReceiverUnderPointer();
  if (!clickItem) return;
  if (down) clickItem->ClickDown(true);
  // Press and release are looked up separately, so a release goes to whatever lies under the
  // pointer then, not to the item pressed.
  if (!up) return;
  const float now = static_cast<float>(scene().time.time);
  // The owner is checked first because the remembered receiver may have been destroyed since. A
  // double click replaces ClickUp, and is itself remembered, so a third quick release counts as
  // another double click.
  if (Alive(previusClick, previousOwner_) && previusClick == clickItem && now - lastClick <= kDoubleClickSeconds)
    clickItem->DoubleClick();
  else
    clickItem->ClickUp();
  previusClick = clickItem;
  previousOwner_ = clickOwner_;
  lastClick = now;
}
