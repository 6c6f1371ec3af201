#pragma once
// Small shared UI types: alignment of text and of layout children, and UTF-8 helpers that count
// code points (a Persian letter is two bytes, so byte counts are never what the player sees).
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine::ui {

// Rows top to bottom, columns left to right, as the reference screen reads.
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
// 0, 0.5 or 1 across (left to right) and down (top to bottom).
inline float AnchorX(TextAnchor a) { return static_cast<int>(a) % 3 * 0.5f; }
inline float AnchorY(TextAnchor a) { return static_cast<int>(a) / 3 * 0.5f; }

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

namespace utf8 {
// Number of code points; a broken sequence counts one per stray byte.
size_t Length(std::string_view s);
// Byte offset of code point `index` (s.size() when past the end).
size_t Offset(std::string_view s, size_t index);
// Removes the code point that ends at byte `end` and returns its start offset.
size_t EraseBefore(std::string& s, size_t end);
// The first `count` code points.
std::string Prefix(std::string_view s, size_t count);
// Drops bytes that do not form valid UTF-8 and control characters (text typed from a keyboard).
std::string Sanitize(std::string_view s);
}  // namespace utf8

}  // namespace engine::ui
