#pragma once
// The device preferences store: typed key/value pairs in one SQLite file of the data directory.
// Every write is its own committed transaction, so a killed process loses at most the write
// in flight; WriteAll makes several writes one transaction (all of them land, or none). A file
// that is not a usable store (not a database, damaged, empty, or without its table) is moved
// aside (never deleted) and a fresh store is started. A file that exists but cannot be opened for
// writing (disk full, I/O error, locked) is read instead: its rows are what the game shows, writes
// are refused (the caller keeps them) until Reopen attaches the file. Main thread only.
#include <chrono>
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
  // Opens (or creates) the given file, retrying briefly when it cannot be reached. An existing file
  // that still cannot be opened for writing is read into memory and writes are refused until
  // Reopen succeeds; one that cannot even be read is never written in this run. A new file that
  // cannot be created leaves the store in memory. Each case is logged as an error.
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
  // The store stands in for a file it could not open for writing: reads show the file's rows
  // (or nothing, when it could not be read), writes return false.
  bool readOnly() const { return readOnly_ || lost_; }
  // The file was read but not opened for writing: Reopen may still attach it.
  bool reopenable() const { return readOnly_; }
  // Tries to open the file for writing again; true once the store writes to it.
  bool Reopen();
  // The file the store was opened on (empty for a store in memory by request).
  const std::filesystem::path& file() const { return file_; }
  // The last reason a write or an open failed, as SQLite or the file system put it.
  const std::string& lastError() const { return lastError_; }
  // The file the damaged store was moved to at open, if that happened.
  const std::filesystem::path& movedAsideTo() const { return movedAside_; }
  // Transactions committed to the file since it was opened (each one is a sync to the disk).
  std::uint64_t commits() const { return commits_; }

  // Faults to inject (tests): SQLite result codes that opens and commits fail with (0 = none), and
  // a page limit that makes the file as full as a full disk would.
  struct Faults {
    int openReadWrite = 0;
    int openReadOnly = 0;
    int commit = 0;
    std::int64_t maxPageCount = 0;
    std::chrono::milliseconds retryPause{100};
  };
  static Faults& TestFaults();

private:
  struct Stmts;

  PrefsStore() = default;
  bool Setup(const std::string& location, bool existed, std::string* error, bool* unusable);
  static void Release(sqlite3*& db, std::unique_ptr<Stmts>& stmts);
  void Close();
  bool Put(std::string_view key, Type type, std::string_view text, std::int64_t integer, double real);
  bool Exec(const char* sql);
  sqlite3_stmt* Lookup(std::string_view key, Type type) const;
  void Fail(const char* what) const;
  bool Refuse() const;
  bool CopyRowsOf(const std::filesystem::path& file, std::string* error);

  sqlite3* db_ = nullptr;
  std::unique_ptr<Stmts> stmts_;
  bool persistent_ = false;
  std::filesystem::path movedAside_;
  std::uint64_t commits_ = 0;
  std::filesystem::path file_;
  bool readOnly_ = false;
  bool lost_ = false;
  std::int64_t pageLimit_ = 0;
  mutable std::string lastError_;
};

}  // namespace engine::platform
