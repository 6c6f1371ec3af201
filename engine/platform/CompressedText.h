#pragma once
// Compressed text as the game stores it on the device: Base64 (standard alphabet, padded) of a
// 4-byte little-endian signed length of the UTF-8 text followed by the text as a gzip stream.
// Any gzip reader can read it back: strip the first four bytes after Base64 decoding.
#include <optional>
#include <string>
#include <string_view>

namespace engine::platform {

std::string Base64Encode(std::string_view bytes);
// Standard alphabet with padding; ASCII white space is skipped. Nothing on any other deviation.
std::optional<std::string> Base64Decode(std::string_view text);

// Empty only when the text is too long for the length field (2 GiB) or zlib fails (logged).
std::string CompressText(std::string_view text);

// The longest text read back unless the caller asks for less.
inline constexpr size_t kMaxDecompressedText = 64u << 20;

// Nothing on bad Base64, a block shorter than its length field, a negative length or one above
// maxBytes, a broken gzip stream or a stream shorter than the stated length. A longer stream is
// cut at the stated length, as the format says to keep exactly that many bytes; inflating stops
// there, so a small input can never blow up into a huge allocation.
std::optional<std::string> TryDecompressText(std::string_view compressed, size_t maxBytes = kMaxDecompressedText);

}  // namespace engine::platform
