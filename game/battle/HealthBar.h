#pragma once
// What hit points need of their world-space health bar. The bar itself (ProgressBarController,
// a menu widget written elsewhere) implements this on a child of the unit or base; hit points find
// it there and work without one. Showing and hiding the bar is its object's active flag.
#include "game/economy/BigDouble.h"

class IHealthBar {
public:
  virtual ~IHealthBar() = default;
  // Shows now of full.
  virtual void SetValue(const BigDouble& now, const BigDouble& full) = 0;
  // The trailing back-fill jumps to the current fill (hit points were refilled).
  virtual void ResetObj() = 0;
};
