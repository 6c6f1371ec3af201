#pragma once
// What UISystem tells the widgets about the pointer. A component that wants touches also
// derives from PointerHandler; the system looks for handlers from the touched graphic upwards.
#include "engine/core/Math.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

struct PointerEventData {
  Vec2 position;       // reference-screen pixels, now
  Vec2 pressPosition;  // where the press began
  Vec2 delta;          // movement since the last event
  GameObject* hit = nullptr;  // the object whose graphic was touched at the press
};

class PointerHandler {
public:
  virtual ~PointerHandler() = default;
  // Receives down, up and click (a release over the same handler it was pressed on).
  virtual bool HandlesPress() const { return false; }
  // Receives begin-drag, drag and end-drag once the pointer moved past the drag threshold.
  virtual bool HandlesDrag() const { return false; }
  // Becomes the keyboard focus when pressed (input fields).
  virtual bool TakesFocus() const { return false; }

  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
};

}  // namespace engine::ui
