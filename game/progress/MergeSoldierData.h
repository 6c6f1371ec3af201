#pragma once
// One soldier kind and level of the merge arena. Its record name is the soldier's identity in
// saved armies (ours and other players'), so it must never change once shipped.
#include <string>

#include "game/economy/BigDouble.h"

class Characater;

class MergeSoldierData {
public:
  std::string name;                  // record name, e.g. "Melee_3"
  Characater* character = nullptr;   // the template unit a live unit is copied from
  BigDouble hp;                      // base hit points
  BigDouble damage;                  // base damage
  std::string unit;                  // the unit definition the template was built from
  int category = -1;                 // index of its category in the arena's catalogue
  int level = 0;                     // 0 = first item of the category
};
