#pragma once
// UTF-8 to code points, remembering where each code point started so shaped glyphs can point
// back into the caller's string (carets, colour spans, tests).
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine::text {

struct DecodedText {
  std::vector<char32_t> codepoints;
  std::vector<std::uint32_t> byteOffsets;  // one per code point, plus the total length at the end
};

// Malformed sequences (stray continuation bytes, overlong forms, surrogates, truncation) each
// become U+FFFD, so broken input still lays out instead of failing.
DecodedText DecodeUtf8(std::string_view utf8);

}  // namespace engine::text
