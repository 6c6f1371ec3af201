#pragma once
// Interactive widgets: Selectable (interactable, pressed and disabled looks by tint), Button,
// Toggle and EventTrigger (raw pointer events for custom controls).
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

struct ColorBlock {
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component, public PointerHandler {
public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // tinted by the current look; defaults to a graphic on the same object
  ColorBlock colors;

  // interactable, and no canvas group above it is locked.
  bool IsInteractable() const;
  bool IsPressed() const { return pressed_; }

  bool HandlesPress() const override { return true; }
  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;

  void RemapReferences(const CloneMap& map) override { map.Remap(targetGraphic); }

protected:
  void Awake() override;
  void LateUpdate() override { ApplyLook(); }
  void OnEnable() override { ApplyLook(); }
  void OnDisable() override;
  void ApplyLook();

  bool pressed_ = false;
};

class Button : public Cloneable<Button, Selectable> {
public:
  UIEvent<> onClick;

  void OnPointerClick(const PointerEventData&) override;
  // A click from code (tests, tutorials): runs the listeners when the button is interactable.
  bool Press();
};

class Toggle : public Cloneable<Toggle, Selectable> {
public:
  Ref<Graphic> graphic;  // the check mark: enabled while on
  UIEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Changes the value and notifies when it changed.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnPointerClick(const PointerEventData&) override;
  void RemapReferences(const CloneMap& map) override {
    Selectable::RemapReferences(map);
    map.Remap(graphic);
  }

protected:
  void OnEnable() override;

private:
  void ShowMark();
  bool isOn_ = true;
};

// Pointer events as listener lists, for custom controls (a hold-to-fire button, a drag handle).
class EventTrigger : public Cloneable<EventTrigger>, public PointerHandler {
public:
  UIEvent<const PointerEventData&> pointerDown, pointerUp, pointerClick, beginDrag, drag, endDrag;
  bool receiveDrags = false;  // when false, drags go on to a scroll view above

  bool HandlesPress() const override { return true; }
  bool HandlesDrag() const override { return receiveDrags; }
  void OnPointerDown(const PointerEventData& e) override { pointerDown.Invoke(e); }
  void OnPointerUp(const PointerEventData& e) override { pointerUp.Invoke(e); }
  void OnPointerClick(const PointerEventData& e) override { pointerClick.Invoke(e); }
  void OnBeginDrag(const PointerEventData& e) override { beginDrag.Invoke(e); }
  void OnDrag(const PointerEventData& e) override { drag.Invoke(e); }
  void OnEndDrag(const PointerEventData& e) override { endDrag.Invoke(e); }
};

}  // namespace engine::ui
