#pragma once
// Frame time as the game reads it. Owned by the Scene; advanced only by Scene::Frame.

namespace engine {

struct Time {
  static constexpr float kFixedDeltaTime = 0.02f;
  static constexpr float kMaximumDeltaTime = 1.f / 3.f;  // caps catch-up after a stall

  float timeScale = 1.f;
  float deltaTime = 0;          // scaled
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = kFixedDeltaTime;
  double time = 0;              // scaled time since start
  double fixedTime = 0;
  double unscaledTime = 0;
  double realtimeSinceStartup = 0;
  long long frameCount = 0;
  bool inFixedStep = false;
  double fixedAccumulator = 0;
};

}  // namespace engine
