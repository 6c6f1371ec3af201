#pragma once
// Where the game keeps secrets it must not lose or show (the game-center access token): a platform
// interface. On the desktop the Secret Service (the desktop keyring, reached through libsecret) when
// one is running on the session bus, else a file of the data directory that only its user may read
// (mode 0600, written whole through a temporary file and a rename). Secrets never reach the log;
// the preferences store never holds them. Main thread only.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine::platform {

class ISecretStore {
public:
  virtual ~ISecretStore() = default;
  // Nothing when absent or unreadable.
  virtual std::optional<std::string> Get(std::string_view name) = 0;
  // False (logged, without the value) when it could not be kept.
  virtual bool Set(std::string_view name, std::string_view secret) = 0;
  virtual bool Remove(std::string_view name) = 0;
  // "secret-service", "file" or "memory": where secrets go (logged at start, shown in snapshots).
  virtual const char* Kind() const = 0;
};

// A JSON object of names and secrets in one owner-only file. A file found with wider permissions
// is narrowed (logged); a damaged file is moved aside and a fresh one started.
class FileSecretStore : public ISecretStore {
public:
  static constexpr const char* kFileName = "secrets.json";
  explicit FileSecretStore(std::filesystem::path file);
  std::optional<std::string> Get(std::string_view name) override;
  bool Set(std::string_view name, std::string_view secret) override;
  bool Remove(std::string_view name) override;
  const char* Kind() const override { return "file"; }
  const std::filesystem::path& file() const { return file_; }

private:
  bool Write(const std::string& text);
  std::filesystem::path file_;
};

// Secrets as items of the default keyring collection, told apart by the data directory, so two
// players on one desktop keep their own.
class SecretServiceStore : public ISecretStore {
public:
  explicit SecretServiceStore(std::string dataDir);
  std::optional<std::string> Get(std::string_view name) override;
  bool Set(std::string_view name, std::string_view secret) override;
  bool Remove(std::string_view name) override;
  const char* Kind() const override { return "secret-service"; }

private:
  std::string dataDir_;
};

class MemorySecretStore : public ISecretStore {
public:
  std::optional<std::string> Get(std::string_view name) override;
  bool Set(std::string_view name, std::string_view secret) override;
  bool Remove(std::string_view name) override;
  const char* Kind() const override { return "memory"; }

private:
  std::map<std::string, std::string, std::less<>> values_;
};

// True when a Secret Service answers on the session bus right now (checked without starting one).
bool SecretServiceRunning();
// The desktop choice: the Secret Service when one is running, else the owner-only file in dataDir.
std::unique_ptr<ISecretStore> OpenDesktopSecretStore(const std::filesystem::path& dataDir);

}  // namespace engine::platform
