#pragma once
// The exchange of one currency for another at a fixed rate: what it costs and what it gives on two
// price tags, and one button. A press pays and credits at once (no flight), or does nothing while
// the price is not in the wallet; the button reads as unavailable then.
#include <filesystem>
#include <vector>

#include "engine/core/Object.h"
#include "game/economy/CurrencyManager.h"

namespace engine::ui {
class Button;
}
class ItemSubShowerShop;

class CurrencyConvertorController : public engine::Component {
public:
  engine::ui::Button* convert_Btn = nullptr;
  ItemSubShowerShop* neededItem = nullptr;
  ItemSubShowerShop* rewardItem = nullptr;
  CurrencyManager::CurrencyNeeded currencyNeeded;
  CurrencyManager::CurrencyNeeded currencyReward;

  void Convert();

  // The offers of content/exchange.json, checked: known currencies, amounts above 0, two different
  // currencies. A ContentError names the file and the place.
  struct Offer {
    CurrencyManager::CurrencyNeeded needed, reward;
  };
  static std::vector<Offer> LoadOffers(const std::filesystem::path& contentDir);

protected:
  void Start() override;
  void LateUpdate() override;
};
