/*
 * Evaluates key-framed floats and colours by binary search over time. After needs sorted keys, so
 * the constructors sort theirs and AddKey inserts in place. Each Evaluate asks After for the next
 * key and blends it with the one before by Fraction.
 */
#include "engine/anim/Curve.h"

#include <algorithm>

namespace engine {

namespace {

// Index of the first key strictly after `time` (keys sorted by time).
template <class Key>
size_t After(const std::vector<Key>& keys, float time) {
  // A key exactly at `time` counts as passed: with keys at 0, 0.5, 0.5 and 1, time 0.5 gives 3, so
  // a jump shows its later value at once.
  return static_cast<size_t>(
      std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; }) - keys.begin());
}

template <class Key>
float Fraction(const Key& a, const Key& b, float time) {
  const float span = b.time - a.time;
  // Keys at 0.2 and 0.6 give 0.25 at time 0.3; a zero span yields 1 instead of dividing by zero.
  return span > 0 ? Clamp01((time - a.time) / span) : 1.f;
}

template <class Key>
void SortKeys(std::vector<Key>& keys) {
  // Stable, because the given order of equal-time keys decides which side of a jump each one is
  // on.
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

}  // namespace

Curve::Curve(std::vector<Keyframe> keys, Interpolation interp) : interpolation(interp), keys_(std::move(keys)) {
  SortKeys(keys_);
}

void Curve::AddKey(float time, float value) { keys_.insert(keys_.begin() + After(keys_, time), Keyframe{time, value}); }

float Curve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  const size_t i = After(keys_, time);
  if (i == 0) return keys_.front().value;
  if (i == keys_.size()) return keys_.back().value;
  const Keyframe& a = keys_[i - 1];
  if (interpolation == Interpolation::Step) return a.value;
  const Keyframe& b = keys_[i];
  return Lerp(a.value, b.value, Fraction(a, b, time));
}

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys)
    : colorKeys_(std::move(colorKeys)), alphaKeys_(std::move(alphaKeys)) {
  SortKeys(colorKeys_);
  SortKeys(alphaKeys_);
}

Color Gradient::Evaluate(float time) const {
  Color out = Color::White();
  if (!colorKeys_.empty()) {
    const size_t i = After(colorKeys_, time);
    Color c;
    if (i == 0)
      c = colorKeys_.front().color;
    else if (i == colorKeys_.size())
      c = colorKeys_.back().color;
    else
      c = Color::Lerp(colorKeys_[i - 1].color, colorKeys_[i].color, Fraction(colorKeys_[i - 1], colorKeys_[i], time));
    // Drops the key's own alpha; 1 stands unless alpha keys replace it below.
    out = {c.r, c.g, c.b, 1};
  }
  if (!alphaKeys_.empty()) {
    const size_t i = After(alphaKeys_, time);
    if (i == 0)
      out.a = alphaKeys_.front().alpha;
    else if (i == alphaKeys_.size())
      out.a = alphaKeys_.back().alpha;
    else
      out.a = Lerp(alphaKeys_[i - 1].alpha, alphaKeys_[i].alpha, Fraction(alphaKeys_[i - 1], alphaKeys_[i], time));
  }
  return out;
}

}  // namespace engine
