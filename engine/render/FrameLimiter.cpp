#include "engine/render/FrameLimiter.h"

#include <SDL.h>

#include <algorithm>

namespace engine::render {

namespace {
int g_targetFrameRate = FrameLimiter::kDefaultFrameRate;
bool g_keepAwake = false;
}  // namespace

void FrameLimiter::SetTargetFrameRate(int fps) { g_targetFrameRate = fps; }
int FrameLimiter::targetFrameRate() { return g_targetFrameRate; }

FrameLimiter::FrameLimiter() : last_(SDL_GetPerformanceCounter()) {}

double FrameLimiter::Wait() {
  const double freq = double(SDL_GetPerformanceFrequency());
  auto elapsed = [&] { return double(SDL_GetPerformanceCounter() - last_) / freq; };
  if (g_targetFrameRate > 0) {
    const double budget = std::max(0.0, 1.0 / g_targetFrameRate - carry_);
    // SDL_Delay has millisecond grain: sleep most of the remainder, spin the last bit.
    while (budget - elapsed() > 0.002) SDL_Delay(1);
    while (elapsed() < budget) {
    }
  }
  const std::uint64_t now = SDL_GetPerformanceCounter();
  const double dt = double(now - last_) / freq;
  carry_ = g_targetFrameRate > 0 ? std::clamp(dt - 1.0 / g_targetFrameRate, 0.0, 0.5 / g_targetFrameRate) : 0;
  last_ = now;
  return std::min(dt, 1.0 / 3.0);
}

void ScreenSleep::KeepAwake(bool on) {
  g_keepAwake = on;
  Apply();
}

bool ScreenSleep::keepAwake() { return g_keepAwake; }

void ScreenSleep::Apply() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (g_keepAwake)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

}  // namespace engine::render
