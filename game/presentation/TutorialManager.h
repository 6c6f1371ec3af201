#pragma once
// The tutorial: a straight line of steps. The game calls Next(step) at the moments that complete
// a step; the manager moves on only when that step is the current one, stores the step, and tells
// every registered TutorialController, so that hints, arrows and blocked buttons follow it.
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "game/base/tools/Singleton.h"

namespace SpecialData {

enum class Tutorial : int {
  Start = 0,
  Set_Name = 1,
  Make_First_Soldier = 2,
  First_Attack = 3,
  Wait_Attack = 4,
  Submit_first_Attack = 5,
  Wait_Merge = 6,
  Tou__Merge = 7,
  First_GameOver = 8,
  Sec_GameOver = 9,
  Three_GameOver = 10,
  ShowCard = 11,
  Tou_Card = 12,
  Ten_Soldier = 13,
  Show_Upgrade = 14,
  Tou_Upgrade = 15,
  End = 16,
};
inline constexpr int kTutorialCount = 17;
// The enumeration name of a step ("First_Attack"), or "" outside 0..16.
const char* TutorialName(int step);

}  // namespace SpecialData

class TutorialController;

class TutorialManager : public Korvel::Helper::Singleton::Singleton<TutorialManager> {
public:
  struct Item {
    std::string name;
  };
  // The listeners of one step: every controller that belongs to it.
  struct ActionUpdate {
    engine::Event<int> action;
  };

  bool init = false;
  int state = 0;                          // the current step
  std::vector<Item> tutorials;            // one per step; its length marks the last step
  std::vector<ActionUpdate> updateAction;  // one slot per step value

  // Builds the slots and reads the stored step; only the first call does anything.
  void Init();
  // Completes `step` when it is the current one.
  void Next(int step);
  void Next(SpecialData::Tutorial step) { Next(static_cast<int>(step)); }
  // Registers the controller in the slot of its step and tells it the current step at once.
  void AddAction(TutorialController* controller);
  void RemoveAction(TutorialController* controller);
  // Every slot but the current step's, in slot order, then the current step's: the objects of
  // the current step have the last word.
  void CallUpdateAction();

  // The scene's manager without touching the singleton's one-time look-up (which would remember
  // "none" if asked before the manager exists).
  static TutorialManager* Get();

protected:
  void OnEnable() override { Init(); }

private:
  std::string StepName(int step) const;
};
