/*
 * Converts between UTF-8 and code points and cleans strings for display. Decoding never fails:
 * malformed bytes become U+FFFD, and each code point keeps the byte offset where it started.
 * PlainText chains the other functions, decoding, dropping hidden controls and encoding what
 * remains.
 */
#include "engine/text/Utf8.h"

namespace engine::text {

DecodedText DecodeUtf8(std::string_view s) {
  DecodedText out;
  out.codepoints.reserve(s.size());
  out.byteOffsets.reserve(s.size() + 1);
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t start = i;
    const unsigned char b = p[i];
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    char32_t min = 0;
    if (b < 0x80) {
      cp = b;
    } else if (b >= 0xC2 && b < 0xE0) {
      len = 2, cp = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b < 0xF0) {
      len = 3, cp = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b < 0xF5) {
      len = 4, cp = b & 0x07, min = 0x10000;
    } else {
      len = 0;  // invalid lead byte
    }
    if (len > 1) {
      std::size_t k = 1;
      for (; k < len && i + k < n && (p[i + k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (p[i + k] & 0x3F);
      // Catches truncated, overlong, out-of-range and surrogate sequences. E2 82 41 stops at k =
      // 2, giving one U+FFFD for two bytes, and then 41 decodes as "A". k is at least 1, so the
      // loop always advances.
      if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = 0xFFFD;
        len = k;  // skip the bytes that looked like this sequence, resync on the next lead byte
      }
    } else if (len == 0) {
      cp = 0xFFFD;
      len = 1;
    }
    out.codepoints.push_back(cp);
    out.byteOffsets.push_back(static_cast<std::uint32_t>(start));
    i += len;
  }
  // One extra entry holds the total length, so the end of a range that reaches the last code point
  // can be looked up too.
  out.byteOffsets.push_back(static_cast<std::uint32_t>(n));
  return out;
}

// Expects a valid code point, which is what DecodeUtf8 yields; surrogates are not checked. U+0633
// takes the two-byte branch and becomes D8 B3.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Tabs and newlines count as hidden, but the joiners U+200C and U+200D do not, as Persian spelling
// and letter shaping need them.
bool IsHiddenControl(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return true;      // C0, DEL, C1
  if (c >= 0x202A && c <= 0x202E) return true;                 // embeddings and overrides
  if (c >= 0x2066 && c <= 0x2069) return true;                 // isolates
  if (c == 0x200E || c == 0x200F || c == 0x061C) return true;  // direction marks
  if (c == 0x2028 || c == 0x2029) return true;                 // line and paragraph breaks
  if (c == 0xFEFF || c == 0xFFFD) return true;                 // byte-order mark, broken bytes
  return false;
}

std::string PlainText(std::string_view utf8, std::size_t maxCodePoints) {
  std::string out;
  std::size_t kept = 0;
  for (char32_t c : DecodeUtf8(utf8).codepoints) {
    // Hidden characters don't use up the limit, but blanks trimmed later do: a limit of 3 on two
    // spaces and "abc" returns "a".
    if (kept >= maxCodePoints) break;
    if (IsHiddenControl(c)) continue;
    AppendUtf8(out, c);
    ++kept;
  }
  // Leading and trailing blanks would only shift the text in its box.
  const auto first = out.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const auto last = out.find_last_not_of(' ');
  return out.substr(first, last - first + 1);
}

}  // namespace engine::text
