#pragma once
// A scene object that reacts to the tutorial. It belongs to one step and runs its event lists
// whenever the current step changes (and once when it registers):
//   the current step is its step        -> inState,  else notState;
//   the current step comes before it     -> tutorialState, else normalState.
#include "engine/core/Delegate.h"
#include "engine/core/Object.h"

class TutorialController : public engine::Component {
public:
  int state = 0;  // the step this object belongs to (SpecialData::Tutorial)
  engine::Event<> inState;
  engine::Event<> notState;
  engine::Event<> tutorialState;
  engine::Event<> normalState;

  void UpdateState(int current);
  // Completes the object's own step (its button calls this).
  void Next();

protected:
  void OnEnable() override;
  void OnDisable() override;
};
