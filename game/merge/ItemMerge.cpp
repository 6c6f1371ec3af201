#include "game/merge/ItemMerge.h"

#include "engine/platform/PrefsStore.h"
#include "engine/render/SpriteRenderer.h"
#include "game/base/Services.h"
#include "game/battle/Characater.h"
#include "game/battle/Gun.h"
#include "game/merge/LevelEnemyEditor.h"
#include "game/online/Data.h"
#include "game/progress/UpgradeData.h"
#include "game/shell/GameManager.h"
#include "game/shell/Menus.h"
#include "game/shell/ProgressBarController.h"

void ItemMerge::RemapReferences(const engine::CloneMap& map) {
  selectObj = map.Remap(selectObj);
  sortingGroup = map.Remap(sortingGroup);
  characater = map.Remap(characater);
}

void ItemMerge::Born(engine::Vec2 start, MergeSoldierData* data, bool _isEnemy) {
  auto* manager = MergeManager::Instance;
  if (!manager || !data || !data->character) return;
  Select = false;
  gameObject().SetActive(true);

  // A fresh unit from the soldier's template, standing under the arena; this item rides on it.
  auto& sc = scene();
  engine::Transform* arena = manager->root ? &manager->root->transform : nullptr;
  engine::GameObject* unitObj = sc.Instantiate(data->character->gameObject(), arena, false);
  characater = unitObj->GetComponent<Characater>();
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
    const float h = manager->level ? manager->level->hp : 1.f;
    const float d = manager->level ? manager->level->damage : 1.f;
    characater->hp = data->hp * BigDouble(h);
    if (characater->gun) characater->gun->damage = data->damage * BigDouble(d);
  }

  const engine::Vec3 ahead{start.x + (_isEnemy ? -1.f : 1.f), start.y, 0};
  characater->Born(_isEnemy, data, start, ahead, this);
  if (auto* bar = dynamic_cast<ProgressBarController*>(characater->progesbar)) PaintHealthBar(*bar, _isEnemy);
  characater->ResetHp();

  isEnemy = _isEnemy;
  if (!isEnemy) {
    manager->AddClickable(this);
    if (auto* d = Data::instance()) {
      const std::string key = "Showe_" + characater->Name;
      if (d->GetInt(key, 0) == 0) {
        if (characater->category) characater->category->SetIndex(characater->Name);
        MergeHooks::ShowNewSoldier(*characater);
        d->SetInt(key, 1);
      }
    }
  }
  SetEnabled(true);
  box.enabled = true;
  if (selectObj) selectObj->SetActive(false);
}

void ItemMerge::Hide() {
  auto* manager = MergeManager::Instance;
  gameObject().SetActive(false);
  if (!isEnemy && manager) manager->RemoveClickable(this);
  if (characater) {
    if (manager && manager->root) transform().SetParent(&manager->root->transform, true);
    Characater* unit = characater;
    characater = nullptr;
    if (manager) manager->Remove(unit->isEnemy, unit);
    // Gone at the end of the frame; inactive at once so it takes no further step.
    unit->gameObject().SetActive(false);
    scene().Destroy(&unit->gameObject());
  }
  if (MergeManager::selected == this) MergeManager::selected = nullptr;
}

bool ItemMerge::LevelUp() {
  auto* manager = MergeManager::Instance;
  if (!manager || !characater) return false;
  MergeSoldierData* next = manager->NextLevel(characater->Name);
  if (auto* prefs = GameServices::Get().prefs) prefs->SetInt("Merge", 1);
  if (!next) return false;
  const engine::Vec2 at = characater->transform().position().xy();
  // Hide drops the selection; this item stays the one in hand.
  const bool wasSelected = MergeManager::selected == this;
  Hide();
  Born(at, next, false);
  if (wasSelected) MergeManager::selected = this;
  MergeManager::isSave = true;
  MergeHooks::ShowEffect(MergeEffect::Effect_Merge, engine::Vec3(at));
  return true;
}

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
  if (MergeManager::selected) return;
  MergeManager::selected = this;
  Select = true;
  if (auto* m = MergeManager::Instance) m->ShowSelect(this);
}

void ItemMerge::ClickableOnMouseUp(engine::Vec2) {
  auto* manager = MergeManager::Instance;
  ItemMerge* sel = MergeManager::selected;
  if (sel == this) {
    Select = false;
    if (manager) manager->Save();  // a plain move is saved
  } else if (!sel) {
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
  if (sortingGroup) sortingGroup->sortingOrder = static_cast<int>(-100.f * p.y);
  auto* manager = MergeManager::Instance;
  if (GameManager::playing || isEnemy || !manager) return;
  pos.x = engine::Clamp(pos.x, std::min(manager->limitXPlayer.x, manager->limitXPlayer.y),
                        std::max(manager->limitXPlayer.x, manager->limitXPlayer.y));
  pos.y = engine::Clamp(pos.y, std::min(manager->limitYPlayer.x, manager->limitYPlayer.y),
                        std::max(manager->limitYPlayer.x, manager->limitYPlayer.y));
  characater->transform().SetPosition({pos.x, pos.y, 0});
}

void ItemMerge::LateUpdate() {
  if (!Select || !characater) return;
  auto* manager = MergeManager::Instance;
  if (!manager) return;
  pos = manager->cashPos.xy();
  characater->transform().SetPosition({pos.x, pos.y, 0});
}
