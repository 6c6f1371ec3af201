#pragma once
// The scenery holder of the lane: a copy of the selected wave set's background stands under
// `parentEnvi` and is replaced when the era's display is refreshed.
#include "engine/core/Scene.h"

class StageData;
class WaveEnemy;

class Enviroment : public engine::Component {
public:
  engine::Transform* parentEnvi = nullptr;
  engine::GameObject* baseObj = nullptr;  // the scenery shown now

  void Init() {}
  void Hide() {}
  // Activates the current scenery (entering the lane's menu).
  void Show();
  // A new copy of the wave set's background replaces the old one (kept when it is the same).
  void Show(const StageData* stage, const WaveEnemy* wave);

  void RemapReferences(const engine::CloneMap& map) override {
    parentEnvi = map.Remap(parentEnvi);
    baseObj = map.Remap(baseObj);
  }

private:
  const engine::GameObject* shownTemplate_ = nullptr;
};
