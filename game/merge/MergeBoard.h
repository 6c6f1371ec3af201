#pragma once
// What a board item asks of the board it stands on. The arena (MergeManager) is the board; the
// item (ItemMerge) reaches it only through this, so neither includes the other.
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}
class Characater;
class ItemMerge;
class MergeSoldierData;

class MergeBoard {
public:
  // Everything the board's touch handling talks to (MergeManager::Clickable).
  class Clickable {
  public:
    virtual ~Clickable() = default;
    virtual bool ClickableChekClick(engine::Vec2 pos) = 0;
    virtual void ClickableOnMouseDown(engine::Vec2 pos) = 0;
    virtual void ClickableOnMouseUp(engine::Vec2 pos) = 0;
    virtual void ClickableOnMouse(engine::Vec2 pos) = 0;
  };

  // The board now in play (the arena sets and clears it with MergeManager::Instance).
  static inline MergeBoard* current = nullptr;
  static inline engine::Ref<ItemMerge> selected;  // the item in the player's hand (null once gone)
  static inline bool isSave = false;            // the army changed since the last save

  virtual ~MergeBoard() = default;

  virtual void AddClickable(Clickable* c) = 0;
  virtual void RemoveClickable(Clickable* c) = 0;
  virtual void ShowSelect(ItemMerge* item) = 0;
  // The next level of the soldier of that unit name, or null at the top.
  virtual MergeSoldierData* NextLevel(const std::string& unitName) const = 0;
  // The army as it stands, to the save.
  virtual void Save() = 0;
  // A unit leaves its side (it died or its item went).
  virtual void RemoveUnit(bool isEnemySide, Characater* unit) = 0;
  // Where units stand in the scene (their parent), or null.
  virtual engine::Transform* UnitParent() const = 0;
  // The enemy's hit-point (x) and damage (y) multipliers of the current opponent level.
  virtual engine::Vec2 EnemyScale() const = 0;
  // A point of the player's half, clamped into the area items may stand in.
  virtual engine::Vec2 KeepInPlayerArea(engine::Vec2 p) const = 0;
  // Where the dragged item follows the touch.
  virtual engine::Vec2 DragPoint() const = 0;
};
