/*
 * Hands compression and decompression straight to the platform layer and adds one policy of its
 * own: the plain decompress call turns a failed read into a logged warning and an empty text.
 */
#include "game/base/tools/StringCompressor.h"

#include "engine/core/Log.h"
#include "engine/platform/CompressedText.h"

namespace Korvel::Compress::String {

std::string StringCompressor::CompressString(std::string_view text) { return engine::platform::CompressText(text); }

std::optional<std::string> StringCompressor::TryDecompressString(std::string_view compressedText) {
  return engine::platform::TryDecompressText(compressedText);
}

std::string StringCompressor::DecompressString(std::string_view compressedText) {
  if (auto text = TryDecompressString(compressedText)) return *text;
  // Only the length is logged, not the text itself.
  engine::log::Warning("StringCompressor: cannot read a compressed text of " + std::to_string(compressedText.size()) +
                       " characters; using an empty text");
  return {};
}

}  // namespace Korvel::Compress::String
