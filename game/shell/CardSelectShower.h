#pragma once
// A soldier button of the lane battle's bottom bar: the soldier's picture and its food price.
// It can be pressed once the food suffices; until then it is greyed and a dark shade over the
// picture shrinks as the food fills (the cool-down look).
#include <functional>

#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/battle/LaneCampaign.h"
#include "game/base/tools/ObjectPool.h"

class CardSelectShower : public engine::Cloneable<CardSelectShower>, public Korvel::Tool::ObjectPoolInterface {
public:
  LaneSoldier soldier;
  int index = 0;
  engine::ui::Image* icon_img = nullptr;
  engine::ui::Button* btn = nullptr;
  engine::ui::Text* power_txt = nullptr;
  engine::ui::Image* cooldown_img = nullptr;  // the shade: filled by the food still missing
  engine::Animator* ani = nullptr;
  engine::Color idleColor = engine::Color::White();
  engine::Color selectedColor = engine::Color::White();
  std::function<void(int)> select;

  void Init(int _index, const LaneSoldier& _soldier, std::function<void(int)> _select);
  void UpdateShower(int food);
  void Select();
  bool GetState() override { return gameObject().activeSelf(); }
  void Hide() override { gameObject().SetActive(false); }

  void RemapReferences(const engine::CloneMap& map) override;

protected:
  void Awake() override;
};
