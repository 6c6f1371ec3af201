#pragma once
// The few primitives the server needs, all from OpenSSL: HMAC-SHA256 for session tokens, MD5 for
// storage object versions (the version clients compare), random bytes for ids.
#include <cstdint>
#include <string>
#include <string_view>

namespace server {

std::string HmacSha256(std::string_view key, std::string_view data);  // raw 32 bytes
std::string Md5Hex(std::string_view data);
std::string RandomBytes(size_t n);
// A random version-4 UUID in the canonical lowercase form.
std::string NewUuid();
// Ten random ASCII letters: the user name a new account gets.
std::string RandomUsername();

std::string Base64Encode(std::string_view raw);
std::string Base64UrlEncode(std::string_view raw);  // no padding
// Both alphabets, padding optional; false on any other character.
bool Base64Decode(std::string_view text, std::string& out);

// Equal-length comparison that takes the same time wherever the first difference is.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in hex digits of either case.
bool IsUuid(std::string_view s);
std::string Lower(std::string_view s);

}  // namespace server
