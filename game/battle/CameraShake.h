#pragma once
// A short jolt of the camera (the player's lane base is hit or falls): out to a random point
// within `shakeAmount` of the rest position, then back, each half taking `shakeDuration`.
// The way back ends exactly on the rest position, so repeated shakes never drift the camera.
#include "engine/core/Object.h"

class CameraShake : public engine::Cloneable<CameraShake> {
public:
  engine::Transform* camTransform = nullptr;  // the shaken transform; the object's own by default
  float shakeDuration = 0.05f;                // seconds for each half of a shake
  float shakeAmount = 0.7f;                   // radius of the offset, world units
  float cash = 0;                             // time in the current half
  int state = -1;                             // 0 going out, 1 coming back, -1 at rest
  engine::Vec3 originalPos;                   // rest position (local)
  engine::Vec3 target;                        // the offset point

  // Starts a shake; ignored while one runs.
  void Shake();
  bool shaking() const { return state != -1; }

  // Points camTransform at another object's transform (the main camera).
  void SetCamera(engine::Transform* t);

  void RemapReferences(const engine::CloneMap& map) override;

protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

private:
  engine::Transform* shaken() const;
  engine::Ref<engine::GameObject> camObject_;  // camTransform's object, to notice it is gone
};
