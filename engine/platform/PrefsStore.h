#pragma once
// The device preferences store: typed key/value pairs in one SQLite file of the data directory.
// Every write is its own committed transaction (or one of a Group committed together), so a
// killed process loses at most the write in flight. A file that is not a usable database is moved aside (never deleted) and a fresh
// store is started. Main thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::platform {

class PrefsStore {
public:
  static constexpr const char* kFileName = "prefs.sqlite3";

  // Opens (or creates) prefs.sqlite3 in the data directory.
  static std::unique_ptr<PrefsStore> OpenInDataDir(const std::filesystem::path& dataDir);
  // Opens (or creates) the given file. When the file cannot be opened at all, the store runs in
  // memory (logged as an error) so the game still starts.
  static std::unique_ptr<PrefsStore> OpenFile(const std::filesystem::path& file);
  // Nothing reaches the disk (tests).
  static std::unique_ptr<PrefsStore> OpenInMemory();

  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  // Writes return false (and log the database error) when the value could not be stored.
  bool SetString(std::string_view key, std::string_view value);
  bool SetInt(std::string_view key, std::int32_t value);
  bool SetFloat(std::string_view key, float value);

  // A missing key, or a key written with another type, yields the default.
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.f) const;

  bool HasKey(std::string_view key) const;
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  // Groups the writes made while it lives into one committed transaction, so that writes which
  // belong together (a price and what it bought) reach the file together or, when the process is
  // killed first, not at all. Groups nest: only the outermost one commits.
  class Group {
  public:
    explicit Group(PrefsStore* store);
    ~Group();
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

  private:
    PrefsStore* store_;
  };

  // A group is open: a write now joins its commit at no cost of its own.
  bool grouped() const { return groupDepth_ > 0; }

  // False when the store lives in memory (asked for, or as the fallback of a failed open).
  bool persistent() const { return persistent_; }
  // The file the damaged store was moved to at open, if that happened.
  const std::filesystem::path& movedAsideTo() const { return movedAside_; }

private:
  enum class Type : int { String = 0, Int = 1, Float = 2 };
  struct Stmts;

  PrefsStore() = default;
  bool Setup(const std::string& location, std::string* error, bool* unusable);
  void Close();
  bool Put(std::string_view key, Type type, std::string_view text, std::int64_t integer, double real);
  sqlite3_stmt* Lookup(std::string_view key, Type type) const;
  void Fail(const char* what) const;

  void BeginGroup();
  void EndGroup();

  sqlite3* db_ = nullptr;
  int groupDepth_ = 0;
  std::unique_ptr<Stmts> stmts_;
  bool persistent_ = false;
  std::filesystem::path movedAside_;
};

}  // namespace engine::platform
