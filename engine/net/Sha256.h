#pragma once
// SHA-256 of a byte string as 64 lowercase hexadecimal digits (names of downloaded files).
#include <string>
#include <string_view>

namespace engine::net {
std::string Sha256Hex(std::string_view bytes);
}
