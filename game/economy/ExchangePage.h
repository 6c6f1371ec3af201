#pragma once
// The currency exchange page: one row per offer of content/exchange.json (a CurrencyConvertorController
// each), on the popups canvas, opened from the coin counter of the header.
#include <vector>

#include "engine/core/Object.h"
#include "game/economy/CurrencyConvertorController.h"

namespace engine::ui {
class Button;
}

class ExchangePage : public engine::Component {
public:
  engine::GameObject* root = nullptr;
  engine::ui::Button* back_btn = nullptr;
  std::vector<CurrencyConvertorController*> offers;

  void Show();
  void Hide();

protected:
  void Start() override;
};

// Builds the page and the button over the header's "CoinSlot" that opens it (a small plus marks
// it); null without a popups canvas.
ExchangePage* BuildExchange(engine::Scene& scene, const std::vector<CurrencyConvertorController::Offer>& offers);
