#pragma once
// The board item that carries one live unit: its touch area, drag, merge partner highlight and
// its place in the player area. Pooled; attached under its unit while the unit lives.
#include "engine/core/Object.h"
#include "game/base/tools/ObjectPool.h"
#include "game/battle/BattleField.h"
#include "game/merge/MergeBoard.h"

namespace engine::render {
class SortingGroup;
}

class Characater;
class MergeSoldierData;

class ItemMerge : public engine::Cloneable<ItemMerge>,
                  public MergeBoard::Clickable,
                  public Korvel::Tool::ObjectPoolInterface,
                  public IUnitOwner {
public:
  // The circle touch area around the unit.
  struct Circle {
    engine::Vec2 offset{0, 0.5f};
    float radius = 0.6f;
    bool enabled = true;
    bool Contains(engine::Vec2 center, engine::Vec2 point) const {
      return enabled && (point - (center + offset)).SqrLength() <= radius * radius;
    }
  };

  bool isEnemy = false;
  bool Select = false;
  Characater* characater = nullptr;
  Circle box;
  engine::render::SortingGroup* sortingGroup = nullptr;
  engine::GameObject* selectObj = nullptr;
  engine::Vec2 pos;

  void Born(engine::Vec2 start, MergeSoldierData* data, bool _isEnemy);
  void Hide() override;
  bool GetState() override { return gameObject().activeSelf(); }
  bool LevelUp();
  void SetSelect(ItemMerge* item);
  void ClearSelect();
  void CancelSellect() { Select = false; }
  // While in hand, the unit stands where the finger is.
  void FollowFinger(engine::Vec2 point);

  bool ClickableChekClick(engine::Vec2 point) override;
  void ClickableOnMouseDown(engine::Vec2 point) override;
  void ClickableOnMouseUp(engine::Vec2 point) override;
  void ClickableOnMouse(engine::Vec2) override {}

  void RemapReferences(const engine::CloneMap& map) override;

protected:
  void FixedUpdate() override;
  void LateUpdate() override;
};
