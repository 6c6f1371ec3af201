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
  out.byteOffsets.push_back(static_cast<std::uint32_t>(n));
  return out;
}

}  // namespace engine::text
