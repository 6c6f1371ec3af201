/*
 * Registers with the manager on enable and unregisters on disable. AddAction calls UpdateState
 * straight away, so an object enabled late still catches up with the current step.
 */
#include "game/presentation/TutorialController.h"

#include "game/presentation/TutorialManager.h"

void TutorialController::UpdateState(int current) {
  if (current == state)
    inState.Invoke();
  else
    notState.Invoke();
  // Both pairs run: with state 3, step 3 fires inState and then normalState.
  if (current < state)
    tutorialState.Invoke();
  else
    normalState.Invoke();
}

void TutorialController::Next() {
  if (auto* manager = TutorialManager::Get()) manager->Next(state);
}

void TutorialController::OnEnable() {
  if (auto* manager = TutorialManager::Get()) manager->AddAction(this);
}

void TutorialController::OnDisable() {
  // At the end of a run the manager may already be gone.
  if (auto* manager = TutorialManager::instance.get()) manager->RemoveAction(this);
}
