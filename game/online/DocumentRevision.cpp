#include "game/online/DocumentRevision.h"

bool SameDocument(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b) {
  // The unordered form compares members by name, and numbers by value (3 == 3.0).
  return nlohmann::json(a) == nlohmann::json(b);
}

CopyChoice ChooseCopy(const DeviceCopy* device, const ServerCopy* server, std::string_view me) {
  CopyChoice c;
  if (!server) {
    if (device) c = {false, device->revision, true, false};
    return c;
  }
  if (!device) return {true, server->revision, false, false};
  std::int64_t base = device->revision;
  // Our own upload, answered too late: the device's value descends from it.
  const bool ours = device->pending && !me.empty() && server->writer == me && server->revision == base + 1;
  if (ours) {
    base = server->revision;
    return {false, base, !SameDocument(device->value, server->value), false};
  }
  if (server->revision > base) return {true, server->revision, false, device->pending};
  if (server->revision == base) {
    if (device->pending) return {false, base, true, false};
    return {true, base, false, false};
  }
  // The server went back (restored from an older copy): the device's newer copy goes up again.
  return {false, base, true, false};
}
