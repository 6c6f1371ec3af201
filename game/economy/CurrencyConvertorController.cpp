/*
 * Loads exchange offers from content and runs one exchange on screen. Start hooks the button to
 * Convert and hands both amounts to their price tags, so the two currency fields must be set
 * before it runs. LateUpdate then keeps the button in step with the wallet.
 */
#include "game/economy/CurrencyConvertorController.h"

#include <optional>
#include <string>

#include "engine/ui/Selectable.h"
#include "game/base/Content.h"
#include "game/economy/CurrencyContent.h"
#include "game/economy/ItemSubShowerShop.h"
#include "game/economy/NameCurrency.h"

namespace {

// An exchange that gives or takes nothing is a content error.
CurrencyManager::CurrencyNeeded ReadOffer(const ContentNode& n) {
  // Negative counts are let through so that -5 and 0 both end at the check below with the same
  // message.
  auto c = ReadCurrencyNeeded(n, /*allowNegative=*/true);
  if (!(BigDouble::Zero < c.count)) n.Fail("count", "must be above 0");
  return c;
}

}  // namespace

std::vector<CurrencyConvertorController::Offer> CurrencyConvertorController::LoadOffers(
    const std::filesystem::path& contentDir) {
  const std::string file = "exchange.json";
  const auto json = LoadContentFile(contentDir, file);
  ContentNode root(json, file);
  std::vector<Offer> out;
  for (const auto& o : root.Array("offers")) {
    Offer offer{ReadOffer(o.Object("needed")), ReadOffer(o.Object("reward"))};
    if (offer.needed.type == offer.reward.type) o.Fail("reward", "is the currency it costs");
    o.Finish();
    out.push_back(offer);
  }
  root.Finish();
  return out;
}

void CurrencyConvertorController::Start() {
  if (convert_Btn) {
    // Clearing first keeps one press from converting twice if Start runs again.
    convert_Btn->onClick.RemoveAllListeners();
    convert_Btn->onClick.AddListener([this] { Convert(); });
  }
  if (neededItem) neededItem->Init(currencyNeeded);
  if (rewardItem) rewardItem->Init(currencyReward);
}

void CurrencyConvertorController::LateUpdate() {
  auto* cm = CurrencyManager::Instance();
  if (convert_Btn) convert_Btn->interactable = cm && cm->ChekCount(currencyNeeded);
}

void CurrencyConvertorController::Convert() {
  auto* cm = CurrencyManager::Instance();
  // Checked again because Convert is public and the button state dates from the last LateUpdate.
  if (!cm || !cm->ChekCount(currencyNeeded)) return;
  cm->UseCurrency(currencyNeeded, "Convert", SpecialData::NameOf(currencyReward.type));
  cm->AddCurrency(currencyReward, "Convert", SpecialData::NameOf(currencyNeeded.type));
}
