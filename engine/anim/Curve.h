#pragma once
// Key-framed values shared by animation clips and particle systems: a float curve (linear or
// step between keys) and a colour gradient with separate colour and alpha keys.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class Interpolation { Linear, Step };

struct Keyframe {
  float time = 0;
  float value = 0;
};

// Keys sorted by time. Before the first key the curve holds the first value, after the last key
// the last value; an empty curve is 0 everywhere. Two keys at the same time make a jump.
class Curve {
public:
  Curve() = default;
  Curve(std::vector<Keyframe> keys, Interpolation interpolation = Interpolation::Linear);
  static Curve Constant(float value) { return Curve({{0, value}}); }
  static Curve Linear(float from, float to) { return Curve({{0, from}, {1, to}}); }

  float Evaluate(float time) const;

  void AddKey(float time, float value);  // keeps the keys sorted; after equal times
  const std::vector<Keyframe>& keys() const { return keys_; }
  bool empty() const { return keys_.empty(); }

  Interpolation interpolation = Interpolation::Linear;

private:
  std::vector<Keyframe> keys_;
};

struct GradientColorKey {
  float time = 0;
  Color color;  // alpha ignored: alpha comes from the alpha keys
};

struct GradientAlphaKey {
  float time = 0;
  float alpha = 1;
};

// Colour over a 0..1 time; colour and alpha are interpolated linearly and independently.
// No colour keys means white, no alpha keys means opaque.
class Gradient {
public:
  Gradient() = default;
  Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);

  Color Evaluate(float time) const;

  const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }

private:
  std::vector<GradientColorKey> colorKeys_;
  std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace engine
