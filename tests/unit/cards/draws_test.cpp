// Card draws on the real game: paid and saved together, shown one by one, refused while a reveal
// runs or when unaffordable; the catalogue's checks at load.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/online/Data.h"
#include "unit/cards/CardKit.h"

using namespace card_test;

namespace {

// Each case breaks one thing in a fresh content copy, so a failed boot can be traced to that edit.
// The message is matched as a part of the log, which lets a case name just the path or the reason.
TEST(CardContentChecks, ABrokenCatalogueStopsTheStartWithTheFileAndThePath) {
  struct Case {
    const char* what;
    std::function<void(nlohmann::json&)> edit;
    const char* message;
  };
  const Case cases[] = {
      {"weights of nothing", [](nlohmann::json& j) { for (auto& g : j["groups"]) g["value"] = 0; },
       "cards.json: /groups: the weights add up to nothing"},
      {"a negative weight", [](nlohmann::json& j) { j["groups"][0]["value"] = -0.5; }, "cards.json: /groups/0/value"},
      {"an unknown card", [](nlohmann::json& j) { j["groups"][0]["cards"].push_back("Banana"); }, "\"Banana\" is not a card"},
      {"an empty group", [](nlohmann::json& j) { j["groups"][1]["cards"] = nlohmann::json::array(); }, "a group needs at least one card"},
      {"a card never drawn", [](nlohmann::json& j) { j["groups"][3]["cards"] = {"Castle", "Immune_System"}; },
       "\"Deadly_Poison\" is in no group"},
      {"a name that is no title", [](nlohmann::json& j) { j["cards"][0]["name"] = "Common"; }, "is not a card title"},
      {"an unknown rarity", [](nlohmann::json& j) { j["cards"][0]["rarity"] = "Mythic"; }, "cards.json: /cards/0/rarity"},
      {"no levels", [](nlohmann::json& j) { j["maxLevel"] = 0; }, "cards.json: /maxLevel"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ContentCopy content(dir.path());
    content.Edit("cards.json", c.edit);
    GameOptions o;
    o.dataDir = dir.path() / "player";
    o.args = {"--set", "server.online=false"};
    o.contentDir = content.path();
    o.assetDir = LASHKAR_BINARY_DIR;
    // The capture has to be in place before Boot, which is where the catalogue's complaint is
    // logged.
    engine::log::Capture cap;
    Game game(o);
    EXPECT_FALSE(game.Boot()) << c.what;
    EXPECT_TRUE(cap.Contains(c.message)) << c.what;
  }
}

// Goes through the controller directly, not through the button's click, so a test sees whether the
// draw was accepted.
bool Buy10(CardRun& r) { return r.c().Buy(10, r.c().price_10, "Buy_10", r.c().buy_10_btn); }

TEST(CardDraws, TheCardsReachTheDeviceWithThePaymentBeforeAnyIsShown) {
  CardRun r;
  r.SetCoins(1000);
  ASSERT_TRUE(Buy10(r));
  // No frame has run: the reveal has shown at most the first card.
  EXPECT_TRUE(r.c().revealing());
  EXPECT_EQ(r.CopiesHeld(), 10);
  EXPECT_EQ(r.Coins(), BigDouble(100));
  // Adds up the stored copies under the cards' own keys. A card with no entry counts as zero, so a
  // total of 10 means the whole draw was written, not just the card already on show.
  int onDevice = 0;
  const auto list = r.DeviceList();
  for (auto* card : r.c().cards) {
    auto it = list.find(card->KeyValue());
    if (it != list.end()) onDevice += std::stoi(it->second);
  }
  EXPECT_EQ(onDevice, 10);
  EXPECT_EQ(r.cm()->GetCurrency(kCoin)->nowCount, BigDouble(100));
}

TEST(CardDraws, AnotherDrawWaitsUntilTheCardsAreAllShown) {
  CardRun r;
  r.SetCoins(5000);
  r.c().Show();
  ASSERT_TRUE(Buy10(r));
  EXPECT_FALSE(r.c().buy_1_btn->interactable);
  EXPECT_FALSE(r.c().buy_10_btn->interactable);
  // Invoking onClick skips the interactable check, so the refusal has to come from the draw
  // itself. Neither this press nor the direct call below may charge: 5000 - 900 stays 4100.
  r.c().buy_10_btn->onClick.Invoke();  // a press that cannot reach a disabled button from code
  EXPECT_FALSE(Buy10(r));
  EXPECT_EQ(r.Coins(), BigDouble(4100));
  EXPECT_EQ(r.CopiesHeld(), 10);
  // Six seconds are enough for the ten reveals to finish, which enables the buttons again.
  r.run().Advance(6);
  EXPECT_FALSE(r.c().revealing());
  EXPECT_TRUE(r.c().buy_10_btn->interactable);
  EXPECT_TRUE(Buy10(r));
  EXPECT_EQ(r.CopiesHeld(), 20);
}

// A refusal has to leave copies, coins and the reveal state as they were, and tell the player
// through a message that the log also receives.
TEST(CardDraws, AnUnaffordableDrawChangesNothing) {
  CardRun r;
  r.SetCoins(99);
  engine::log::Capture cap;
  EXPECT_FALSE(r.c().Buy(1, r.c().price_1, "Buy_01", r.c().buy_1_btn));
  EXPECT_TRUE(cap.Contains("طلا کافی نداری"));
  EXPECT_EQ(r.CopiesHeld(), 0);
  EXPECT_EQ(r.Coins(), BigDouble(99));
  EXPECT_FALSE(r.c().revealing());
}

TEST(CardDraws, ACardMetTwiceInOneDrawIsNewOnlyTheFirstTimeAndTheCardsComeOneByOne) {
  TempDir dir;
  ContentCopy content(dir.path());
  content.Edit("cards.json", [](nlohmann::json& j) {
    // Only swords can be drawn.
    nlohmann::json all = nlohmann::json::array();
    for (auto& c : j["cards"]) all.push_back(c["name"]);
    // The weightless group still lists every card, because a card found in no group would stop the
    // boot. The other group holds the whole weight, so all ten draws give Sword.
    j["groups"] = {{{"value", 0.0}, {"cards", all}}, {{"value", 1.0}, {"cards", {"Sword"}}}};
  });
  CardRun r(content.path());
  r.SetCoins(900);
  ASSERT_TRUE(Buy10(r));
  EXPECT_EQ(r.Card("Sword").level(), 1);
  EXPECT_EQ(r.Card("Sword").count(), 10);  // one unlock and nine copies
  EXPECT_EQ(r.CopiesHeld(), 10);           // a group of weight 0 is never drawn
  // The first tile appears inside Buy, before any frame has run.
  EXPECT_EQ(r.ActiveTiles(r.c().poolGiveCard), 1);
  // 0.55 s is just past the half second, so exactly one more tile has come. The repeats follow
  // faster: the remaining eight fit in the next two seconds.
  r.run().Advance(0.55);  // a new card stays alone for half a second
  EXPECT_EQ(r.ActiveTiles(r.c().poolGiveCard), 2);
  r.run().Advance(2);
  EXPECT_EQ(r.ActiveTiles(r.c().poolGiveCard), 10);
  // Relies on the pool visiting tiles in the order they were shown, so index 0 is the copy that
  // unlocked the card.
  std::vector<bool> isNew;
  r.c().poolGiveCard.ForEach([&](CardShower* t) {
    if (t->GetState()) isNew.push_back(t->newObj->activeSelf());
  });
  // Fatal on a mismatch, since the lines below index into the vector.
  ASSERT_EQ(isNew.size(), 10u);
  EXPECT_TRUE(isNew[0]);
  for (size_t i = 1; i < isNew.size(); ++i) EXPECT_FALSE(isNew[i]) << i;
  // Closing waits for the last card.
  EXPECT_FALSE(r.c().revealing());
  r.c().giveClose_btn->onClick.Invoke();
  EXPECT_FALSE(r.c().giveShower_Panel->activeSelf());
}

TEST(CardDraws, OwnedCardsAndLevelsSurviveARestart) {
  CardRun r;
  r.SetCoins(900);
  ASSERT_TRUE(Buy10(r));
  // Counts and levels are copied out by name, so the comparison after the restart uses no card
  // pointer from before it.
  std::map<std::string, std::pair<int, int>> before;
  for (auto* c : r.c().cards) before[c->name] = {c->count(), c->level()};
  // The multiplier is compared as text too, which shows that it is worked out again from the
  // loaded cards.
  const std::string hp = CardController::MultiplierText(CardController::hp);
  r.run().Restart();
  for (auto* c : r.c().cards) EXPECT_EQ((std::pair{c->count(), c->level()}), before[c->name]) << c->name;
  EXPECT_EQ(CardController::MultiplierText(CardController::hp), hp);
}

TEST(CardDraws, AStoredLevelPastTheTopIsReadAsTheTop) {
  CardRun r;
  auto* d = Data::instance();
  // Writes straight to the store, past the limits of the card's own setters, so the loading code
  // has to bring the values into range: level 99 becomes MaxLevel and count -4 becomes 0.
  d->SetInt("Castle_Level", 99);
  d->SetInt("Castle_Value", -4);
  // Without this save the restart might not find the two values.
  d->Save(0);
  r.run().Restart();
  EXPECT_EQ(r.Card("Castle").level(), r.Card("Castle").MaxLevel());
  EXPECT_EQ(r.Card("Castle").count(), 0);
}

}  // namespace
