#pragma once
// The detail panel of one card: the card large, its rarity, level, value now and at the next
// level, the progress to that level, the global multiplier it feeds, and the upgrade button.
#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/cards/CardData.h"

class CardController;

class CardInfo : public engine::Cloneable<CardInfo> {
public:
  CardController* controller = nullptr;
  CardData* data = nullptr;
  engine::GameObject* root = nullptr;
  engine::ui::Button* upgrade_btn = nullptr;
  engine::ui::Button* close_btn = nullptr;
  engine::ui::Text* title_txt = nullptr;
  engine::ui::Text* rarity_txt = nullptr;
  engine::ui::Text* level_txt = nullptr;
  engine::ui::Text* nowValue_txt = nullptr;
  engine::ui::Text* nextValue_txt = nullptr;
  engine::ui::Text* progesbar_txt = nullptr;
  engine::ui::Image* icon_img = nullptr;
  engine::ui::Image* progesbar_img = nullptr;
  engine::GameObject* hp_obj = nullptr;
  engine::GameObject* damage_obj = nullptr;
  engine::GameObject* hp2_obj = nullptr;
  engine::GameObject* damage2_obj = nullptr;
  engine::ui::Text* nowValueGlobal_txt = nullptr;
  engine::ui::Text* ValueChange_txt = nullptr;
  engine::ui::Text* upgrade_txt = nullptr;  // the button's caption: upgrade, or the top level
  engine::Animator* effectAni = nullptr;
  engine::ui::Image* card_img = nullptr;
  engine::render::Sprite CommonCard, RareCard, EpicCard, LegendryCard;

  void Show(CardData* _data);
  void Upgrade();
  void Hide();
  bool shown() const { return root && root->activeSelf(); }
};

// nextValue - nowValue to three decimals, halves to the even neighbour ("+0.015").
std::string ValueChangeText(float nowValue, float nextValue);
