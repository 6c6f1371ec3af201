/*
 * Ties a pooled board item to one live unit. Born makes the unit from a soldier's template and
 * hangs the item under it; Hide frees the item again and destroys the unit. A press puts the item
 * into MergeBoard::selected, LateUpdate moves its unit with the drag point, and a release over
 * another item whose unit has the same Name levels up the held item and hides the other. The item
 * and its unit point at each other's objects, so the order of steps in Hide and LevelUp matters.
 */
#include "game/merge/ItemMerge.h"

#include "engine/render/SpriteRenderer.h"
#include "game/base/GameState.h"
#include "game/base/Services.h"
#include "game/battle/Characater.h"
#include "game/battle/Gun.h"
#include "game/battle/ProgressBarController.h"
#include "game/economy/PlayerEvents.h"
#include "game/merge/MergeHooks.h"
#include "game/progress/MergeSoldierData.h"
#include "game/online/PlayerData.h"
#include "game/progress/UpgradeData.h"

// After a copy these pointers still name the template's objects; the map turns them to the copy's
// own.
void ItemMerge::RemapReferences(const engine::CloneMap& map) {
  selectObj = map.Remap(selectObj);
  sortingGroup = map.Remap(sortingGroup);
  characater = map.Remap(characater);
}

void ItemMerge::Born(engine::Vec2 start, MergeSoldierData* data, bool _isEnemy) {
  auto* manager = MergeBoard::current;
  if (!manager || !data || !data->character) return;
  Select = false;
  gameObject().SetActive(true);

  // A fresh unit from the soldier's template, standing under the arena; this item rides on it.
  auto& sc = scene();
  engine::Transform* arena = manager->UnitParent();
  engine::GameObject* unitObj = sc.Instantiate(data->character->gameObject(), arena, false);
  characater = unitObj->GetComponent<Characater>();
  // Without a Characater the copy is dropped and the item goes inactive, which GetState reports as
  // not in use.
  if (!characater) {
    sc.Destroy(unitObj);
    gameObject().SetActive(false);
    return;
  }
  characater->isEnemy = _isEnemy;
  unitObj->SetActive(true);
  transform().SetParent(&unitObj->transform, false);
  transform().localPosition = {0, 0, 0};

  pos = start;
  unitObj->transform.SetPosition({start.x, start.y, 0});
  characater->isEnemy = _isEnemy;
  sortingGroup = characater->sorting;

  if (!_isEnemy) {
    characater->hp = data->hp * MergeHooks::CardHpMultiplier();
    if (characater->gun) characater->gun->damage = data->damage * MergeHooks::CardDamageMultiplier();
  } else {
    // x scales hit points and y scales damage: with {1.5, 2} a soldier of 100 hp and 10 damage
    // fights with 150 and 20.
    const engine::Vec2 scale = manager->EnemyScale();
    characater->hp = data->hp * BigDouble(scale.x);
    if (characater->gun) characater->gun->damage = data->damage * BigDouble(scale.y);
  }

  // A point one unit towards the other side: from x = 2 a player's unit faces 3, an enemy's faces
  // 1.
  const engine::Vec3 ahead{start.x + (_isEnemy ? -1.f : 1.f), start.y, 0};
  characater->Born(_isEnemy, data, start, ahead, this);
  if (auto* bar = dynamic_cast<ProgressBarController*>(characater->progesbar)) PaintHealthBar(*bar, _isEnemy);
  characater->ResetHp();

  isEnemy = _isEnemy;
  if (!isEnemy) {
    manager->AddClickable(this);
    if (auto* player = GameServices::Get().player) {
      // The flag is kept per unit Name, so a soldier is presented once, at its first birth on the
      // player's side.
      if (player->Get(save_keys::SoldierSeen, characater->Name) == 0) {
        if (characater->category) characater->category->SetIndex(characater->Name);
        MergeHooks::ShowNewSoldier(*characater);
        player->Set(save_keys::SoldierSeen, characater->Name, 1);
      }
    }
  }
  SetEnabled(true);
  box.enabled = true;
  if (selectObj) selectObj->SetActive(false);
}

void ItemMerge::Hide() {
  auto* manager = MergeBoard::current;
  gameObject().SetActive(false);
  if (!isEnemy && manager) manager->RemoveClickable(this);
  if (characater) {
    // The item is a child of the unit, so it must move out before the unit is destroyed or it
    // would go with it.
    if (engine::Transform* parent = manager ? manager->UnitParent() : nullptr) transform().SetParent(parent, true);
    Characater* unit = characater;
    characater = nullptr;
    if (manager) manager->RemoveUnit(unit->isEnemy, unit);
    // Gone at the end of the frame; inactive at once so it takes no further step.
    unit->gameObject().SetActive(false);
    scene().Destroy(&unit->gameObject());
  }
  // A hidden item may not stay in hand: ClickableOnMouseDown takes nothing new while something is
  // selected.
  if (MergeBoard::selected == this) MergeBoard::selected = nullptr;
}

bool ItemMerge::LevelUp() {
  auto* manager = MergeBoard::current;
  if (!manager || !characater) return false;
  MergeSoldierData* next = manager->NextLevel(characater->Name);
  // Written before the top-level test, so a try with no next level counts too.
  if (auto* player = GameServices::Get().player) player->Set(save_keys::MergeTried, 1);
  if (!next) return false;
  // Read now, because Hide clears characater and the new unit must stand where the old one stood.
  const engine::Vec2 at = characater->transform().position().xy();
  // Hide drops the selection; this item stays the one in hand.
  const bool wasSelected = MergeBoard::selected == this;
  Hide();
  Born(at, next, false);
  if (wasSelected) MergeBoard::selected = this;
  MergeBoard::isSave = true;
  MergeHooks::ShowEffect(MergeEffect::Effect_Merge, engine::Vec3(at));
  // level counts from 0, so reaching the category's third soldier, level 2, reports 3.
  PlayerEvents::Emit(PlayerEvents::Kind::MergeSoldiersMerged, 1, next->level + 1);
  return true;
}

// A null item, or a call on an enemy, turns the highlight off.
void ItemMerge::SetSelect(ItemMerge* item) {
  if (!selectObj) return;
  if (isEnemy || !item) {
    selectObj->SetActive(false);
    return;
  }
  const bool partner = item->characater && characater && item->characater->gun && characater->gun &&
                       item->characater->gun->damage == characater->gun->damage;
  selectObj->SetActive(partner);
}

void ItemMerge::ClearSelect() {
  if (selectObj) selectObj->SetActive(false);
}

bool ItemMerge::ClickableChekClick(engine::Vec2 point) {
  if (!gameObject().activeInHierarchy()) return false;
  return box.Contains(transform().position().xy(), point);
}

void ItemMerge::ClickableOnMouseDown(engine::Vec2) {
  if (MergeBoard::selected) return;
  MergeBoard::selected = this;
  Select = true;
  if (auto* m = MergeBoard::current) m->ShowSelect(this);
}

void ItemMerge::ClickableOnMouseUp(engine::Vec2) {
  auto* manager = MergeBoard::current;
  ItemMerge* sel = MergeBoard::selected.get();
  if (sel == this) {
    Select = false;
    if (manager) manager->Save();  // a plain move is saved
  } else if (!sel) {
    // Nothing is in hand, so there is nothing to save or merge.
    Select = false;
  } else if (sel->characater && characater && sel->characater->Name == characater->Name && sel->LevelUp()) {
    Hide();
    MergeHooks::TutorialNext(MergeTutorialStep::Tou__Merge);
  }
  Select = false;
}

void ItemMerge::FixedUpdate() {
  if (!characater) return;
  const engine::Vec3 p = characater->transform().position();
  // Lower on the screen means in front: y = 0.5 gives -50, y = 1.5 gives -150.
  if (sortingGroup) sortingGroup->sortingOrder = static_cast<int>(-100.f * p.y);
  auto* manager = MergeBoard::current;
  // During a fight, and for enemies, the position is left alone; otherwise the player's unit is
  // pulled back into its area at each fixed step.
  if (GameState::playing || isEnemy || !manager) return;
  pos = manager->KeepInPlayerArea(pos);
  characater->transform().SetPosition({pos.x, pos.y, 0});
}

void ItemMerge::FollowFinger(engine::Vec2 point) {
  if (!Select || !characater) return;
  // pos is kept as well, since FixedUpdate clamps pos and places the unit from it.
  pos = point;
  characater->transform().SetPosition({pos.x, pos.y, 0});
}

void ItemMerge::LateUpdate() {
  if (auto* manager = MergeBoard::current) FollowFinger(manager->DragPoint());
}
