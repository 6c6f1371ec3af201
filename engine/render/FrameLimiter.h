#pragma once
// Frame pacing of the desktop window and the screen-sleep request. The game states its wishes
// (a target frame rate, keep the screen awake); the window loop honours them.
#include <cstdint>
#include <functional>

namespace engine::render {

// Frames are due on a fixed grid (1/60 s apart at 60 fps), so waits of whole milliseconds still
// average the exact rate, and a late frame does not push every later one back. The time left is
// slept away in the window system's event wait, never spun.
class FrameLimiter {
public:
  static constexpr int kDefaultFrameRate = 60;

  // The game's target frame rate request; 0 or less means "as fast as possible".
  static void SetTargetFrameRate(int fps);
  static int targetFrameRate();

  using Clock = std::function<double()>;             // monotonic seconds
  using Sleep = std::function<void(double seconds)>;  // blocks at most about that long; may end early

  // The performance counter and a plain sleep.
  FrameLimiter();
  FrameLimiter(Clock clock, Sleep sleep);

  // Waits until the next frame is due (through `sleep`, again after an early return), then
  // returns the real seconds since the previous call: the dt of the next frame, capped so a
  // stall does not become a jump. A frame more than a whole period late starts the grid anew.
  double Wait();
  // The same, but waiting through `sleep` instead of the limiter's own (the window's event wait).
  double Wait(const Sleep& sleep);

  static constexpr double kMaxFrameTime = 1.0 / 3.0;

private:
  Clock clock_;
  Sleep sleep_;
  double last_ = 0;  // when the previous frame began
  double due_ = 0;   // when the next frame is due
};

// Screen sleep: keeping the screen awake disables the screen saver while a window exists.
struct ScreenSleep {
  static void KeepAwake(bool on);
  static bool keepAwake();
  // Re-applies the request once the video subsystem is up (the SDL renderer calls it).
  static void Apply();
};

}  // namespace engine::render
