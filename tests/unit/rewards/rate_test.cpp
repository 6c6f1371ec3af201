// The rating prompt: every fifth win or once ever, and a rating counted only when the store page
// really opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Device.h"
#include "game/merge/MergeHooks.h"
#include "unit/rewards/RewardKit.h"

using namespace reward_test;

namespace {

// Records the links it is asked to open; opens them or not as told.
class Launcher : public engine::platform::ILinkLauncher {
public:
  bool opens = true;
  std::vector<std::vector<std::string>> launched;
  bool Launch(const std::vector<std::string>& argv) override {
    launched.push_back(argv);
    return opens;
  }
};

struct RatePrompt : RewardRun, ::testing::Test {
  std::shared_ptr<Launcher> launcher = std::make_shared<Launcher>();
  engine::platform::DesktopDevice device{launcher};
  engine::platform::IDevice* real = nullptr;
  RatePrompt() {
    real = GameServices::Get().device;
    GameServices::Get().device = &device;
  }
  ~RatePrompt() override { GameServices::Get().device = real; }
  // A won battle, as the arena reports it when its win dialog opens.
  bool Win() {
    rate().Hide();
    MergeHooks::ShowRatingPrompt();
    return rate().shown();
  }
};

TEST_F(RatePrompt, EveryFifthWinAsksUntilThePlayerRates) {
  std::vector<int> asked;
  for (int w = 1; w <= 10; ++w)
    if (Win()) asked.push_back(w);
  EXPECT_EQ(asked, (std::vector<int>{5, 10}));
  rate().accept_btn->onClick.Invoke();
  ASSERT_EQ(launcher->launched.size(), 1u);
  EXPECT_EQ(launcher->launched[0].back(), "myket://comment?id=" + std::string(LASHKAR_PACKAGE_ID));
  EXPECT_TRUE(rate().isRate());
  EXPECT_FALSE(rate().shown());
  for (int w = 0; w < 10; ++w) EXPECT_FALSE(Win());
  Restart();
  GameServices::Get().device = &device;
  for (int w = 0; w < 10; ++w) EXPECT_FALSE(Win());
}

TEST_F(RatePrompt, AStorePageThatDidNotOpenIsNoRating) {
  launcher->opens = false;
  for (int w = 0; w < 5; ++w) Win();
  ASSERT_TRUE(rate().shown());
  rate().accept_btn->onClick.Invoke();
  EXPECT_FALSE(rate().isRate());
  EXPECT_FALSE(rate().shown());
  std::vector<int> asked;
  for (int w = 1; w <= 5; ++w)
    if (Win()) asked.push_back(w);
  EXPECT_EQ(asked, std::vector<int>{5});
}

TEST_F(RatePrompt, NotNowWaitsForTheNextFiveWinsAndTheCountSurvivesARestart) {
  for (int w = 0; w < 5; ++w) Win();
  rate().cancle_btn->onClick.Invoke();
  EXPECT_FALSE(rate().shown());
  EXPECT_FALSE(rate().isRate());
  for (int w = 0; w < 3; ++w) EXPECT_FALSE(Win());
  Restart();
  GameServices::Get().device = &device;
  EXPECT_FALSE(Win());
  EXPECT_TRUE(Win());  // the fifth since the last prompt
}

TEST_F(RatePrompt, AskedOnceEverWhenSoConfigured) {
  rate().oneShow = true;
  EXPECT_TRUE(Win());
  for (int w = 0; w < 12; ++w) EXPECT_FALSE(Win());
  EXPECT_TRUE(rate().isShowed());
}

}  // namespace
