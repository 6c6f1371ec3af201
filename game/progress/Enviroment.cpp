#include "game/progress/Enviroment.h"

#include "game/progress/StageData.h"

void Enviroment::Show() {
  if (baseObj) baseObj->SetActive(true);
}

void Enviroment::Show(const StageData* /*stage*/, const WaveEnemy* wave) {
  if (!wave || !wave->backGround) return;
  // The same scenery again is not rebuilt (the menu refreshes it on every arrow).
  if (baseObj && shownTemplate_ == wave->backGround) return;
  if (baseObj) scene().Destroy(baseObj);
  baseObj = scene().Instantiate(*wave->backGround, parentEnvi);
  baseObj->transform.localPosition = {0, 0, 0};
  baseObj->SetActive(true);
  shownTemplate_ = wave->backGround;
}
