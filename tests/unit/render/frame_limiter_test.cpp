// Frame pacing on a driven clock: frames fall on a 60 Hz grid although every sleep is whole
// milliseconds, a late frame does not bring a burst of catch-up frames, an early wake sleeps
// again, and nothing ever spins.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/FrameLimiter.h"

using namespace engine::render;

namespace {

// A clock the test moves, and a sleep that rounds up to whole milliseconds as the event wait does.
struct DrivenTime {
  double now = 100;
  std::vector<double> sleeps;
  double earlyWakeAt = -1;  // an event arrives then and ends the sleep

  FrameLimiter Limiter() {
    return FrameLimiter([this] { return now; },
                        [this](double s) {
                          sleeps.push_back(s);
                          const double until = now + std::ceil(s * 1000) / 1000;
                          if (earlyWakeAt > now && earlyWakeAt < until) {
                            now = earlyWakeAt;
                            earlyWakeAt = -1;
                          } else {
                            now = until;
                          }
                        });
  }
};

class FrameLimiterTest : public ::testing::Test {
protected:
  void SetUp() override { FrameLimiter::SetTargetFrameRate(60); }
  void TearDown() override { FrameLimiter::SetTargetFrameRate(FrameLimiter::kDefaultFrameRate); }
  DrivenTime t;
};

TEST_F(FrameLimiterTest, FramesKeepTheExactRateWithMillisecondSleeps) {
  FrameLimiter limiter = t.Limiter();
  const double start = t.now;
  double sum = 0;
  for (int i = 0; i < 600; ++i) {
    t.now += 0.004;  // the frame's own work
    const double dt = limiter.Wait();
    sum += dt;
    EXPECT_GE(dt, 1.0 / 60 - 0.0011) << i;
    EXPECT_LE(dt, 1.0 / 60 + 0.0011) << i;
  }
  // Ten seconds of frames take ten seconds: the rounding does not add up.
  EXPECT_NEAR(t.now - start, 10.0, 0.002);
  EXPECT_NEAR(sum, 10.0, 0.002);
  for (double s : t.sleeps) EXPECT_GT(s, 0);
  EXPECT_LE(t.sleeps.size(), 600u * 2) << "a frame should need a sleep or two, not a spin";
}

TEST_F(FrameLimiterTest, ALateFrameRestartsTheGridInsteadOfCatchingUp) {
  FrameLimiter limiter = t.Limiter();
  t.now += 0.004;
  limiter.Wait();
  t.now += 0.1;  // a stall of six frames
  const double late = limiter.Wait();
  EXPECT_NEAR(late, 0.1, 0.002);
  // The next frames come a whole period apart again, not at once.
  for (int i = 0; i < 5; ++i) {
    t.now += 0.001;
    EXPECT_NEAR(limiter.Wait(), 1.0 / 60, 0.0011) << i;
  }
}

TEST_F(FrameLimiterTest, AnEventThatEndsTheSleepEarlyIsFollowedByAnotherSleep) {
  FrameLimiter limiter = t.Limiter();
  t.now += 0.002;
  t.earlyWakeAt = t.now + 0.003;
  const double dt = limiter.Wait();
  EXPECT_NEAR(dt, 1.0 / 60, 0.0011);
  ASSERT_GE(t.sleeps.size(), 2u);
}

TEST_F(FrameLimiterTest, ALongStallIsCappedAndNoTargetMeansNoSleep) {
  FrameLimiter limiter = t.Limiter();
  t.now += 5;
  EXPECT_DOUBLE_EQ(limiter.Wait(), FrameLimiter::kMaxFrameTime);
  FrameLimiter::SetTargetFrameRate(0);
  t.sleeps.clear();
  t.now += 0.001;
  EXPECT_NEAR(limiter.Wait(), 0.001, 1e-9);
  EXPECT_TRUE(t.sleeps.empty());
}

}  // namespace
