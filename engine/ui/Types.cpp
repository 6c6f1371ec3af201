/*
 * Walks UTF-8 text by code point to count, slice, erase and clean it. SequenceLength alone decides
 * what a whole sequence is, and its callers turn a 0 into a step of one byte, so the loops move on
 * even over broken input.
 */
#include "engine/ui/Types.h"

namespace engine::ui::utf8 {
namespace {
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid sequence starting at i, or 0 when it is broken.
size_t SequenceLength(std::string_view s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  // The high bits of the lead byte give the length: 0xD8 >> 5 is 6, so two bytes. A stray
  // continuation byte such as 0x80 matches no case and gives 0.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if (!IsContinuation(static_cast<unsigned char>(s[i + k]))) return 0;
  return n;
}
}  // namespace

size_t Length(std::string_view s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++count) {
    size_t n = SequenceLength(s, i);
    i += n ? n : 1;
  }
  return count;
}

size_t Offset(std::string_view s, size_t index) {
  size_t i = 0;
  for (size_t k = 0; k < index && i < s.size(); ++k) {
    size_t n = SequenceLength(s, i);
    i += n ? n : 1;
  }
  return i;
}

size_t EraseBefore(std::string& s, size_t end) {
  if (end == 0 || end > s.size()) return end > s.size() ? s.size() : 0;
  size_t start = end - 1;
  // Walk back over continuation bytes, but never past a whole sequence.
  while (start > 0 && end - start < 4 && IsContinuation(static_cast<unsigned char>(s[start]))) --start;
  // For "a" followed by a stray 0x80 and end 2, the walk stops at 0, where the sequence is 1 byte
  // and not 2, so only the stray byte goes.
  if (SequenceLength(s, start) != end - start) start = end - 1;  // broken: remove one byte
  s.erase(start, end - start);
  return start;
}

std::string Prefix(std::string_view s, size_t count) { return std::string(s.substr(0, Offset(s, count))); }

std::string Sanitize(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    size_t n = SequenceLength(s, i);
    if (n == 0) {
      ++i;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (!(n == 1 && (c < 0x20 || c == 0x7F))) out.append(s.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace engine::ui::utf8
