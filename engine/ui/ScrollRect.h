#pragma once
// A scroll view: the content moves inside a viewport by dragging, keeps gliding with inertia,
// and is pulled back (elastic) or stopped (clamped) at its edges. Moves run on unscaled time,
// so lists still scroll while the game is paused.
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

class ScrollRect : public Cloneable<ScrollRect>, public PointerHandler {
public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // none: this object's own rectangle
  bool horizontal = false;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;           // seconds to spring back
  bool inertia = true;
  float decelerationRate = 0.135f;   // velocity kept after one second
  Vec2 velocity;                     // content pixels per second
  UIEvent<Vec2> onValueChanged;      // normalizedPosition after a move

  // 0..1 per axis: horizontal 0 = left edge shown, 1 = right edge; vertical 1 = top shown,
  // 0 = bottom (as lists are usually read from the top). A content no longer than the
  // viewport reports 0 (horizontal) or 1 (vertical) and ignores a set.
  Vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  void SetNormalizedPosition(Vec2 p);
  float horizontalNormalizedPosition() const;
  float verticalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float v) { SetNormalized(0, v); }
  void SetVerticalNormalizedPosition(float v) { SetNormalized(1, v); }
  void StopMovement() { velocity = {}; }
  bool dragging() const { return dragging_; }

  bool HandlesDrag() const override { return true; }
  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;

  void RemapReferences(const CloneMap& map) override {
    map.Remap(content);
    map.Remap(viewport);
  }

protected:
  void LateUpdate() override;
  void OnDisable() override;

private:
  struct Bounds {
    Rect view, content;  // both in the content parent's layout coordinates
    Vec2 scale{1, 1};    // screen pixels per layout pixel there
    bool ok = false;
  };
  Bounds Measure() const;
  // How far the content (moved by delta) must move back to sit inside the viewport.
  Vec2 Offset(const Bounds& b, Vec2 delta) const;
  void SetContentPosition(Vec2 p);
  void SetNormalized(int axis, float v);

  bool dragging_ = false;
  Vec2 pointerStart_, contentStart_, prevPosition_;
  bool hasPrev_ = false;
};

// Unity-style critically damped spring towards target (used by the elastic pull back).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

}  // namespace engine::ui
