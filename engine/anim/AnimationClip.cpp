/*
 * Maps clip properties to and from their authored names, and fills a clip with curves and events.
 * Events are kept sorted so that Animator::FireEvents can walk them with one cursor.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <array>
#include <utility>

namespace engine {

namespace {
// Both lookups search this table, so a property without a row prints as "?" and its name fails to
// parse.
constexpr std::array<std::pair<ClipProperty, const char*>, 10> kNames{{
    {ClipProperty::PositionX, "localPosition.x"},
    {ClipProperty::PositionY, "localPosition.y"},
    {ClipProperty::ScaleX, "localScale.x"},
    {ClipProperty::ScaleY, "localScale.y"},
    {ClipProperty::Rotation, "localRotation"},
    {ClipProperty::ColorR, "color.r"},
    {ClipProperty::ColorG, "color.g"},
    {ClipProperty::ColorB, "color.b"},
    {ClipProperty::ColorA, "color.a"},
    {ClipProperty::Active, "active"},
}};
}  // namespace

const char* ClipPropertyName(ClipProperty p) {
  for (auto& [prop, name] : kNames)
    if (prop == p) return name;
  return "?";
}

std::optional<ClipProperty> ParseClipProperty(std::string_view name) {
  for (auto& [prop, text] : kNames)
    if (name == text) return prop;
  return std::nullopt;
}

void AnimationClip::AddCurve(std::string path, ClipProperty property, Curve curve) {
  if (property == ClipProperty::Active) curve.interpolation = Interpolation::Step;
  curves_.push_back({std::move(path), property, std::move(curve)});
}

void AnimationClip::AddEvent(float time, std::string name) {
  // upper_bound lands behind events of equal time: adding 0.3 to 0.1, 0.3, 0.5 inserts at index 2,
  // after the older 0.3.
  auto at = std::upper_bound(events_.begin(), events_.end(), time,
                             [](float t, const ClipEvent& e) { return t < e.time; });
  events_.insert(at, ClipEvent{time, std::move(name)});
}

}  // namespace engine
