/*
 * Builds the page where one currency is exchanged for another, and opens and closes it.
 * BuildExchange turns each configured offer into a row with its own CurrencyConvertorController,
 * which receives the cost, the reward, their two tags and the button. The page keeps those
 * controllers in offers order and handles just its own visibility. A transparent button laid over
 * the coin counter opens it, and the back button, linked in Start, hides it.
 */
#include "game/economy/ExchangePage.h"

#include <string>

#include "engine/ui/Builder.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/base/SceneUi.h"
#include "game/economy/ItemSubShowerShop.h"
#include "game/presentation/DefaultTexts.h"
#include "game/presentation/LanguageController.h"

namespace {

using engine::Color;
using engine::ui::Place;

// Icon at the right, amount to its left (the page reads right to left).
ItemSubShowerShop* Tag(engine::ui::Builder& b, engine::GameObject* row, const Place& place, const std::string& name) {
  // Creates the icon and an empty amount label, and returns the component holding both, so the
  // caller can hand it to an offer as its cost or reward side.
  auto* obj = b.Object(row, name, place);
  auto* tag = obj->AddComponent<ItemSubShowerShop>();
  tag->icon_img = b.Image(obj, Place::At({1, 0.5f}, {84, 84}), SceneUi::SpriteOr("ui/circle", "ui/circle"), Color::White(),
                          "icon_img");
  tag->icon_img->preserveAspect = true;
  tag->count_txt = b.Label(obj, Place::At({0, 0.5f}, {150, 80}), "", 50, engine::ui::TextAnchor::MiddleRight, "count_txt");
  tag->count_txt->wrap = false;
  return tag;
}

}  // namespace

void ExchangePage::Start() {
  if (back_btn) {
    // Earlier handlers are dropped first, so running this again does not stack them.
    back_btn->onClick.RemoveAllListeners();
    back_btn->onClick.AddListener([this] { Hide(); });
  }
}

void ExchangePage::Show() {
  if (root) root->SetActive(true);
}

void ExchangePage::Hide() {
  if (root) root->SetActive(false);
}

ExchangePage* BuildExchange(engine::Scene& scene, const std::vector<CurrencyConvertorController::Offer>& offers) {
  auto& layers = SceneUi::Get();
  // The page needs the popups layer; without it the result is null and the coin counter gets no
  // button either, so callers must accept a null page.
  if (!layers.popups) return nullptr;
  auto b = layers.builder(scene);

  auto* pageRoot = b.Object(layers.popups, "ExchangePage");
  auto* page = pageRoot->AddComponent<ExchangePage>();
  page->root = pageRoot;
  b.Image(pageRoot, Place::Fill(), engine::render::Sprite{}, Color{0, 0, 0, 0.6f}, "Dim");
  const float rowHeight = 170;
  // The panel grows with the offers: 420 for the title and back button plus 170 a row, so three
  // offers give 930.
  const float height = 420 + rowHeight * static_cast<float>(offers.size());
  auto* panel = b.Image(pageRoot, Place::Center({900, height}), SceneUi::SpriteOr("hud/result_panel", "ui/panel_rounded"),
                        Color::White(), "Panel");
  auto* title = b.Label(panel, Place::At({0.5f, 0}, {760, 100}, {0, 70}), UiText("Exchange_title"), 58,
                        engine::ui::TextAnchor::MiddleCenter, "title_txt");
  title->bold = true;

  for (size_t i = 0; i < offers.size(); ++i) {
    // Rows step down by the same 170 that the height counts: offsets 210, 380, 550. Each is 150
    // high, which leaves a gap of 20. Changing rowHeight moves the panel size and the rows
    // together.
    auto* row = b.Object(panel, "Offer" + std::to_string(i),
                         Place::At({0.5f, 0}, {780, rowHeight - 20}, {0, 210 + rowHeight * static_cast<float>(i)}));
    b.Image(row, Place::Fill(), SceneUi::SpriteOr("ui/white_square", "ui/white_square"), Color::FromHex("#d9c08a66"), "Back")
        ->raycastTarget = false;
    auto* offer = row->AddComponent<CurrencyConvertorController>();
    offer->currencyNeeded = offers[i].needed;
    offer->currencyReward = offers[i].reward;
    offer->neededItem = Tag(b, row, Place::At({1, 0.5f}, {250, 100}, {-20, 0}), "neededItem");
    // From what it costs (right) to what it gives (left).
    b.Image(row, Place::At({0.5f, 0.5f}, {70, 70}, {90, 0}), SceneUi::SpriteOr("ui/arrow_left", "ui/arrow"), Color::White(),
            "arrow")
        ->raycastTarget = false;
    offer->rewardItem = Tag(b, row, Place::At({0.5f, 0.5f}, {250, 100}, {-110, 0}), "rewardItem");
    offer->convert_Btn = b.Button(row, UiText("Exchange_button"), Place::At({0, 0.5f}, {190, 110}, {16, 0}), {},
                                  "convert_Btn");
    if (auto* look = offer->convert_Btn->GetComponent<engine::ui::Image>())
      look->sprite = SceneUi::SpriteOr("ui/button_green", "ui/button_frame");
    page->offers.push_back(offer);
  }
  page->back_btn = b.Button(panel, UiText("Exchange_back"), Place::At({0.5f, 1}, {360, 110}, {0, -40}), {},
                            "back_btn");

  // The coin counter opens the page; the plus tells it does. It sits on the coin's lower corner, so
  // a long amount beside the coin never runs into it.
  if (auto* slot = layers.Find("CoinSlot")) {
    auto* open = b.Object(&slot->gameObject(), "OpenExchange", Place::Fill());
    // A button needs a graphic to receive presses; a fully transparent image covers the whole slot
    // without hiding the counter beneath.
    auto* hit = open->AddComponent<engine::ui::Image>();
    hit->color = Color::Clear();
    auto* button = open->AddComponent<engine::ui::Button>();
    button->targetGraphic = hit;
    // The handler holds a plain pointer to the page, so the page must live as long as this button.
    button->onClick.AddListener([page] { page->Show(); });
    b.Image(open, Place::At({1, 1}, {38, 38}, {-10, -2}), SceneUi::SpriteOr("ui/plus", "ui/circle"), Color::White(), "plus")
        ->raycastTarget = false;
  }
  // Hidden once everything is wired, so the page starts closed and waits for a press on the coin
  // counter.
  pageRoot->SetActive(false);
  return page;
}
