#pragma once
// The soldier strip: a horizontal row of every level of a soldier track (or every stage of an
// era), the levels reached in colour, the one just reached revealed by a short fill, those ahead
// as black silhouettes with question marks; the row scrolls to the new one. Both run on unscaled
// time, so they play while the game is paused.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Coroutine.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/base/tools/ObjectPool.h"

class UpgradeData;

class StageItemInfoController : public engine::Cloneable<StageItemInfoController>, public Korvel::Tool::ObjectPoolInterface {
public:
  engine::ui::Image* icon_img = nullptr;
  engine::ui::Text* name_txt = nullptr;
  engine::ui::Text* age_txt = nullptr;
  engine::ui::Text* detial_txt = nullptr;
  engine::ui::Image* item_img = nullptr;       // marks a reached level
  engine::ui::Image* progesBar_img = nullptr;  // the link to the previous entry
  engine::GameObject* bar_obj = nullptr;       // its holder (the first entry has none)
  float time = 1;
  engine::Animator* ani = nullptr;

  // state 1: reached; 0: being revealed; -1: ahead.
  void Show(bool first, const engine::render::Sprite& sprite, const std::string& name, const std::string& age,
            const std::string& detail, int state, bool isLock);
  bool revealed() const { return revealed_; }
  bool GetState() override { return gameObject().activeSelf(); }
  void Hide() override { gameObject().SetActive(false); }

  void RemapReferences(const engine::CloneMap& map) override;

private:
  engine::Coroutine Fill(std::string name, std::string age, std::string detail);
  void LockedLook();
  bool revealed_ = false;
};

class StageItemInfoManager : public engine::Component {
public:
  struct Entry {
    engine::render::Sprite sprite;
    std::string name, age, detail;
  };

  engine::GameObject* root = nullptr;
  Korvel::Tool::ObjectPool<StageItemInfoController> items;
  engine::ui::RectTransform* content = nullptr;
  engine::ui::ScrollRect* scroll = nullptr;
  engine::ui::Button* continue_btn = nullptr;
  StageItemInfoController* targetItem = nullptr;
  float entryWidth = 300;  // the pitch of one entry in the row, pixels

  // A soldier track: one entry per level (its soldier's name), the shown level revealed.
  void Show(UpgradeData& track);
  // Any row: entries in order, `reached` the one being revealed.
  void Show(const std::vector<Entry>& entries, int reached);
  void Hide();
  bool shown() const { return root && root->activeSelf(); }

  // Where the row stands (0 = left end, 1 = right end) to show entry `index` second from the left.
  static float ScrollPosition(int index, int count, float entryWidth, float viewWidth);

protected:
  void Awake() override;

private:
  engine::Coroutine Fill(int index, int count);
};
