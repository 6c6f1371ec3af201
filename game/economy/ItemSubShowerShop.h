#pragma once
// A price tag: a currency's icon and an amount in the counters' form ("1.23K").
#include "engine/core/Object.h"
#include "game/economy/CurrencyManager.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

class ItemSubShowerShop : public engine::Component {
public:
  engine::ui::Image* icon_img = nullptr;
  engine::ui::Text* count_txt = nullptr;

  // Shows the currency's icon and the amount, and the tag itself.
  void Init(const CurrencyManager::CurrencyNeeded& _currency);
  void Hide();
};
