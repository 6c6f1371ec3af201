/*
 * Wraps OpenSSL's HMAC, digest and random calls in functions that work on strings, and adds the
 * text forms used around them: hex, both base64 alphabets, UUIDs and default user names. The
 * OpenSSL wrappers throw std::runtime_error when the library reports failure, while Base64Decode
 * and IsUuid answer bad input with false. NewUuid and RandomUsername draw their bytes through
 * RandomBytes, and both base64 encoders share Encode. No state is kept between calls.
 */
#include "server/src/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cctype>
#include <stdexcept>

namespace server {

std::string HmacSha256(std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
            data.size(), out, &len))
    throw std::runtime_error("HMAC failed");
  // Built with an explicit length, because a raw MAC may contain zero bytes.
  return std::string(reinterpret_cast<char*>(out), len);
}

std::string Md5Hex(std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!EVP_Digest(data.data(), data.size(), out, &len, EVP_md5(), nullptr)) throw std::runtime_error("MD5 failed");
  static const char* hex = "0123456789abcdef";
  std::string s;
  s.reserve(len * 2);
  for (unsigned i = 0; i < len; ++i) {
    s += hex[out[i] >> 4];
    s += hex[out[i] & 15];
  }
  return s;
}

std::string RandomBytes(size_t n) {
  std::string s(n, '\0');
  // The string starts as all zeros, so any result but 1 must throw rather than hand those out as
  // random.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(s.data()), static_cast<int>(n)) != 1)
    throw std::runtime_error("no random bytes");
  return s;
}

std::string NewUuid() {
  std::string b = RandomBytes(16);
  // The high half of byte 6 becomes the version digit 4 and the low half stays random: 0xa7 turns
  // into 0x47.
  b[6] = static_cast<char>((b[6] & 0x0f) | 0x40);
  // The top two bits become 10, the standard variant: 0xff turns into 0xbf.
  b[8] = static_cast<char>((b[8] & 0x3f) | 0x80);
  static const char* hex = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    auto c = static_cast<unsigned char>(b[i]);
    s += hex[c >> 4];
    s += hex[c & 15];
  }
  return s;
}

std::string RandomUsername() {
  static const char* letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string b = RandomBytes(10), s;
  // 256 is not a multiple of 52: the slight bias does not matter for a default name.
  for (char c : b) s += letters[static_cast<unsigned char>(c) % 52];
  return s;
}

namespace {
// Turns each three bytes into four characters of six bits: "Man" gives "TWFu". One or two bytes
// left over give two or three characters, with the missing low bits zero: "M" gives "TQ", or
// "TQ==" when padded.
std::string Encode(std::string_view raw, const char* alphabet, bool pad) {
  std::string out;
  out.reserve((raw.size() + 2) / 3 * 4);
  size_t i = 0;
  auto at = [&](size_t k) { return static_cast<unsigned char>(raw[k]); };
  // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < raw.size(); i += 3) {
    unsigned v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += alphabet[v & 63];
  }
  if (i + 1 == raw.size()) {
    unsigned v = at(i) << 16;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    if (pad) out += "==";
  } else if (i + 2 == raw.size()) {
    unsigned v = (at(i) << 16) | (at(i + 1) << 8);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    if (pad) out += '=';
  }
  return out;
}
}  // namespace

std::string Base64Encode(std::string_view raw) {
  return Encode(raw, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", true);
}
std::string Base64UrlEncode(std::string_view raw) {
  return Encode(raw, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", false);
}

// Fills out as it reads, so after false it may hold the bytes decoded before the bad character.
bool Base64Decode(std::string_view text, std::string& out) {
  out.clear();
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  // One character beyond whole groups of four carries six bits, too few for a byte.
  if (text.size() % 4 == 1) return false;
  unsigned acc = 0;
  int bits = 0;
  for (char ch : text) {
    int v;
    if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
    else if (ch == '+' || ch == '-') v = 62;
    else if (ch == '/' || ch == '_') v = 63;
    else return false;
    // Old bits are never cleared: they shift off the top, and the mask below picks the eight
    // wanted.
    acc = (acc << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  return true;
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  // CRYPTO_memcmp reads the same number of bytes from both sides, so the sizes must match first.
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool IsUuid(std::string_view s) {
  // Checks the shape only; the version and variant digits may be any hex digit.
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (s[i] != '-') return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(s[i]))) {
      return false;
    }
  }
  return true;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters: tolower is undefined for negative char values other than EOF.
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace server
