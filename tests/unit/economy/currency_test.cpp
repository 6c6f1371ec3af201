/*
 * Runs the game against a temporary directory and checks how currency amounts are loaded, changed,
 * saved and announced. An amount is kept as a mantissa text and an exponent text, in the device
 * rows and in the cloud storage document, and tests reach either store directly to set up or
 * inspect a state. GameRun starts the managers, so saved values have to be in place before a run
 * is created. Rewards can also go through a delivery object to a registered display.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "DeviceRows.h"
#include "GameFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/PrefsStore.h"
#include "game/base/Content.h"
#include "game/base/Services.h"
#include "game/economy/CurrencyManager.h"
#include "game/online/Analytics.h"
#include "game/online/Data.h"
#include "game/shell/GameManager.h"

using Korvel::system::Currency::CurrencyData;
using Korvel::system::Currency::IRewardDelivery;
using SpecialData::NameCurrency;

namespace {

int Idx(NameCurrency n) { return static_cast<int>(n); }

// The directory is declared before the run, so it outlives it. The run sits in a pointer so that a
// test can end it early, and cm() asks for the instance each time because a restart replaces the
// manager.
struct CurrencyTest : ::testing::Test {
  TempDir dir;
  std::unique_ptr<GameRun> run = std::make_unique<GameRun>(dir.path());
  CurrencyManager* cm() { return CurrencyManager::Instance(); }
  std::string Pref(const std::string& key) { return RunningRows().GetString(key, "<none>"); }
};

TEST_F(CurrencyTest, NewPlayerStartsWithFirstCountsAndTheKeysAreWrittenAtOnce) {
  auto* m = cm();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->length, 7);
  for (auto& c : m->data.currencies) {
    EXPECT_EQ(c.nowCount, c.firstCount) << c.name;
    EXPECT_EQ(Pref("currencyMantissa_" + c.name), c.firstCount.MantissaText());
    EXPECT_EQ(Pref("currencyExponen_" + c.name), c.firstCount.ExponentText());
    EXPECT_TRUE(GameManager::storage->Has("currencyMantissa_" + c.name));
  }
}

TEST_F(CurrencyTest, ChangesAreClampedSavedToBothStoresAndSurviveARestart) {
  auto* m = cm();
  m->AddCurrency(Idx(NameCurrency::Coin), 1234, "Test", "add");
  // Coins start at 300, so adding 1234 gives 1534, stored as mantissa 1.534 and exponent 3.
  EXPECT_EQ(m->CountCurrency("Coin"), BigDouble(1534));
  EXPECT_EQ(Pref("currencyMantissa_Coin"), "1.534");
  EXPECT_EQ(Pref("currencyExponen_Coin"), "3");
  EXPECT_EQ(GameManager::storage->Get<std::string>("currencyMantissa_Coin", ""), "1.534");
  // allowNegative is false for coins: spending too much leaves exactly zero.
  m->UseCurrency(Idx(NameCurrency::Coin), BigDouble(1e9), "Test", "use");
  EXPECT_EQ(m->CountCurrency(Idx(NameCurrency::Coin)), BigDouble::Zero);
  m->AddCurrency("Gem", 5, "Test", "add");
  run->Restart();
  // The pointer m belongs to the run that ended, so the manager is fetched again. A saved zero has
  // to come back as zero and not be taken for a new player's missing value; gems return as 20 + 5.
  EXPECT_EQ(cm()->CountCurrency("Coin"), BigDouble::Zero);
  EXPECT_EQ(cm()->CountCurrency("Gem"), BigDouble(25));
}

TEST_F(CurrencyTest, AValueOnlyOnTheDeviceIsLoadedAndTheNextSaveWritesBothStores) {
  // The fixture's run has to end before another one is started on the same directory. The inner
  // scope below closes the first run for the same reason.
  run.reset();
  {
    GameRun first(dir.path());
    RunningRows().SetString("currencyMantissa_Cup", "4.2");
    RunningRows().SetString("currencyExponen_Cup", "1");
  }
  // A new run starts with an empty cloud cache, so the device copy is what there is.
  GameRun second(dir.path());
  // 4.2 with exponent 1 is 42. Loading alone copies nothing to the cloud document; the next change
  // saves 43 there as 4.3.
  EXPECT_EQ(CurrencyManager::Instance()->CountCurrency("Cup"), BigDouble(42));
  EXPECT_FALSE(GameManager::storage->Has("currencyMantissa_Cup"));
  CurrencyManager::Instance()->AddCurrency("Cup", 1, "", "");
  EXPECT_EQ(GameManager::storage->Get<std::string>("currencyMantissa_Cup", ""), "4.3");
}

TEST_F(CurrencyTest, EmptyMantissaInTheDocumentResetsToFirstCount) {
  auto* coin = cm()->GetCurrency("Coin");
  cm()->AddCurrency("Coin", 50, "", "");
  // The device rows still hold the 350 saved by the line above, so the reset shows that an empty
  // text in the document does not fall back to them.
  GameManager::storage->Set("currencyMantissa_Coin", std::string());
  coin->Init();
  EXPECT_EQ(coin->nowCount, coin->firstCount);
}

TEST_F(CurrencyTest, AnUnreadableSavedAmountIsKeptLoggedOnceAndResetToFirstCount) {
  run.reset();
  {
    GameRun first(dir.path());
    RunningRows().SetString("currencyMantissa_Gem", "lots");
  }
  // Has to exist before the second run starts, because the amount is read and the message logged
  // during start-up.
  engine::log::Capture cap;
  GameRun second(dir.path());
  auto* gem = CurrencyManager::Instance()->GetCurrency("Gem");
  EXPECT_EQ(gem->nowCount, gem->firstCount);
  EXPECT_EQ(cap.Count("Currency Gem"), 1u);
  // The original text is moved to a key of its own, so it is not lost when the amount is reset. A
  // missing key gives "", which fails the prefix test.
  EXPECT_EQ(RunningRows().GetString("currencyMantissa_Gem.unreadable", "").rfind("lots", 0), 0u);
}

TEST_F(CurrencyTest, AnalyticsAndLogOnlyForPositiveAmountsWithACategory) {
  RecordingAnalytics rec;
  // The analytics hold a plain pointer to this local recorder, so it is taken out again before the
  // checks and before the recorder goes out of scope.
  Analytics::SetInstance(&rec);
  engine::log::Capture cap;
  auto* m = cm();
  m->AddCurrency("Coin", 10, "Merge", "Kill");
  m->UseCurrency("Coin", BigDouble(3), "Shop", "Soldier");
  m->AddCurrency("Coin", 10, "", "NoCategory");
  m->AddCurrency("Coin", 0, "Merge", "Zero");
  m->UseCurrency("Coin", BigDouble(-2), "Merge", "Negative");
  Analytics::SetInstance(nullptr);
  // Of the five calls, the third has no category and the last two have amounts of zero and below,
  // so two events remain. ASSERT stops the test before the indexing below if there are fewer.
  ASSERT_EQ(rec.events().size(), 2u);
  EXPECT_EQ(rec.events()[0].flow, IAnalytics::FlowType::Source);
  EXPECT_EQ(rec.events()[0].currency, "Coin");
  EXPECT_EQ(rec.events()[0].amount, 10);
  EXPECT_EQ(rec.events()[0].itemType, "Merge");
  EXPECT_EQ(rec.events()[0].itemId, "Kill");
  EXPECT_EQ(rec.events()[1].flow, IAnalytics::FlowType::Sink);
  EXPECT_TRUE(cap.Contains("SourceCoin_Merge_Kill"));
  EXPECT_TRUE(cap.Contains("SinkCoin_Shop_Soldier"));
  EXPECT_FALSE(cap.Contains("NoCategory"));
  EXPECT_FALSE(cap.Contains("Zero"));
}

TEST_F(CurrencyTest, UnknownNamesAndIndexesAnswerSafely) {
  auto* m = cm();
  engine::log::Capture cap;
  // Even a needed amount of zero is refused, so an unknown currency never counts as affordable.
  EXPECT_FALSE(m->ChekCount("Diamonds", 0));
  EXPECT_FALSE(m->ChekCount(99, 0));
  EXPECT_EQ(m->CountCurrency("Diamonds"), BigDouble::Zero);
  // There are seven currencies, indexed 0 to 6, so 7 is the first index past the end.
  EXPECT_EQ(m->CountCurrency(7), BigDouble::Zero);
  EXPECT_EQ(m->GetCurrency(7), nullptr);
  m->AddCurrency("Diamonds", 5, "x", "y");
  EXPECT_TRUE(cap.Contains("not Found"));
  CurrencyManager::CurrencyNeeded bad{7, BigDouble(1)};
  m->UseCurrency(bad, "x", "y");  // does nothing
  EXPECT_FALSE(bad.Available());
}

TEST_F(CurrencyTest, UseOfAnUnaffordablePriceChangesNothing) {
  CurrencyManager::CurrencyNeeded price{Idx(NameCurrency::Gem), BigDouble(1000)};
  const BigDouble before = price.nowValue();
  // Use checks the price first and takes nothing if it is too high. A plain UseCurrency would have
  // clamped the 20 gems to zero.
  EXPECT_FALSE(price.Use("Shop", "x"));
  EXPECT_EQ(price.nowValue(), before);
  CurrencyManager::CurrencyNeeded cheap{Idx(NameCurrency::Gem), BigDouble(5)};
  EXPECT_TRUE(cheap.Use("Shop", "x"));
  EXPECT_EQ(cheap.nowValue(), before - BigDouble(5));
  EXPECT_EQ(cheap.GetSprite(), "ui/gem");
}

// Records the target's position and leaves the balance alone, so a test can tell a flight from an
// immediate add.
class FakeDelivery : public IRewardDelivery {
public:
  int calls = 0;
  engine::Vec3 to;
  void Deliver(int, const BigDouble&, const std::string&, const std::string&, engine::Vec3, engine::Transform* t,
               int) override {
    ++calls;
    to = t->position();
  }
};

TEST_F(CurrencyTest, FlightsGoToTheDisplayEnabledLastAndFallBackToAnImmediateAdd) {
  auto* m = cm();
  m->RemoveShower();  // take the game's own reward display out of the way
  CurrencyManager::CurrencyNeeded reward{Idx(NameCurrency::Coin), BigDouble(10)};
  {
    engine::log::Capture cap;
    m->AddCurrency(reward, {}, "Merge", "Win", 5);
    EXPECT_TRUE(cap.Contains("Not set Shower"));
    // Without a delivery object the reward is added at once, 300 + 10, so it is not lost.
    EXPECT_EQ(m->CountCurrency("Coin"), BigDouble(310));
  }
  FakeDelivery fake;
  m->Setshower(&fake);
  {
    engine::log::Capture cap;
    m->AddCurrency(reward, {}, "Merge", "Win", 5);
    EXPECT_TRUE(cap.Contains("Not Found Shower"));
    // A delivery object is set, but no display is registered for coins, so there is no target to
    // fly to.
    EXPECT_EQ(fake.calls, 0);
  }
  auto& scene = run->scene();
  auto* a = scene.CreateObject("counterA");
  a->transform.localPosition = {1, 0, 0};
  auto* b = scene.CreateObject("counterB");
  b->transform.localPosition = {2, 0, 0};
  // The delegates have names because RemoveEvent needs the same ones that AddEvent was given.
  engine::Delegate<void(BigDouble)> la([](BigDouble) {}), lb([](BigDouble) {});
  m->AddEvent(Idx(NameCurrency::Coin), la, &a->transform);
  m->AddEvent(Idx(NameCurrency::Coin), lb, &b->transform);
  m->AddCurrency(reward, {}, "Merge", "Win", 5);
  EXPECT_EQ(fake.calls, 1);
  // counterB registered last and stands at x = 2, so it is the target while both are registered.
  EXPECT_EQ(fake.to.x, 2);
  m->RemoveEvent(Idx(NameCurrency::Coin), la, &a->transform);
  m->RemoveEvent(Idx(NameCurrency::Coin), lb, &b->transform);
  m->AddCurrency(reward, {}, "Merge", "Win", 5);
  EXPECT_EQ(fake.to.x, 1);  // the first display of that run of registrations
  // Zero or negative amounts never fly.
  const BigDouble before = m->CountCurrency("Coin");
  m->AddCurrency(CurrencyManager::CurrencyNeeded{Idx(NameCurrency::Coin), BigDouble(0)}, {}, "Merge", "Win", 5);
  // Still the two flights from above, and the unchanged balance shows that the amount is not added
  // directly either.
  EXPECT_EQ(fake.calls, 2);
  EXPECT_EQ(m->CountCurrency("Coin"), before);
  // The manager holds a pointer to the local fake, so it is removed before the fake goes out of
  // scope.
  m->RemoveShower();
}

TEST(CurrencyContentTest, BadAssetsAreLoadErrorsNamingFileAndPath) {
  struct Case {
    const char* json;
    const char* expect;
  };
  // Each row breaks one rule: an amount that is not a number, a name that does not belong at that
  // position, an unknown key, and a missing list.
  const std::vector<Case> cases = {
      {R"({"currencies":[{"name":"Coin","icon":"ui/coin","firstCount":"many"}]})", "/currencies/0/firstCount"},
      {R"({"currencies":[{"name":"Gem","icon":"ui/gem","firstCount":1}]})", "/currencies/0/name"},
      {R"({"currencies":[{"name":"Coin","icon":"ui/coin","firstCount":1,"colour":"red"}]})", "/currencies/0/colour"},
      {R"({"currency":[]})", "/currencies"},
  };
  for (auto& c : cases) {
    // Every case gets a fresh directory, so no file from an earlier case can affect the load.
    TempDir dir;
    std::ofstream(dir.path() / "currencies.json") << c.json;
    try {
      CurrencyData::Load(dir.str());
      ADD_FAILURE() << c.json;
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find("currencies.json"), std::string::npos) << e.what();
      // Looks for the path inside the message instead of comparing all of it, so the wording of
      // the error can change freely.
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
    }
  }
}

}  // namespace
