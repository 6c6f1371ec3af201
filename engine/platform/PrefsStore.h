#pragma once
// The device preferences store: typed key/value pairs in one SQLite file of the data directory.
// Every write is its own committed transaction, so a killed process loses at most the write
// in flight; WriteAll makes several writes one transaction (all of them land, or none). A file
// that is not a usable store (not a database, damaged, empty, or without its table) is moved
// aside (never deleted) and a fresh store is started. Main thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::platform {

class PrefsStore {
public:
  static constexpr const char* kFileName = "prefs.sqlite3";

  // The type a value was written with.
  enum class Type : int { String = 0, Int = 1, Float = 2 };
  // A row as it is stored, for readers that must tell a missing key from one written with another
  // type, or holding NULL (a damaged or hand-edited store).
  struct Row {
    int type = 0;  // the stored type tag; a Type when the row is sound
    enum class Value { Null, Integer, Real, Text, Blob } value = Value::Null;
    std::string text;  // Text and Blob values
    std::int64_t integer = 0;
    double real = 0;
  };
  // One write of a batch: a typed value, or the removal of the key.
  struct Write {
    std::string key;
    bool remove = false;
    Type type = Type::String;
    std::string text;
    std::int64_t integer = 0;
    double real = 0;
  };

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

  // The stored row, whatever its type; nothing when the key is absent.
  std::optional<Row> Read(std::string_view key) const;
  // Every key of the store, sorted.
  std::vector<std::string> Keys() const;
  // The writes as one transaction: false (logged, nothing changed) when it could not be committed.
  bool WriteAll(const std::vector<Write>& writes);
  // Copies what the write-ahead log holds into the database file and empties the log, so a damaged
  // log can only cost what was written after this.
  bool Checkpoint();

  // False when the store lives in memory (asked for, or as the fallback of a failed open).
  bool persistent() const { return persistent_; }
  // The file the damaged store was moved to at open, if that happened.
  const std::filesystem::path& movedAsideTo() const { return movedAside_; }
  // Transactions committed to the file since it was opened (each one is a sync to the disk).
  std::uint64_t commits() const { return commits_; }

private:
  struct Stmts;

  PrefsStore() = default;
  bool Setup(const std::string& location, bool existed, std::string* error, bool* unusable);
  void Close();
  bool Put(std::string_view key, Type type, std::string_view text, std::int64_t integer, double real);
  bool Exec(const char* sql);
  sqlite3_stmt* Lookup(std::string_view key, Type type) const;
  void Fail(const char* what) const;

  sqlite3* db_ = nullptr;
  std::unique_ptr<Stmts> stmts_;
  bool persistent_ = false;
  std::filesystem::path movedAside_;
  std::uint64_t commits_ = 0;
};

}  // namespace engine::platform
