/*
 * Reads and stores a soldier's unlock flag, loads a stage's two tracks again and hands out
 * soldiers by index.
 */
#include "game/progress/StageData.h"

#include "game/progress/LaneSave.h"
#include "game/progress/UpgradeData.h"

bool StageData::Soldier::unlock() const {
  if (price.count <= BigDouble::Zero) return true;
  // The flag belongs to one era and stage: unit "A" in era 1, stage 2 reads the part "A1__2".
  return LaneSave::Get(save_keys::LaneUnlock, unitName + CurrentEraStageText()) == 1;
}

void StageData::Soldier::unlock(bool value) {
  if (price.count <= BigDouble::Zero) return;
  LaneSave::Set(save_keys::LaneUnlock, unitName + CurrentEraStageText(), value ? 1 : 0);
}

void StageData::Init() {
  for (UpgradeData* t : {hp, power})
    if (t) t->OnEnable();
}

StageData::Soldier* StageData::GetSoldier(int type, bool /*isEnemy*/) {
  // The pointer leads into the vector, so it holds only until the list is resized.
  if (type < 0 || type >= static_cast<int>(soldiers.size())) return cashSol = nullptr;
  return cashSol = &soldiers[static_cast<size_t>(type)];
}
