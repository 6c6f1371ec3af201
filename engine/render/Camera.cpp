/*
 * Converts points between world, viewport and screen coordinates, with the viewport as the middle
 * step. CameraView does the arithmetic on plain numbers; Camera's world conversions take a fresh
 * view() and go through it. Enabled cameras put themselves on one shared list, which main()
 * searches, and leave it when disabled or destroyed.
 */
#include "engine/render/Camera.h"

#include <algorithm>

namespace engine::render {

Vec2 CameraView::WorldToViewport(Vec2 w) const {
  // With orthographicSize 5, a point 5 above the centre gives 5 / 10 + 0.5 = 1, the top edge. The
  // size must not be 0 here; view() replaces such a size with 5.
  return {(w.x - position.x) / (2 * halfWidth()) + 0.5f, (w.y - position.y) / (2 * orthographicSize) + 0.5f};
}

Vec2 CameraView::ViewportToWorld(Vec2 v) const {
  return {position.x + (v.x - 0.5f) * 2 * halfWidth(), position.y + (v.y - 0.5f) * 2 * orthographicSize};
}

// Turns the y axis over: screen y 480 of 1920 gives 0.75.
Vec2 CameraView::ScreenToViewport(Vec2 s) { return {s.x / kReferenceWidth, 1 - s.y / kReferenceHeight}; }

Vec2 CameraView::ViewportToScreen(Vec2 v) { return {v.x * kReferenceWidth, (1 - v.y) * kReferenceHeight}; }

Vec2 CameraView::WorldToScreen(Vec2 w) const { return ViewportToScreen(WorldToViewport(w)); }

Vec2 CameraView::ScreenToWorld(Vec2 s) const { return ViewportToWorld(ScreenToViewport(s)); }

Rect CameraView::worldRect() const {
  return {position.x - halfWidth(), position.y - orthographicSize, 2 * halfWidth(), 2 * orthographicSize};
}

// ---- component ----

std::vector<Camera*>& Camera::enabledCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

// A copy takes the settings but no place in the list; it joins through its own OnEnable.
Camera::Camera(const Camera& other)
    : Cloneable<Camera>(other), orthographicSize(other.orthographicSize), aspect(other.aspect) {}

Camera::~Camera() { Unregister(); }

void Camera::OnEnable() {
  auto& list = enabledCameras();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Camera::OnDisable() { Unregister(); }
void Camera::OnDestroy() { Unregister(); }

void Camera::Unregister() {
  auto& list = enabledCameras();
  // Removing an absent camera does nothing, so OnDisable, OnDestroy and the destructor can each
  // call this in turn.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

Camera* Camera::main() {
  const auto& list = enabledCameras();
  // The list is in enabling order, so among several tagged cameras the earliest enabled wins.
  for (Camera* c : list)
    if (c->gameObject().CompareTag("MainCamera")) return c;
  return list.empty() ? nullptr : list.front();
}

CameraView Camera::view() const {
  CameraView v;
  v.position = transform().position().xy();
  v.orthographicSize = orthographicSize > 0 ? orthographicSize : 5;
  v.aspect = effectiveAspect();
  return v;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const { return view().ScreenToWorld(s.xy()); }
Vec3 Camera::WorldToScreenPoint(Vec3 w) const { return view().WorldToScreen(w.xy()); }
Vec3 Camera::ViewportToWorldPoint(Vec3 v) const { return view().ViewportToWorld(v.xy()); }
Vec3 Camera::WorldToViewportPoint(Vec3 w) const { return view().WorldToViewport(w.xy()); }
Vec3 Camera::ScreenToViewportPoint(Vec3 s) const { return CameraView::ScreenToViewport(s.xy()); }
Vec3 Camera::ViewportToScreenPoint(Vec3 v) const { return CameraView::ViewportToScreen(v.xy()); }

}  // namespace engine::render
