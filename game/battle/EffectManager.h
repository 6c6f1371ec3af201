#pragma once
// The battle's one-shot effects: one pool of copies per effect type, the type being the index in
// `items`. The battle's own types are SpecialData::Particle; a unit may name any index as its
// death effect. A screen controller by kind, but it shows in every state.
#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/base/StateBase.h"
#include "game/base/tools/ObjectPool.h"
#include "game/battle/EffectController.h"

namespace SpecialData {
enum class Particle : int {
  Soldier_death = 0,
  Soldier_Hit_Enemy = 1,
  Soldier_Hit_Friend = 2,
  Effect_Merge = 3,
};
}  // namespace SpecialData

class EffectManager : public StateBase {
public:
  struct Item {
    std::string name;
    Korvel::Tool::ObjectPool<EffectController> pool;
  };

  std::vector<Item> items;

  // Builds every item's pool (start-up); again later does nothing.
  void Init();

  // Shows a free copy of effect `type` at (pos.x, pos.y, 0), a new copy when all are busy.
  // An unknown type shows nothing (logged once per type). Returns the copy shown, or null.
  EffectController* Show(int type, engine::Vec2 pos);
  EffectController* Show(int type, engine::Vec2 pos, const std::string& text);
  EffectController* Show(SpecialData::Particle type, engine::Vec2 pos) { return Show(static_cast<int>(type), pos); }
  EffectController* Show(SpecialData::Particle type, engine::Vec2 pos, const std::string& text) {
    return Show(static_cast<int>(type), pos, text);
  }

  // Hides every copy of every effect (a battle ends, the scene is rebuilt).
  void HideAll();

private:
  EffectController* Take(int type);
  std::set<int> warned_;
};
