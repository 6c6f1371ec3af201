/*
 * Parses six or eight hex digits after '#' into channels from 0 to 1, falling back to white.
 */
#include "engine/core/Math.h"

#include <cstdlib>
#include <cstring>

namespace engine {

Color Color::FromHex(const char* hex) {
  if (!hex || hex[0] != '#') return White();
  size_t n = std::strlen(hex + 1);
  if (n != 6 && n != 8) return White();
  auto byte = [&](int i) {
    char buf[3] = {hex[1 + i * 2], hex[2 + i * 2], 0};
    char* end = nullptr;
    long v = std::strtol(buf, &end, 16);
    // "80" gives 128 / 255, about 0.5; "G0" stops strtol early and gives -1.
    return end == buf + 2 ? static_cast<float>(v) / 255.f : -1.f;
  };
  Color c{byte(0), byte(1), byte(2), n == 8 ? byte(3) : 1.f};
  if (c.r < 0 || c.g < 0 || c.b < 0 || c.a < 0) return White();
  return c;
}

}  // namespace engine
