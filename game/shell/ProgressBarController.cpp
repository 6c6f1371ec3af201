/*
 * Turns an amount out of a maximum into a bar's size or clip angle, its text and, if asked for,
 * one picture out of a list of sprites. SetValue does this at once and leaves the new size in
 * defaultScale; Update then moves a second bar towards that size at a limited speed. ResetObj and
 * OnEnable drop the lag by setting followCash to the current size.
 */
#include "game/shell/ProgressBarController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"

namespace {

// Vector3.MoveTowards: at most maxDelta along the straight line, landing exactly on the target.
engine::Vec3 MoveTowards(engine::Vec3 current, engine::Vec3 target, float maxDelta) {
  const engine::Vec3 d = target - current;
  const float dist = d.Length();
  if (dist <= maxDelta || dist == 0.f) return target;
  return current + d / dist * maxDelta;
}

}  // namespace

void ProgressBarController::SetValue(const BigDouble& now, const BigDouble& full) {
  // Zero is answered before the division, so an empty amount with a zero maximum never reaches it.
  if (now == BigDouble(0)) {
    cashValue = 0;
  } else {
    value = now / full;
    const float ratio = static_cast<float>(value.ToDouble());
    // A broken maximum (zero, negative) or an overheal must not draw outside the bar.
    cashValue = std::isfinite(ratio) ? std::clamp(ratio, 0.f, 1.f) : (now > BigDouble(0) ? 1.f : 0.f);
  }
  if (showText && shower_txt) shower_txt->text = now.FormatCash();

  // Maps the 0..1 fill onto the limits: with limits 0.5 and 2.5, 30 of 40 gives 0.75 and a size of
  // 2.
  cash = limit.x + cashValue * (limit.y - limit.x);
  if (x) defaultScale.x = cash;
  if (y) defaultScale.y = cash;

  if (progress) {
    if (type == Type::Vertical)
      progress->size = {defaultScale.x, defaultScale.y};
    else
      progress->SetFloat("_ClipAngle", (1.f - cashValue) * 360.f);
  }

  if (changeSprite && sr) {
    if (length < 0) length = static_cast<int>(sprites.size());
    if (length > 0) {
      step = 1.f / static_cast<float>(length);
      // A full bar would land one past the end: with 4 sprites the step is 0.25, and 1 / 0.25 is
      // 4, held to 3.
      const int index = std::min(static_cast<int>(cashValue / step), length - 1);
      sr->sprite = sprites[static_cast<size_t>(std::max(index, 0))];
    }
  }
  timerBack = 0;
}

void ProgressBarController::ResetObj() {
  startDeeault = defaultScale;
  followCash = defaultScale;
  if (backSr) backSr->size = {followCash.x, followCash.y};
}

void ProgressBarController::OnEnable() {
  showText = static_cast<bool>(shower_txt);
  isBack = static_cast<bool>(backSr);
  startDeeault = defaultScale;
  followCash = defaultScale;
}

void ProgressBarController::Update() {
  // A unit facing left mirrors its children; its bar must still empty towards the left.
  if (auto* parent = transform().parent()) {
    const float sx = std::fabs(transform().localScale.x);
    transform().localScale.x = parent->lossyScale().x < 0 ? -sx : sx;
  }
  if (!isBack || !backSr) return;
  const float dt = scene().time.deltaTime;
  followCash = MoveTowards(followCash, defaultScale, kBackSpeed * dt);
  backSr->size = {followCash.x, followCash.y};
  timerBack += dt;
}
