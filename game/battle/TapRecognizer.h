#pragma once
// Tells a tap on a world object from a drag: the touch must begin and end over the same collider
// without moving faster than `sensitivity` pixels in any frame. The progress of the gesture is
// process-wide, shared by every recogniser.
#include "engine/core/Delegate.h"
#include "engine/core/Object.h"

namespace engine {
class Collider2D;
}

class TapRecognizer : public engine::Cloneable<TapRecognizer> {
public:
  float sensitivity = 10;  // pixels of movement per frame that cancel a tap

  static inline engine::Ref<engine::Collider2D> s_firstCollider;  // where the touch began (null once gone)
  static inline bool s_first = false;                           // a touch began over a collider
  static inline bool s_second = false;                          // it ended there without moving
  static inline bool s_hasMoved = false;

  // Heard when a tap is recognised, with the tapped collider (nothing in the game listens).
  static inline engine::Event<engine::Collider2D*> onTap;
  static void ResetStatics();

protected:
  void Update() override;

private:
  engine::Vec2 lastPointer_;
};
