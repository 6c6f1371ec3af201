/*
 * Fills a price tag's icon and amount, either of which may be null, and switches the whole tag on
 * or off.
 */
#include "game/economy/ItemSubShowerShop.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/base/SceneUi.h"

void ItemSubShowerShop::Init(const CurrencyManager::CurrencyNeeded& _currency) {
  if (icon_img) icon_img->sprite = SceneUi::SpriteOr(_currency.GetSprite(), "ui/circle");
  if (count_txt) count_txt->text = _currency.count.FormatCashInt();
  gameObject().SetActive(true);
}

void ItemSubShowerShop::Hide() { gameObject().SetActive(false); }
