// An offer's daily allowance between runs: counted on the whole local date, on the device at
// once (a killed game keeps it), and new on another date, including the same day of another month.
#include <gtest/gtest.h>

#include <ctime>

#include "AdsKit.h"
#include "game/ads/AdsSaves.h"
#include "game/base/GameState.h"
#include "game/base/Services.h"
#include "game/online/PlayerData.h"

namespace {

constexpr const char* kOffer = "Energy_Video";  // saveDay, maxShow 3, pays 10 energy

AdsUnit* Offer(MenuGame& run) {
  for (auto* u : run.scene().FindObjectsOfType<AdsUnit>(true))
    if (u->unitName() == kOffer) return u;
  return nullptr;
}

// The same day of the month, one month earlier (yyyymmdd).
int SameDayLastMonth(int today) {
  int y = today / 10000, m = today / 100 % 100;
  const int d = today % 100;
  if (--m == 0) {
    m = 12;
    --y;
  }
  return y * 10000 + m * 100 + d;
}

// Writes a stored date for the offer, as a run on another day would have left it.
void StoreDay(int day, int count) {
  auto* p = GameServices::Get().player;
  p->Set(save_keys::AdDay, kOffer, day);
  p->Set(save_keys::AdUses, kOffer, count);
  p->Commit();
}

void CopyDir(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::create_directories(to);
  for (auto& e : std::filesystem::directory_iterator(from))
    if (e.is_regular_file()) std::filesystem::copy_file(e.path(), to / e.path().filename());
}

TEST(DailyOffer, PaysWhatItShowsCountsToItsLimitAndAKilledGameKeepsTheCount) {
  TempDir dir;
  TempDir killed;
  {
    MenuGame run(dir.path(), {"--set", "ads.house=false"});
    auto* offer = Offer(run);
    ASSERT_NE(offer, nullptr);
    GameState::energySystem->ShowPanel();
    run.Advance(0.1);
    ASSERT_TRUE(offer->gameObject().activeInHierarchy());
    EXPECT_EQ(offer->Shower_txt->text, "10");
    EXPECT_EQ(offer->count_txt->text, "3/3");
    const auto before = Owned(NameCurrency::Energy);
    for (int i = 0; i < 3; ++i) {
      run.Tap(offer);
      run.Advance(0.5);
    }
    run.Advance(10);  // every flight has landed
    EXPECT_EQ(Owned(NameCurrency::Energy).ToInt(), (before + BigDouble(30)).ToInt()) << "three uses, 10 each";
    EXPECT_FALSE(offer->gameObject().activeSelf()) << "three uses a day";
    EXPECT_EQ(offer->count_txt->text, "0/3");
    // The game is killed here: its files as they are now, with no quit.
    CopyDir(dir.path(), killed.path());
  }
  MenuGame again(killed.path(), {"--set", "ads.house=false"});
  auto* offer = Offer(again);
  EXPECT_EQ(offer->CountShow(), 3);
  GameState::energySystem->ShowPanel();
  again.Advance(0.1);
  EXPECT_FALSE(offer->gameObject().activeInHierarchy()) << "no fresh allowance from a kill";
}

struct StoredDayCase {
  const char* name;
  std::function<int(int today)> day;
  int countAfterRestart;
};
void PrintTo(const StoredDayCase& c, std::ostream* os) { *os << c.name; }
class StoredDay : public ::testing::TestWithParam<StoredDayCase> {};

TEST_P(StoredDay, DecidesTheCountAfterARestart) {
  TempDir dir;
  MenuGame run(dir.path(), {"--set", "ads.house=false"});
  StoreDay(GetParam().day(AdsSaves::Today()), 3);
  run.Restart();
  auto* offer = Offer(run);
  EXPECT_EQ(offer->CountShow(), GetParam().countAfterRestart);
  GameState::energySystem->ShowPanel();
  run.Advance(0.1);
  EXPECT_EQ(offer->gameObject().activeInHierarchy(), GetParam().countAfterRestart < 3);
}
INSTANTIATE_TEST_SUITE_P(
    Dates, StoredDay,
    ::testing::Values(StoredDayCase{"today", [](int t) { return t; }, 3},
                      StoredDayCase{"yesterday",
                                    [](int) {
                                      std::time_t now = std::time(nullptr) - 86400;
                                      std::tm l{};
                                      localtime_r(&now, &l);
                                      return (l.tm_year + 1900) * 10000 + (l.tm_mon + 1) * 100 + l.tm_mday;
                                    },
                                    0},
                      StoredDayCase{"same_day_last_month", SameDayLastMonth, 0},
                      StoredDayCase{"day_of_month_alone", [](int t) { return t % 100; }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
