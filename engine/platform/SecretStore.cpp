/*
 * Keeps named secrets behind one interface, in a JSON file, the desktop keyring or a map in
 * memory. OpenDesktopSecretStore asks the session bus whether a keyring service is up and returns
 * the keyring store or the file store; nothing copies secrets between them. The file store has no
 * cache: its calls read the whole object again, and changes go back out through Write. The keyring
 * store finds an item by secret name plus data directory.
 */
#include "engine/platform/SecretStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <gio/gio.h>
#include <libsecret/secret.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine::platform {

// ---- file ----

FileSecretStore::FileSecretStore(std::filesystem::path file) : file_(std::move(file)) {
  struct stat st {};
  // Tests the group and other bits: 0644 & 077 is 044, so the mode is narrowed, while 0600 & 077
  // is 0 and passes. A file that does not exist yet fails stat and is skipped.
  if (::stat(file_.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
    ::chmod(file_.c_str(), 0600);
    log::Warning("Secrets: " + file_.string() + " could be read by others; it is now the owner's alone");
  }
}

namespace {
nlohmann::json ReadSecrets(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nlohmann::json::object();
  std::stringstream text;
  text << in.rdbuf();
  auto j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    std::error_code ec;
    auto aside = file;
    aside += ".unreadable";
    // The next Write replaces the file, so this rename is what keeps the damaged bytes. An empty
    // file is not valid JSON and comes here too.
    std::filesystem::rename(file, aside, ec);
    log::Error("Secrets: " + file.string() + " is not readable; moved aside to " + aside.string());
    return nlohmann::json::object();
  }
  return j;
}
}  // namespace

std::optional<std::string> FileSecretStore::Get(std::string_view name) {
  auto j = ReadSecrets(file_);
  auto it = j.find(std::string(name));
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The text goes to a sibling .tmp file, is synced, and only then renamed over the real one, so a
// reader finds either the old object or the new, not half of one. The fchmod covers a .tmp left by
// an earlier run, whose mode open does not change.
bool FileSecretStore::Write(const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  auto tmp = file_;
  tmp += ".tmp";
  // Created owner-only from the first byte: the secret is never readable by anyone else.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    log::Error("Secrets: cannot write " + tmp.string() + ": " + std::strerror(errno));
    return false;
  }
  ::fchmod(fd, 0600);
  bool ok = true;
  const char* p = text.data();
  size_t left = text.size();
  // write may take fewer bytes than asked: if 60 of 100 go out, p moves on by 60 and left becomes
  // 40. After EINTR the same bytes are tried again.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  // close stands on the left of && so that the descriptor is released even when an earlier step
  // failed.
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(tmp.c_str(), file_.c_str()) != 0) {
    log::Error("Secrets: cannot write " + file_.string() + ": " + std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

bool FileSecretStore::Set(std::string_view name, std::string_view secret) {
  auto j = ReadSecrets(file_);
  j[std::string(name)] = std::string(secret);
  return Write(j.dump());
}

bool FileSecretStore::Remove(std::string_view name) {
  auto j = ReadSecrets(file_);
  if (!j.contains(std::string(name))) return true;
  j.erase(std::string(name));
  return Write(j.dump());
}

// ---- memory ----

std::optional<std::string> MemorySecretStore::Get(std::string_view name) {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}
bool MemorySecretStore::Set(std::string_view name, std::string_view secret) {
  values_[std::string(name)] = std::string(secret);
  return true;
}
bool MemorySecretStore::Remove(std::string_view name) {
  auto it = values_.find(name);
  if (it != values_.end()) values_.erase(it);
  return true;
}

// ---- Secret Service ----

namespace {
const SecretSchema* Schema() {
  // Get, Set and Remove pass these same attribute names, each list ended by a null. Changing the
  // schema name or an attribute would leave secrets stored earlier unfound.
  static const SecretSchema schema = {"ir.korvel.lashkar.Secret",
                                      SECRET_SCHEMA_NONE,
                                      {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"dataDir", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// The error's own text only: never the value that was being stored.
void LogError(const char* what, GError* error) {
  // Takes over the error and frees it, so callers must not touch it afterwards; null is accepted.
  log::Error(std::string("Secrets: the keyring could not ") + what + (error ? std::string(": ") + error->message : ""));
  if (error) g_error_free(error);
}
}  // namespace

SecretServiceStore::SecretServiceStore(std::string dataDir) : dataDir_(std::move(dataDir)) {}

std::optional<std::string> SecretServiceStore::Get(std::string_view name) {
  GError* error = nullptr;
  const std::string n(name);
  // n supplies the terminating zero that a string_view does not promise. No match gives null
  // without an error, so the two outcomes are tested separately.
  gchar* value = secret_password_lookup_sync(Schema(), nullptr, &error, "name", n.c_str(), "dataDir", dataDir_.c_str(),
                                             nullptr);
  if (error) {
    LogError("be read", error);
    return std::nullopt;
  }
  if (!value) return std::nullopt;
  std::string out(value);
  secret_password_free(value);
  return out;
}

bool SecretServiceStore::Set(std::string_view name, std::string_view secret) {
  GError* error = nullptr;
  const std::string n(name), s(secret);
  const std::string label = "Lashkar: " + n;
  gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), s.c_str(), nullptr, &error,
                                           "name", n.c_str(), "dataDir", dataDir_.c_str(), nullptr);
  if (!ok || error) {
    LogError("keep a secret", error);
    return false;
  }
  return true;
}

bool SecretServiceStore::Remove(std::string_view name) {
  GError* error = nullptr;
  const std::string n(name);
  secret_password_clear_sync(Schema(), nullptr, &error, "name", n.c_str(), "dataDir", dataDir_.c_str(), nullptr);
  // The call's own result is also false when nothing matched, so the error decides; removing an
  // absent name succeeds.
  if (error) {
    LogError("remove a secret", error);
    return false;
  }
  return true;
}

bool SecretServiceRunning() {
  // No session bus configured: nothing to ask, and no autolaunch of one.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address) return false;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    if (error) g_error_free(error);
    return false;
  }
  // Asks whether the name has an owner now; a service that would only be started on demand is not running.
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner",
                                                g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
                                                G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000, nullptr, &error);
  // A call that fails or passes its 1000 ms limit leaves reply null, so the service counts as not
  // running.
  bool owned = false;
  if (reply) {
    gboolean b = FALSE;
    g_variant_get(reply, "(b)", &b);
    owned = b;
    g_variant_unref(reply);
  }
  if (error) g_error_free(error);
  g_object_unref(bus);
  return owned;
}

std::unique_ptr<ISecretStore> OpenDesktopSecretStore(const std::filesystem::path& dataDir) {
  if (SecretServiceRunning()) {
    std::error_code ec;
    // The path is part of each item's identity, so data and ./data must give the same string. The
    // weak form also accepts a directory that does not exist yet.
    auto canonical = std::filesystem::weakly_canonical(dataDir, ec);
    return std::make_unique<SecretServiceStore>((ec ? dataDir : canonical).string());
  }
  return std::make_unique<FileSecretStore>(dataDir / FileSecretStore::kFileName);
}

}  // namespace engine::platform
