#pragma once
// What an animation clip's colour curves drive when the target is not a plain sprite: a UI
// image or any other component implements it next to Component, and the animator finds it on
// the target object with GetComponent (ahead of the object's SpriteRenderer, which it drives
// directly otherwise).
#include "engine/core/Math.h"

namespace engine {

class IColorTarget {
public:
  virtual ~IColorTarget() = default;
  virtual Color GetColor() const = 0;
  virtual void SetColor(Color c) = 0;
};

}  // namespace engine
