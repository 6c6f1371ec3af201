/*
 * Turns pointer events into a tint, a button click or a toggled value. Press state lives in
 * pressed_; ApplyLook combines it with IsInteractable and writes stateTint, on presses and
 * releases and again in every LateUpdate, so a newly locked canvas group shows without any call.
 * Clicks check the enabled and interactable state anew.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/Canvas.h"

namespace engine::ui {

bool Selectable::IsInteractable() const { return interactable && ResolveGroups(gameObject()).interactable; }

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnPointerDown(const PointerEventData&) {
  pressed_ = IsInteractable();
  ApplyLook();
}

void Selectable::OnPointerUp(const PointerEventData&) {
  pressed_ = false;
  ApplyLook();
}

void Selectable::OnDisable() {
  pressed_ = false;
  if (auto* g = targetGraphic.get()) g->stateTint = colors.normalColor;
}

void Selectable::ApplyLook() {
  auto* g = targetGraphic.get();
  if (!g) return;
  // Tested before pressed_, so a control locked while held down looks disabled.
  if (!IsInteractable())
    g->stateTint = colors.disabledColor;
  else if (pressed_)
    g->stateTint = colors.pressedColor;
  else
    g->stateTint = colors.normalColor;
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }

bool Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

void Toggle::SetIsOn(bool on) {
  // Setting the current value does not notify, so two toggles whose listeners set each other come
  // to rest.
  if (isOn_ == on) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowMark();
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  ShowMark();
}

void Toggle::ShowMark() {
  if (auto* g = graphic.get()) g->SetEnabled(isOn_);
}

}  // namespace engine::ui
