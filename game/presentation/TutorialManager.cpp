/*
 * Keeps the current tutorial step and passes it to the registered controllers. Init builds the
 * listener slots and restores the stored step; Next moves on by one, tells the slots and stores
 * the result. Next and AddAction run Init themselves if it has not happened yet, so callers need
 * not wait for OnEnable. The free functions at the end reach the manager through Get and cope with
 * its absence.
 */
#include "game/presentation/TutorialManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/online/Analytics.h"
#include "game/online/PlayerData.h"
#include "game/base/Services.h"
#include "game/presentation/TutorialController.h"
#include "game/presentation/TutorialNext.h"

namespace SpecialData {

const char* TutorialName(int step) {
  static const char* const names[kTutorialCount] = {
      "Start",          "Set_Name",     "Make_First_Soldier", "First_Attack", "Wait_Attack", "Submit_first_Attack",
      "Wait_Merge",     "Tou__Merge",   "First_GameOver",     "Sec_GameOver", "Three_GameOver", "ShowCard",
      "Tou_Card",       "Ten_Soldier",  "Show_Upgrade",       "Tou_Upgrade",  "End"};
  return step >= 0 && step < kTutorialCount ? names[step] : "";
}

}  // namespace SpecialData

TutorialManager* TutorialManager::Get() {
  if (instance) return instance.get();
  auto* scene = engine::Scene::Current();
  return scene ? scene->FindObjectOfType<TutorialManager>(true) : nullptr;
}

void TutorialManager::Init() {
  if (init) return;
  init = true;
  // The slots must exist before CallUpdateAction below and before a controller is added, since
  // both index this list.
  updateAction.assign(SpecialData::kTutorialCount, ActionUpdate{});
  int stored = 0;
  if (auto* player = GameServices::Get().player) stored = player->Get(save_keys::TutorialStep);
  // A stored step outside the list (an old or damaged save) would leave the player stuck
  // before the first step or past the last one.
  const int last = tutorials.empty() ? SpecialData::kTutorialCount - 1 : static_cast<int>(tutorials.size()) - 1;
  // With 17 entries in tutorials, a stored 40 becomes 16 and a stored -2 becomes 0.
  state = std::clamp(stored, 0, last);
  if (state != stored)
    engine::log::Warning("Tutorial: the stored step " + std::to_string(stored) + " is outside 0.." +
                         std::to_string(last) + "; continuing at " + std::to_string(state));
  CallUpdateAction();
}

std::string TutorialManager::StepName(int step) const {
  if (step >= 0 && step < static_cast<int>(tutorials.size()) && !tutorials[step].name.empty())
    return tutorials[step].name;
  // An entry without a name, or a step beyond the list, falls back to the built-in names.
  return SpecialData::TutorialName(step);
}

void TutorialManager::Next(int step) {
  if (!init) Init();
  // Late or repeated calls end here: Next(3) while state is 4 neither reports, moves nor saves.
  if (step != state) return;
  Analytics::Instance().NewDesignEvent("Tutorial:" + std::to_string(step) + "_" + StepName(step));
  if (step + 1 >= static_cast<int>(tutorials.size())) {
    engine::log::Info("Edn Tutorial");
  } else {
    state = step + 1;
    // A listener may complete the new step from inside this call. The save below reads state
    // afresh, so the outer call does not overwrite the later step with an older one.
    CallUpdateAction();
  }
  // Saved with this frame: a quit or a crash right after a step keeps it.
  if (auto* player = GameServices::Get().player) player->Set(save_keys::TutorialStep, state);
}

void TutorialManager::AddAction(TutorialController* controller) {
  if (!controller) return;
  if (!init) Init();
  const int slot = controller->state;
  if (slot >= 0 && slot < static_cast<int>(updateAction.size()))
    updateAction[slot].action.Add(controller, &TutorialController::UpdateState);
  else
    engine::log::Warning("Tutorial: \"" + controller->gameObject().name + "\" belongs to the unknown step " +
                         std::to_string(slot) + "; it hears no later steps");
  // Done even when no slot took the controller, so it still shows the present step once.
  controller->UpdateState(state);
}

void TutorialManager::RemoveAction(TutorialController* controller) {
  if (!controller) return;
  // The slot is worked out again from the controller's state, so that field must not change
  // between AddAction and RemoveAction, or the listener stays in its old slot.
  const int slot = controller->state;
  if (slot >= 0 && slot < static_cast<int>(updateAction.size()))
    updateAction[slot].action.Remove(controller, &TutorialController::UpdateState);
}

void TutorialManager::CallUpdateAction() {
  const int now = state;
  for (int i = 0; i < static_cast<int>(updateAction.size()); ++i)
    if (i != now) updateAction[i].action.Invoke(now);
  // At step 3 the order is 0, 1, 2, 4 to 16, then 3. The range check matters when tutorials has
  // more entries than there are slots.
  if (now >= 0 && now < static_cast<int>(updateAction.size())) updateAction[now].action.Invoke(now);
}

void TutorialNext(int step) {
  if (auto* manager = TutorialManager::Get()) manager->Next(step);
}

int TutorialStep() {
  auto* manager = TutorialManager::Get();
  // The count, 17, is one past End (16), so a comparison with any listed step finds it already
  // passed.
  return manager ? manager->state : SpecialData::kTutorialCount;
}
