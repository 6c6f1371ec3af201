/*
 * Follows the primary button from press to release and raises onTap when both happen over one
 * collider without a fast move. The press stores the collider, movement in later frames can spoil
 * the gesture, and the release decides and clears the flags for the next one.
 */
#include "game/battle/TapRecognizer.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "game/base/PerGame.h"

namespace {
const bool registered = PerGame::OnReset(&TapRecognizer::ResetStatics);
}  // namespace

void TapRecognizer::ResetStatics() {
  s_firstCollider = nullptr;
  s_first = s_second = s_hasMoved = false;
  onTap.Clear();
}

void TapRecognizer::Update() {
  auto& input = scene().input;
  const bool began = input.GetMouseButtonDown(0);
  const bool ended = input.GetMouseButtonUp(0);
  // A touch counts on the frame it ends, too.
  if (!(input.GetMouseButton(0) || ended) || input.PointerConsumed()) return;
  const engine::Vec2 pointer = input.mousePosition();
  // On the first frame lastPointer_ still holds the end of the previous touch; the zero keeps that
  // jump from counting as movement.
  const engine::Vec2 delta = began ? engine::Vec2{} : pointer - lastPointer_;
  lastPointer_ = pointer;

  auto* cam = engine::render::Camera::main();
  const engine::Vec2 world = cam ? cam->ScreenToWorldPoint(engine::Vec3(pointer)).xy() : pointer;
  engine::Collider2D* under = engine::Physics2D::Raycast(world, {0, 0}, 0).collider;

  if (under && began) {
    s_firstCollider = under;
    s_first = true;
  }
  // Each axis is tested alone: at a sensitivity of 10, a step of (8, 8) keeps the tap and (11, 0)
  // cancels it.
  if (std::fabs(delta.x) > sensitivity || std::fabs(delta.y) > sensitivity) s_hasMoved = true;
  if (ended) {
    // Only a touch that began over this collider in this gesture can end as its tap.
    if (s_first && under && under == s_firstCollider && !s_hasMoved)
      s_second = true;
    else
      s_first = false;
    s_hasMoved = false;
  }
  if (s_first && s_second) {
    s_first = s_second = false;
    engine::Collider2D* tapped = s_firstCollider.get();
    if (!onTap.Empty()) onTap.Invoke(tapped);
  }
}
