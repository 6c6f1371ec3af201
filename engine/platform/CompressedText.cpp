/*
 * Turns text into a Base64 string holding a length and a gzip stream, and back again. CompressText
 * deflates straight behind the four length bytes in one buffer and encodes the whole;
 * TryDecompressText decodes, checks the length, then inflates in chunks and compares what came out
 * with it. The Base64 pair works on arbitrary bytes and shares one alphabet, from which the decode
 * table is built at compile time.
 */
#include "engine/platform/CompressedText.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "engine/core/Log.h"

namespace engine::platform {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kGzipWindow = 15 + 16;  // zlib's way of asking for a gzip header and trailer

// Has an entry for every byte value, so any input character can index it; -1 marks those outside
// the alphabet. Stopping at 64 leaves out the literal's closing null.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return t;
}
constexpr auto kDecode = MakeDecodeTable();

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  // Every started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // The step through unsigned char keeps bytes from 0x80 up from being sign-extended into the
  // neighbouring bits.
  auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += kAlphabet[v >> 6 & 63];
    out += kAlphabet[v & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    // Missing bytes count as zero bits and their characters become '=': the single byte 'A' (0x41)
    // gives "QQ==".
    uint32_t v = at(i) << 16 | (rest == 2 ? at(i + 1) << 8 : 0);
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (!IsSpace(c)) clean += c;
  if (clean.size() % 4 != 0) return std::nullopt;
  size_t pad = 0;
  while (pad < 2 && pad < clean.size() && clean[clean.size() - 1 - pad] == '=') ++pad;
  std::string out;
  out.reserve(clean.size() / 4 * 3);
  // Bits not yet written wait at the low end of acc; older ones are shifted out at the top,
  // harmless in an unsigned value. For "QQ==" two sixes make 12 bits, 1040; shifted right by 4
  // that is 65, 'A', and the last 4 bits are dropped.
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < clean.size() - pad; ++i) {
    int8_t v = kDecode[static_cast<unsigned char>(clean[i])];
    if (v < 0) return std::nullopt;  // a stray '=' lands here too
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  return out;
}

std::string CompressText(std::string_view text) {
  // The reader takes the length as a signed 32-bit number, hence this limit and not that of
  // uint32_t.
  if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    log::Error("compressed text: text of " + std::to_string(text.size()) + " bytes is too long to store");
    return {};
  }
  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    log::Error("compressed text: zlib would not start");
    return {};
  }
  auto length = static_cast<uint32_t>(text.size());
  std::string block;
  // Lowest byte first: a length of 300 is stored as 2C 01 00 00.
  for (int k = 0; k < 4; ++k) block += static_cast<char>(length >> (8 * k) & 0xff);
  // deflateBound needs the initialised stream and gives the worst case, so a single deflate call
  // with Z_FINISH has room to end the stream.
  block.resize(4 + deflateBound(&zs, static_cast<uLong>(text.size())));
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  zs.avail_in = static_cast<uInt>(text.size());
  zs.next_out = reinterpret_cast<Bytef*>(block.data() + 4);
  zs.avail_out = static_cast<uInt>(block.size() - 4);
  int rc = deflate(&zs, Z_FINISH);
  size_t produced = zs.total_out;
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) {
    log::Error("compressed text: zlib failed to compress");
    return {};
  }
  block.resize(4 + produced);
  return Base64Encode(block);
}

std::optional<std::string> TryDecompressText(std::string_view compressed, size_t maxBytes) {
  auto block = Base64Decode(compressed);
  if (!block || block->size() < 4) return std::nullopt;
  uint32_t raw = 0;
  for (int k = 0; k < 4; ++k) raw |= static_cast<uint32_t>(static_cast<unsigned char>((*block)[k])) << (8 * k);
  // FF FF FF FF becomes -1 here and is refused below.
  auto length = static_cast<int32_t>(raw);
  // The stated length bounds the output, so it is checked before anything is inflated.
  if (length < 0 || static_cast<size_t>(length) > maxBytes) return std::nullopt;

  z_stream zs{};
  if (inflateInit2(&zs, kGzipWindow) != Z_OK) return std::nullopt;
  zs.next_in = reinterpret_cast<Bytef*>(block->data() + 4);
  zs.avail_in = static_cast<uInt>(block->size() - 4);
  std::string out;
  std::array<char, 16384> chunk;
  size_t produced = 0;
  const auto want = static_cast<size_t>(length);
  bool ok = false;
  for (;;) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
    zs.avail_out = static_cast<uInt>(chunk.size());
    int rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;  // broken data, or the input ended mid-stream
    size_t got = chunk.size() - zs.avail_out;
    produced += got;
    // produced counts all inflated bytes while out stops at want: with want 10 and a chunk of 12,
    // out gets 10 and produced is 12. As out never exceeds want, the subtraction cannot wrap.
    out.append(chunk.data(), std::min(got, want - out.size()));
    if (rc == Z_STREAM_END) {
      ok = produced >= want;  // shorter than stated is a mismatch
      break;
    }
    // Reaching exactly want is no reason to stop: the loop goes on so that inflate gets to the
    // gzip trailer and checks it.
    if (produced > want) {  // longer than stated: the rest is not kept, so not inflated either
      ok = true;
      break;
    }
  }
  inflateEnd(&zs);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace engine::platform
