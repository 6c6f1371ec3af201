#pragma once
// Seeded random source: headless runs with the same seed give the same game.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
  explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
  void Seed(std::uint64_t seed) { gen_.seed(seed); }
  // [min, max) for integers, like the engine the game was designed for.
  int Range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(gen_);
  }
  // [min, max] for floats.
  float Range(float min, float max) {
    if (max <= min) return min;
    return min + (max - min) * Value();
  }
  float Value() { return std::uniform_real_distribution<float>(0.f, 1.f)(gen_); }
  std::uint64_t Next() { return gen_(); }
  std::mt19937_64& generator() { return gen_; }

private:
  std::mt19937_64 gen_;
};

}  // namespace engine
