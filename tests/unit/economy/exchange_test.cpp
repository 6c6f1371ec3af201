// The currency exchange as a player uses it: the coin counter opens the page, each offer shows
// what it costs and gives, a press pays and credits at once and for good, and an offer the
// wallet cannot pay does nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CaseNames.h"
#include "GameFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/base/Content.h"
#include "game/base/SceneUi.h"
#include "game/economy/CurrencyConvertorController.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/ExchangePage.h"
#include "game/economy/ItemSubShowerShop.h"
#include "game/economy/NameCurrency.h"

using SpecialData::NameCurrency;

namespace {

constexpr int kGem = static_cast<int>(NameCurrency::Gem);
constexpr int kCoins = static_cast<int>(NameCurrency::Merge_Currency);

// The temporary directory is declared before the run, so it exists when GameRun takes its path and
// is still there while the run is being torn down; swapping the two members would break both.
struct Exchange : ::testing::Test {
  TempDir dir;
  GameRun run{dir.path()};

  // Looks the manager up on each call instead of keeping a pointer, so the same helper can read
  // the wallet again after run.Restart().
  double Amount(int currency) { return CurrencyManager::Instance()->CountCurrency(currency).ToDouble(); }
  // Needs a scene that holds an ExchangePage: the search result is dereferenced without a check.
  ExchangePage& page() { return *run.scene().FindObjectOfType<ExchangePage>(true); }
  // Presses the middle of the widget's screen rectangle instead of calling its handler, so a
  // button that is covered, misplaced or not interactable behaves here as it would under a finger.
  void Tap(const engine::Component* widget) {
    run.Tap(widget->GetComponent<engine::ui::RectTransform>()->GetScreenRect().Center());
  }
  // A failed ASSERT in a helper returns from the helper alone. Callers therefore wrap this in
  // ASSERT_NO_FATAL_FAILURE, or the test would go on with a page that never opened.
  void OpenFromTheCoinCounter() {
    auto* slot = SceneUi::Get().Find("CoinSlot");
    ASSERT_NE(slot, nullptr);
    run.Tap(slot->gameObject().GetComponent<engine::ui::RectTransform>()->GetScreenRect().Center());
    run.Advance(0.1);
    ASSERT_TRUE(page().root->activeInHierarchy()) << "the coin counter should open the exchange";
  }
  // The resource events the game wrote to its analytics file, as "flow:currency:amount:type:item".
  std::vector<std::string> ResourceEvents() {
    std::vector<std::string> out;
    std::ifstream in(dir.path() / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      const auto j = nlohmann::json::parse(line, nullptr, false);
      // Resource lines of another itemType are dropped, so a test can fill or empty the wallet
      // under its own label and still expect an empty list.
      if (j.value("kind", "") != "resource" || j.value("itemType", "") != "Convert") continue;
      // std::to_string writes six decimals, so a price of 5 gives
      // "sink:Gem:5.000000:Merge_Currency". Expected strings have to be built with the same
      // function.
      out.push_back(j.value("flow", "") + ":" + j.value("currency", "") + ":" + std::to_string(j.value("amount", 0.0)) + ":" +
                    j.value("itemId", ""));
    }
    return out;
  }
};

TEST_F(Exchange, TheCoinCounterOpensThePageWithEachOfferAsItIsPaid) {
  ASSERT_NO_FATAL_FAILURE(OpenFromTheCoinCounter());
  const auto offers = CurrencyConvertorController::LoadOffers(LASHKAR_SOURCE_DIR "/content");
  // Stops on a size mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(page().offers.size(), offers.size());
  // With no offers the loop would check nothing and the test would still pass.
  ASSERT_FALSE(offers.empty());
  for (size_t i = 0; i < offers.size(); ++i) {
    auto* o = page().offers[i];
    EXPECT_EQ(o->neededItem->count_txt->text, offers[i].needed.count.FormatCashInt());
    EXPECT_EQ(o->rewardItem->count_txt->text, offers[i].reward.count.FormatCashInt());
    // The icons are fixed, not read from the offer: adding an offer that does not trade gems for
    // coins to the content fails here.
    EXPECT_EQ(o->neededItem->icon_img->sprite.name, "ui/gem");
    EXPECT_EQ(o->rewardItem->icon_img->sprite.name, "ui/coin");
  }
  Tap(page().back_btn);
  EXPECT_FALSE(page().root->activeInHierarchy());
}

TEST_F(Exchange, APressPaysAndCreditsAtOnceOnceAndForGood) {
  ASSERT_NO_FATAL_FAILURE(OpenFromTheCoinCounter());
  auto* offer = page().offers[0];
  // Balances, price and gain are read before the press, so the expectations cannot pick up values
  // that the press itself changed.
  const double gems = Amount(kGem), coins = Amount(kCoins);
  const double price = offer->currencyNeeded.count.ToDouble(), gain = offer->currencyReward.count.ToDouble();
  ASSERT_GE(gems, price) << "a new player can afford the first offer";
  Tap(offer->convert_Btn);
  EXPECT_DOUBLE_EQ(Amount(kGem), gems - price);
  EXPECT_DOUBLE_EQ(Amount(kCoins), coins + gain) << "credited at once, no flight";
  // Compares the whole list, so a second payment, a missing half or a credit logged before the
  // payment fails. Each entry names the other currency as its item.
  EXPECT_EQ(ResourceEvents(), (std::vector<std::string>{"sink:Gem:" + std::to_string(price) + ":Merge_Currency",
                                                        "source:Merge_Currency:" + std::to_string(gain) + ":Gem"}));
  // A quit right after loses nothing of it.
  run.Restart();
  // Exact sums again after the restart: a balance lost on quitting or an offer credited twice on
  // loading would both show.
  EXPECT_DOUBLE_EQ(Amount(kGem), gems - price);
  EXPECT_DOUBLE_EQ(Amount(kCoins), coins + gain);
}

TEST_F(Exchange, AnOfferTheWalletCannotPayDoesNothingAndSaysSo) {
  auto* cm = CurrencyManager::Instance();
  // Spends whatever a new player starts with, so the 4 gems added next are the whole balance
  // whatever the starting amount is.
  cm->UseCurrency(kGem, cm->CountCurrency(kGem), "Test", "empty");
  cm->AddCurrency(kGem, 4, "Test", "fill");  // one short of the first offer
  ASSERT_NO_FATAL_FAILURE(OpenFromTheCoinCounter());
  auto* offer = page().offers[0];
  // Pins the price the test's numbers rest on: 4 gems are one short of 5, and the single gem added
  // at the end makes exactly enough. A new price in the content stops the test here.
  ASSERT_EQ(offer->currencyNeeded.count.ToDouble(), 5);
  EXPECT_FALSE(offer->convert_Btn->interactable) << "the button reads as unavailable";
  const double coins = Amount(kCoins);
  Tap(offer->convert_Btn);
  // Goes round the button, so the refusal has to come from Convert() itself and not just from the
  // button's state.
  offer->Convert();  // even called directly
  EXPECT_DOUBLE_EQ(Amount(kGem), 4);
  EXPECT_DOUBLE_EQ(Amount(kCoins), coins);
  EXPECT_TRUE(ResourceEvents().empty());
  // One more gem and it can be paid.
  cm->AddCurrency(kGem, 1, "Test", "fill");
  // One frame passes before the button is read again; the test does not expect it to change within
  // AddCurrency.
  run.Advance(1.0 / 60);
  EXPECT_TRUE(offer->convert_Btn->interactable);
}

// ---- the offers as authored ----

struct BadOffers {
  // Becomes the case's name in the test list, through CaseNames::ByName() and PrintTo.
  const char* name;
  const char* json;
  const char* error;  // the whole message after the content directory
};
void PrintTo(const BadOffers& b, std::ostream* os) { *os << b.name; }

class ExchangeContent : public ::testing::TestWithParam<BadOffers> {};

TEST_P(ExchangeContent, IsRefusedNamingTheFileAndThePlace) {
  TempDir dir;
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before LoadOffers opens the file.
  std::ofstream(dir.path() / "exchange.json") << GetParam().json;
  try {
    CurrencyConvertorController::LoadOffers(dir.path());
    // Records the failure without throwing. An exception of another type is not caught below and
    // fails the test as well.
    ADD_FAILURE() << "accepted";
  } catch (const ContentError& e) {
    // Compares the full message, not a part of it, so the wording and the path to the faulty key
    // are both fixed by the table.
    EXPECT_EQ(std::string(e.what()), GetParam().error);
  }
}

// Joins adjacent string literals at compile time into a document with a single offer, which is why
// the expected paths start with /offers/0. The commas inside the raw strings do not split the
// macro's arguments, since each raw string is one token.
#define OFFER(needed, reward) R"({"offers": [{"needed": )" needed R"(, "reward": )" reward "}]}"
INSTANTIATE_TEST_SUITE_P(
    Table, ExchangeContent,
    ::testing::Values(
        BadOffers{"unknown_currency", OFFER(R"({"currency": "Gold", "count": 5})", R"({"currency": "Gem", "count": 1})"),
                  "exchange.json: /offers/0/needed/currency: \"Gold\" is not a currency"},
        BadOffers{"nothing_for_free", OFFER(R"({"currency": "Gem", "count": 0})", R"({"currency": "Coin", "count": 1})"),
                  "exchange.json: /offers/0/needed/count: must be above 0"},
        BadOffers{"same_currency", OFFER(R"({"currency": "Gem", "count": 5})", R"({"currency": "Gem", "count": 6})"),
                  "exchange.json: /offers/0/reward: is the currency it costs"},
        BadOffers{"typo", R"({"offers": [], "ofers": []})", "exchange.json: /ofers: is not a known key"}),
    CaseNames::ByName());
#undef OFFER

}  // namespace
