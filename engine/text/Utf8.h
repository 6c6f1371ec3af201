#pragma once
// UTF-8 to code points, remembering where each code point started so shaped glyphs can point
// back into the caller's string (carets, colour spans, tests).
#include <cstddef>
#include <cstdint>
#include <string>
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

// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// Characters that change how the text around them shows without being seen: C0 and C1 controls,
// direction embeddings, overrides, isolates and marks, line and paragraph separators, the
// byte-order mark and U+FFFD (what broken bytes decode to). The zero-width non-joiner that
// Persian words use is not one of them.
bool IsHiddenControl(char32_t c);

// Text from outside (another player's name) made safe to show: hidden controls removed, at most
// `maxCodePoints` kept, blanks trimmed at both ends.
std::string PlainText(std::string_view utf8, std::size_t maxCodePoints);

}  // namespace engine::text
