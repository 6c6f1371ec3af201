#pragma once
// Frame pacing of the desktop window and the screen-sleep request. The game states its wishes
// (a target frame rate, keep the screen awake); the window loop honours them.
#include <cstdint>

namespace engine::render {

class FrameLimiter {
public:
  static constexpr int kDefaultFrameRate = 60;

  // The game's target frame rate request; 0 or less means "as fast as possible".
  static void SetTargetFrameRate(int fps);
  static int targetFrameRate();

  FrameLimiter();
  // Sleeps away what is left of the current frame's budget, then returns the real seconds since
  // the previous call (the dt of the next frame), capped so a stall does not become a jump.
  double Wait();

private:
  std::uint64_t last_ = 0;
  double carry_ = 0;  // how late the previous frame ended, taken from the next budget
};

// Screen sleep: keeping the screen awake disables the screen saver while a window exists.
struct ScreenSleep {
  static void KeepAwake(bool on);
  static bool keepAwake();
  // Re-applies the request once the video subsystem is up (the SDL renderer calls it).
  static void Apply();
};

}  // namespace engine::render
