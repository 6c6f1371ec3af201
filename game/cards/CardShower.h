#pragma once
// One card as a tile: its picture in the rarity's frame, its name and level, and how far it is
// from its next level (copies needed, "/", copies held, over a bar that glows when full).
#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/cards/CardData.h"
#include "game/base/tools/ObjectPool.h"

class CardShower : public engine::Cloneable<CardShower>, public Korvel::Tool::ObjectPoolInterface {
public:
  engine::GameObject* root = nullptr;
  engine::ui::Image* icon_img = nullptr;
  engine::ui::Text* title_txt = nullptr;
  engine::ui::Text* level_txt = nullptr;
  CardData* data = nullptr;
  engine::ui::Button* btn = nullptr;
  engine::ui::Text* progesbar_txt = nullptr;
  engine::ui::Image* progesbar_img = nullptr;
  engine::ui::Image* card_img = nullptr;
  engine::render::Sprite normalSprite, levelupSprite;
  engine::Color normalColor = engine::Color::FromHex("#4cd1a0");
  engine::GameObject* levelupObj = nullptr;
  engine::GameObject* newObj = nullptr;  // the "new" ribbon of a card met for the first time
  engine::Animator* ani = nullptr;
  engine::render::Sprite CommonCard, RareCard, EpicCard, LegendryCard;
  bool clickable = true;  // drawn-card tiles only show

  void Show(CardData* _data, bool _new);
  void ShowDetail();
  const engine::render::Sprite& Frame(CardData::Rarity r) const;

  void Hide() override { gameObject().SetActive(false); }
  bool GetState() override { return gameObject().activeSelf(); }
  void RemapReferences(const engine::CloneMap& map) override;
};

// The card's name in the current language.
std::string CardTitle(const CardData& card);
std::string CardRarityName(const CardData& card);
// "سطح ۳"-style level caption.
std::string CardLevelText(const CardData& card);
