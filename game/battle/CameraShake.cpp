#include "game/battle/CameraShake.h"

#include <cmath>

#include "engine/core/Scene.h"

namespace {
// a + (b - a) × t that lands exactly on b at t = 1.
engine::Vec3 Between(engine::Vec3 a, engine::Vec3 b, float t) { return t >= 1 ? b : a + (b - a) * t; }
}  // namespace

void CameraShake::SetCamera(engine::Transform* t) {
  camTransform = t;
  camObject_ = t ? engine::Ref<engine::GameObject>(&t->gameObject()) : nullptr;
}

engine::Transform* CameraShake::shaken() const { return camObject_ ? camTransform : nullptr; }

void CameraShake::RemapReferences(const engine::CloneMap& map) {
  if (camTransform) SetCamera(&map.Remap(&camTransform->gameObject())->transform);
}

void CameraShake::Awake() {
  if (!camTransform || !camObject_) SetCamera(&transform());
}

void CameraShake::OnEnable() {
  if (auto* t = shaken()) originalPos = t->localPosition;
  cash = 3 * shakeDuration;
}

void CameraShake::Shake() {
  if (state != -1) return;
  auto* t = shaken();
  // At rest the camera sits where it rests, unless something else moved it since: that new
  // place is where the shake returns to.
  if (t) originalPos = t->localPosition;
  auto& rng = scene().random;
  const float angle = rng.Value() * 2 * engine::kPi;
  const float radius = std::sqrt(rng.Value());  // even over the disc's area
  target = originalPos + engine::Vec3{std::cos(angle) * radius, std::sin(angle) * radius, 0} * shakeAmount;
  target.z = originalPos.z;
  cash = 0;
  state = 0;
}

void CameraShake::Update() {
  auto* t = shaken();
  const float t01 = shakeDuration > 0 ? engine::Clamp01(cash / shakeDuration) : 1.f;
  if (state == 0) {
    if (t) t->localPosition = Between(originalPos, target, t01);
    if (cash >= shakeDuration) {
      state = 1;
      cash = 0;
    }
  } else if (state == 1) {
    if (t) t->localPosition = Between(target, originalPos, t01);
    if (cash >= shakeDuration) state = -1;
  }
  cash += scene().time.deltaTime;
}
