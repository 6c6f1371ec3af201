/*
 * Checks which links the desktop device passes on, what it logs for vibration and which window
 * requests it remembers. DesktopDevice vets a link and then gives an argument list to its
 * ILinkLauncher. FakeLauncher takes that place and records the calls, so no browser opens during
 * the tests. SpawnLinkLauncher, which starts real programs, is tested by itself.
 */
#include "engine/platform/Device.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

using namespace engine::platform;

namespace {

// Keeps each argument list and answers with result. A refused link leaves calls empty, while a
// failed launch leaves one call and a false answer.
class FakeLauncher : public ILinkLauncher {
public:
  bool Launch(const std::vector<std::string>& argv) override {
    calls.push_back(argv);
    return result;
  }
  std::vector<std::vector<std::string>> calls;
  bool result = true;
};

}  // namespace

TEST(DesktopDevice, OpensOnlyAllowedLinksWithXdgOpen) {
  // The scheme is compared whole and without regard to case: HTTPS passes, httpx does not. Spaces
  // and shell characters are accepted, control characters are not. The explicit length of 16 keeps
  // the zero byte and the y after it in the string, which a plain literal would lose.
  struct Case {
    std::string url;
    bool allowed;
  } cases[] = {
      {"https://t.me/lashkar_game", true},
      {"http://127.0.0.1:7350/gamecenter", true},
      {"HTTPS://eitaa.com/lashkar_game", true},
      {"market://details?id=ir.korvel.lashkar", true},
      {"bazaar://details?id=ir.korvel.lashkar", true},
      {"myket://comment?id=ir.korvel.lashkar", true},
      {"tg://resolve?domain=lashkar_game", true},
      {"eitaa://lashkar_game", true},
      {"https://example.com/a b;$(rm -rf ~)", true},  // harmless: no shell reads it
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"httpx://example.com", false},
      {"/usr/bin/xterm", false},
      {"-e sh", false},
      {"--help", false},
      {"example.com", false},
      {"https:", false},
      {"", false},
      {"https://t.me/x\nhttps://evil", false},
      {std::string("https://t.me/x\0y", 16), false},
      {"https://t.me/\x7f", false},
      {"https://t.me/\x1b[2J", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto launcher = std::make_shared<FakeLauncher>();
    DesktopDevice device(launcher);
    engine::log::Capture capture;
    EXPECT_EQ(device.OpenUrl(c.url), c.allowed);
    if (c.allowed) {
      ASSERT_EQ(launcher->calls.size(), 1u);
      // The link travels unchanged as a single argument, spaces included.
      EXPECT_EQ(launcher->calls[0], (std::vector<std::string>{"xdg-open", c.url}));
    } else {
      EXPECT_TRUE(launcher->calls.empty());
      EXPECT_EQ(capture.Count("open url: refused"), 1u);
    }
  }
}

TEST(DesktopDevice, ReportsALauncherThatFailed) {
  auto launcher = std::make_shared<FakeLauncher>();
  // The link itself is allowed, so the false below can only come from the launcher, which is asked
  // once and not again.
  launcher->result = false;
  DesktopDevice device(launcher);
  engine::log::Capture quiet;
  EXPECT_FALSE(device.OpenUrl("https://t.me/lashkar_game"));
  EXPECT_EQ(launcher->calls.size(), 1u);
}

TEST(SpawnLinkLauncher, StartsAProgramAndReportsOneThatDoesNotExist) {
  SpawnLinkLauncher launcher;
  engine::log::Capture capture;
  // The standard true command exits at once and needs no display.
  EXPECT_TRUE(launcher.Launch({"true"}));
  EXPECT_FALSE(launcher.Launch({"lashkar-no-such-program-anywhere", "https://t.me"}));
  EXPECT_EQ(capture.Count("cannot start lashkar-no-such-program-anywhere"), 1u);
  // An empty list names no program to start, and the answer is false.
  EXPECT_FALSE(launcher.Launch({}));
}

TEST(DesktopDevice, VibrationIsALogLine) {
  DesktopDevice device(std::make_shared<FakeLauncher>());
  engine::log::Capture capture;
  device.Vibrate(Vibration::Light);
  device.Vibrate(Vibration::Medium);
  device.Vibrate(Vibration::Heavy);
  // Compares the full log, so an extra line or a different order fails as well.
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"vibrate light", "vibrate medium", "vibrate heavy"}));
}

TEST(DesktopDevice, KeepsScreenAndFrameRateRequestsForTheWindow) {
  DesktopDevice device(std::make_shared<FakeLauncher>());
  // The default, checked first so that the true below is known to come from the request.
  EXPECT_FALSE(device.ScreenSleepNever());
  device.RequestScreenSleepNever(true);
  device.RequestTargetFrameRate(60);
  EXPECT_TRUE(device.ScreenSleepNever());
  EXPECT_EQ(device.TargetFrameRate(), 60);
  EXPECT_EQ(device.PlatformName(), "desktop");
  EXPECT_TRUE(device.InstalledPackages().empty());
  EXPECT_FALSE(device.IsPackageInstalled("org.telegram.messenger"));
}
