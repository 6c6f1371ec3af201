/*
 * Paces a loop by sleeping until the next frame is due, then measuring the time since the previous
 * one. The target rate and the keep-awake wish are file-wide state, while each limiter holds its
 * own clock, sleep and due time. A new rate therefore reaches every limiter at its next wait.
 */
#include "engine/render/FrameLimiter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {
int g_targetFrameRate = FrameLimiter::kDefaultFrameRate;
bool g_keepAwake = false;

double CounterSeconds() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }
void SleepSeconds(double s) {
  // Rounds up, since a remainder under a millisecond would otherwise become a zero delay and Wait
  // would loop without resting.
  if (s > 0) SDL_Delay(static_cast<Uint32>(std::ceil(s * 1000)));
}
}  // namespace

void FrameLimiter::SetTargetFrameRate(int fps) { g_targetFrameRate = fps; }
int FrameLimiter::targetFrameRate() { return g_targetFrameRate; }

FrameLimiter::FrameLimiter() : FrameLimiter(CounterSeconds, SleepSeconds) {}

FrameLimiter::FrameLimiter(Clock clock, Sleep sleep) : clock_(std::move(clock)), sleep_(std::move(sleep)) {
  last_ = due_ = clock_();
}

double FrameLimiter::Wait() { return Wait(sleep_); }

double FrameLimiter::Wait(const Sleep& sleep) {
  double now = clock_();
  if (g_targetFrameRate > 0) {
    const double period = 1.0 / g_targetFrameRate;
    due_ += period;
    if (now > due_ + period) due_ = now;  // far behind: no burst of frames to catch up
    // A sleep may end early (an event came, or the clock's grain): sleep again for the rest.
    for (int guard = 0; now < due_ && guard < 1000; ++guard) {
      sleep(due_ - now);
      now = clock_();
    }
  } else {
    // Keeps the grid at the present, so a rate set later starts from here.
    due_ = now;
  }
  const double dt = now - last_;
  last_ = now;
  return std::clamp(dt, 0.0, kMaxFrameTime);
}

void ScreenSleep::KeepAwake(bool on) {
  g_keepAwake = on;
  Apply();
}

bool ScreenSleep::keepAwake() { return g_keepAwake; }

void ScreenSleep::Apply() {
  // Until video is up, the wish stays in the flag alone.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (g_keepAwake)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

}  // namespace engine::render
