/*
 * Makes, checks and keeps one random UUID in a file of the data directory. LoadOrCreate is the
 * entry point: it reads the file, trims the text and returns it when IsUuid accepts it. Otherwise
 * NewUuidV4 shapes 16 random bytes into a new id and WriteAtomically stores it. A failed store is
 * logged and the new id is still returned, so the caller gets a well-formed id either way.
 */
#include "engine/platform/DeviceId.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"

namespace engine::platform {
namespace {

std::array<unsigned char, 16> RandomBytes() {
  std::array<unsigned char, 16> bytes{};
  std::ifstream urandom("/dev/urandom", std::ios::binary);
  // Only a full read of 16 bytes counts; a missing or short source falls through to random_device,
  // which overwrites them all.
  if (urandom.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) return bytes;
  std::random_device rd;
  for (size_t i = 0; i < bytes.size(); i += 4) {
    unsigned v = rd();
    for (size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<unsigned char>(v >> (8 * k));
  }
  return bytes;
}

std::string Trimmed(std::string s) {
  const char* ws = " \t\r\n";
  auto b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

// Write to a temporary file and rename it over the old one, so a crash never leaves half an id.
bool WriteAtomically(const std::filesystem::path& file, const std::string& text, std::string* error) {
  std::filesystem::path tmp = file.string() + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    *error = "cannot write " + tmp.string();
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Each call stands left of &&, so flush, sync and close run even after a failure and the handle
  // is closed in any case. The sync comes before the rename, so the final name is not given to
  // data still on its way to the disk.
  ok = std::fflush(f) == 0 && ok;
  ok = fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  std::error_code ec;
  if (ok) std::filesystem::rename(tmp, file, ec);
  if (!ok || ec) {
    *error = ok ? ec.message() : "write to " + tmp.string() + " failed";
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace

std::string DeviceId::NewUuidV4() {
  auto b = RandomBytes();
  // Keeps the low four bits: 0xab becomes 0x4b.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < b.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, where IsUuid
    // looks for them.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[b[i] >> 4];
    out += hex[b[i] & 0x0f];
  }
  return out;
}

bool DeviceId::IsUuid(std::string_view t) {
  if (t.size() != 36) return false;
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

std::string DeviceId::LoadOrCreate(const std::filesystem::path& dataDir) {
  std::filesystem::path file = dataDir / kFileName;
  std::error_code ec;
  bool exists = std::filesystem::exists(file, ec);
  if (exists) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string id = Trimmed(text.str());
    if (in.is_open() && IsUuid(id)) return id;
  }
  std::string id = NewUuidV4();
  std::string error;
  if (!WriteAtomically(file, id + "\n", &error)) {
    log::Error("device id: cannot store the id in " + file.string() + ": " + error + "; it lasts this run only");
  } else if (exists) {
    log::Warning("device id: " + file.string() + " was damaged; made a new device id");
  } else {
    log::Info("device id: made a new device id");
  }
  return id;
}

}  // namespace engine::platform
