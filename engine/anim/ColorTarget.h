#pragma once
// What an animation clip's colour curves drive. A sprite renderer (or a UI image) implements it
// next to Component, and the animator finds it on the target object with GetComponent.
#include "engine/core/Math.h"

namespace engine {

class IColorTarget {
public:
  virtual ~IColorTarget() = default;
  virtual Color GetColor() const = 0;
  virtual void SetColor(Color c) = 0;
};

}  // namespace engine
