#pragma once
// A clip of key frames: curves on properties of the animated object or of a child found by a
// name path ("" = the object itself, "arm/hand" = a grandchild), and named events at times.
// Clips are immutable once built and shared between every animator that plays them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Curve.h"

namespace engine {

enum class ClipProperty {
  PositionX,  // "localPosition.x"
  PositionY,  // "localPosition.y"
  ScaleX,     // "localScale.x"
  ScaleY,     // "localScale.y"
  Rotation,   // "localRotation" (degrees)
  ColorR,     // "color.r" of the object's IColorTarget, or else of its sprite renderer
  ColorG,     // "color.g"
  ColorB,     // "color.b"
  ColorA,     // "color.a"
  Active,     // "active": the object is active while the value is at least 0.5 (always a step curve)
};

const char* ClipPropertyName(ClipProperty p);
std::optional<ClipProperty> ParseClipProperty(std::string_view name);
inline bool IsColorProperty(ClipProperty p) { return p >= ClipProperty::ColorR && p <= ClipProperty::ColorA; }

struct ClipCurve {
  std::string path;
  ClipProperty property = ClipProperty::PositionX;
  Curve curve;
};

struct ClipEvent {
  float time = 0;
  std::string name;
};

class AnimationClip {
public:
  AnimationClip() = default;
  AnimationClip(std::string name, float duration, bool loop = false)
      : name(std::move(name)), duration(duration), loop(loop) {}

  std::string name;
  float duration = 1;  // seconds of one pass
  bool loop = false;

  // An "active" curve always steps, whatever interpolation it was given.
  void AddCurve(std::string path, ClipProperty property, Curve curve);
  // Events stay ordered by time; events at the same time fire in the order they were added.
  void AddEvent(float time, std::string name);

  const std::vector<ClipCurve>& curves() const { return curves_; }
  const std::vector<ClipEvent>& events() const { return events_; }

private:
  std::vector<ClipCurve> curves_;
  std::vector<ClipEvent> events_;
};

}  // namespace engine
