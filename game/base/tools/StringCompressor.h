#pragma once
// The game's compressed-text form (the "Data" parameter list on the device): Base64 of a 4-byte
// little-endian length followed by the gzip stream of the UTF-8 text.
#include <optional>
#include <string>
#include <string_view>

namespace Korvel::Compress::String {

class StringCompressor {
public:
  static std::string CompressString(std::string_view text);
  // "" when the input cannot be read; use TryDecompressString to tell that from an empty text.
  static std::string DecompressString(std::string_view compressedText);
  // Nothing on bad Base64, a short block, a broken gzip stream or a length that does not match.
  static std::optional<std::string> TryDecompressString(std::string_view compressedText);
};

}  // namespace Korvel::Compress::String
