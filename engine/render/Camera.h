#pragma once
// The orthographic camera. Screen coordinates are reference pixels (1080 x 1920, origin top
// left, y down); viewport coordinates run 0..1 from the bottom left; world y grows up.
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Screen.h"

namespace engine::render {

// The numbers a conversion needs, apart from any component (backends and tests use it directly).
struct CameraView {
  Vec2 position;
  float orthographicSize = 5;         // half the visible height, world units
  float aspect = kReferenceAspect;    // visible width / height

  float halfWidth() const { return orthographicSize * aspect; }
  // Reference pixels per world unit, vertically (and horizontally when aspect is 9:16).
  float pixelsPerUnit() const { return kReferenceHeight / (2 * orthographicSize); }

  Vec2 WorldToViewport(Vec2 world) const;
  Vec2 ViewportToWorld(Vec2 viewport) const;
  Vec2 WorldToScreen(Vec2 world) const;
  Vec2 ScreenToWorld(Vec2 screen) const;
  static Vec2 ScreenToViewport(Vec2 screen);
  static Vec2 ViewportToScreen(Vec2 viewport);
  // The visible world rectangle (x, y = bottom left).
  Rect worldRect() const;
  bool operator==(const CameraView&) const = default;
};

class Camera : public Cloneable<Camera> {
public:
  float orthographicSize = 5;
  // 0 = the reference 9:16; the desktop window letterboxes, so the picture keeps that shape.
  float aspect = 0;

  Camera() = default;
  Camera(const Camera& other);
  ~Camera() override;

  // The camera tagged "MainCamera" among the enabled ones, else the first enabled; null if none.
  static Camera* main();

  CameraView view() const;
  float effectiveAspect() const { return aspect > 0 ? aspect : kReferenceAspect; }

  // z of the results is 0: the game's world is flat.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  int pixelWidth() const { return kReferenceWidth; }
  int pixelHeight() const { return kReferenceHeight; }

protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  void Unregister();
  static std::vector<Camera*>& enabledCameras();
};

}  // namespace engine::render
