/*
 * Keeps typed key/value rows in one SQLite table and falls back step by step when the file cannot
 * serve. OpenFile drives Setup, which opens the connection, checks the content and prepares the
 * statements; depending on the failure it retries, moves the file aside, or has CopyRowsOf bring
 * the rows into memory. Reads and writes share the prepared statements in stmts_, so whoever steps
 * one must reset it before its next use. The public writes pass Refuse first, and Reopen later
 * swaps a memory copy for the file. A null stmts_ marks a store without a working database.
 */
#include "engine/platform/PrefsStore.h"

#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <system_error>
#include <thread>

#include "engine/core/Log.h"

namespace engine::platform {

// One set belongs to one connection. The pointers start null and finalizing null does nothing, so
// Release can also clear a set that was only partly prepared.
struct PrefsStore::Stmts {
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* has = nullptr;
  sqlite3_stmt* del = nullptr;
  sqlite3_stmt* delAll = nullptr;
  sqlite3_stmt* row = nullptr;
  sqlite3_stmt* keys = nullptr;
};

namespace {

// Codes that say "this file is not a store we can use", as opposed to "we cannot reach it".
bool IsUnusable(int code) {
  // Drops the extended part of a result code: 267 (SQLITE_CORRUPT_VTAB) becomes 11
  // (SQLITE_CORRUPT).
  code &= 0xff;
  // SQLITE_ERROR is among them because preparing a statement against a table without the expected
  // columns reports it. Busy, full and I/O codes do not match, so those files stay in place.
  return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_ERROR || code == SQLITE_SCHEMA;
}

// Resolution is one second, so two calls can return the same stamp; MoveAside deals with the
// clash.
std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// Renames the damaged file (and its journal companions, which belong to it and could otherwise be
// replayed into the fresh store) to a name that is not taken yet.
bool MoveAside(const std::filesystem::path& file, std::filesystem::path* to, std::string* error) {
  namespace fs = std::filesystem;
  std::string base = file.string() + ".corrupt-" + UtcStamp();
  fs::path target = base;
  std::error_code ec;
  // Each try starts again from base, so the names run base, base-2, base-3 and the suffixes do not
  // pile up.
  for (int n = 2; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
  fs::rename(file, target, ec);
  if (ec) {
    *error = ec.message();
    return false;
  }
  // SQLite finds a log by the database's name plus the suffix, so the companions take the new name
  // and still belong to the moved file.
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path companion = file.string() + suffix;
    if (fs::exists(companion, ec)) fs::rename(companion, target.string() + suffix, ec);
  }
  *to = target;
  return true;
}

}  // namespace

// One set for the whole process, shared by all stores; a fault stays in force until it is set
// back.
PrefsStore::Faults& PrefsStore::TestFaults() {
  static Faults faults;
  return faults;
}

PrefsStore::~PrefsStore() { Close(); }

// Takes both by reference so that it serves the members as well as the pair Reopen has set aside.
// Statements are finalized before their connection closes, and both end up null, so a second call
// does nothing.
void PrefsStore::Release(sqlite3*& db, std::unique_ptr<Stmts>& stmts) {
  if (stmts) {
    for (sqlite3_stmt* s : {stmts->put, stmts->get, stmts->has, stmts->del, stmts->delAll, stmts->row, stmts->keys})
      sqlite3_finalize(s);
    stmts.reset();
  }
  if (db) {
    sqlite3_close_v2(db);
    db = nullptr;
  }
}

void PrefsStore::Close() { Release(db_, stmts_); }

// Expects db_ and stmts_ to be empty on entry, since it overwrites them. On success both are
// ready; on failure both are empty again, error holds the reason, and unusable tells whether the
// content is to blame (true) or the file was merely out of reach (false). Pass existed as true
// only for a file that must already hold the table.
bool PrefsStore::Setup(const std::string& location, bool existed, std::string* error, bool* unusable) {
  *unusable = false;
  // Memory stores are exempt, so the fallbacks still work while this fault is injected.
  if (const int injected = TestFaults().openReadWrite; injected != 0 && location != ":memory:") {
    *error = sqlite3_errstr(injected);
    return false;
  }
  int rc = sqlite3_open_v2(location.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // A failed open can still leave a handle that holds the message and needs closing, so the text
  // is read first and Close comes after.
  auto fail = [&](int code) {
    *error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    *unusable = IsUnusable(code);
    Close();
    return false;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(db_, 0);
  // Waits up to two seconds for another connection's lock before reporting busy.
  sqlite3_busy_timeout(db_, 2000);
  // Returning 0 lets the commit go ahead; any other value would turn it into a rollback. The hook
  // keeps a raw pointer to this object, so the store must stay at its address while the connection
  // is open.
  sqlite3_commit_hook(
      db_,
      [](void* self) {
        ++static_cast<PrefsStore*>(self)->commits_;
        return 0;
      },
      this);

  // A file that was there must hold our table: an empty file, or a database that lost the table,
  // would otherwise start afresh without a word and the player's data would look gone.
  if (existed) {
    // SQLite opens a zero-length file as an empty database, so the query succeeds there with a
    // count of 0, which is refused below.
    int tables = -1;
    rc = sqlite3_exec(
        db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs';",
        [](void* out, int n, char** values, char**) {
          if (n > 0 && values[0]) *static_cast<int*>(out) = std::atoi(values[0]);
          return 0;
        },
        &tables, nullptr);
    if (rc != SQLITE_OK) return fail(sqlite3_errcode(db_));
    if (tables != 1) {
      *error = "the file holds no preferences table (it is empty, or the table is gone)";
      *unusable = true;
      Close();
      return false;
    }
  }

  // WAL with full sync: a write that returned is on disk, so it survives a killed process and a
  // power cut alike. The game batches a frame's writes into one transaction, so the sync is paid
  // once per frame that saved something.
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;";
  rc = sqlite3_exec(db_, setup, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(sqlite3_errcode(db_));

  // A readable header with damaged pages only shows up when the pages are read.
  std::string check;
  // A sound database yields the single row "ok"; otherwise there is a row for each problem and the
  // last one is kept for the message.
  rc = sqlite3_exec(
      db_, "PRAGMA quick_check;",
      [](void* out, int n, char** values, char**) {
        if (n > 0 && values[0]) *static_cast<std::string*>(out) = values[0];
        return 0;
      },
      &check, nullptr);
  if (rc != SQLITE_OK) return fail(sqlite3_errcode(db_));
  if (check != "ok") {
    *error = "integrity check: " + check;
    *unusable = true;
    Close();
    return false;
  }

  stmts_ = std::make_unique<Stmts>();
  // put replaces the whole row, so writing an Int over a String key leaves one row tagged Int. get
  // matches key and tag together, so GetString then finds no row and returns its default.
  struct {
    sqlite3_stmt** stmt;
    const char* sql;
  } prepared[] = {
      {&stmts_->put, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"},
      {&stmts_->get, "SELECT value FROM prefs WHERE key = ?1 AND type = ?2"},
      {&stmts_->has, "SELECT 1 FROM prefs WHERE key = ?1"},
      {&stmts_->del, "DELETE FROM prefs WHERE key = ?1"},
      {&stmts_->delAll, "DELETE FROM prefs"},
      {&stmts_->row, "SELECT type, value FROM prefs WHERE key = ?1"},
      {&stmts_->keys, "SELECT key FROM prefs ORDER BY key"},
  };
  for (auto& p : prepared) {
    // A table of another shape (someone else's database under our name) fails here.
    if (sqlite3_prepare_v3(db_, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.stmt, nullptr) != SQLITE_OK)
      return fail(sqlite3_errcode(db_));
  }
  return true;
}

std::unique_ptr<PrefsStore> PrefsStore::OpenInDataDir(const std::filesystem::path& dataDir) {
  return OpenFile(dataDir / kFileName);
}

std::unique_ptr<PrefsStore> PrefsStore::OpenInMemory() {
  std::unique_ptr<PrefsStore> store(new PrefsStore());
  std::string error;
  bool unusable = false;
  // The store is returned even then; without statements its reads give defaults and its writes
  // return false.
  if (!store->Setup(":memory:", false, &error, &unusable)) log::Error("prefs: cannot start an in-memory store: " + error);
  return store;
}

// Always returns a store, and the flags tell which kind. persistent_: writes go to the file.
// readOnly_: a memory copy shows the file's rows and Reopen may attach the file. lost_: the file
// exists but its rows could not be read. None of them: a new file could not be made or a damaged
// one could not be replaced, and writes are accepted in memory only.
std::unique_ptr<PrefsStore> PrefsStore::OpenFile(const std::filesystem::path& file) {
  std::unique_ptr<PrefsStore> store(new PrefsStore());
  store->file_ = file;
  std::string error;
  bool unusable = false;
  std::error_code ec;
  // Asked once, before the first attempt, because opening may create the file. Asked again on a
  // retry, it could find the empty file of a failed attempt and take it for a store that lost its
  // table.
  const bool existed = std::filesystem::exists(file, ec);
  // A full disk or a lock held for a moment often clears within a blink.
  constexpr int kAttempts = 3;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    if (store->Setup(file.string(), existed, &error, &unusable)) {
      store->persistent_ = true;
      return store;
    }
    // A missing folder will not appear by waiting.
    if (unusable || attempt == kAttempts || !std::filesystem::is_directory(file.parent_path(), ec)) break;
    // Three attempts mean at most two pauses, 200 ms together with the default of 100 ms.
    std::this_thread::sleep_for(TestFaults().retryPause);
  }
  store->lastError_ = error;
  if (unusable) {
    std::filesystem::path aside;
    std::string moveError;
    if (MoveAside(file, &aside, &moveError)) {
      std::string freshError;
      // The old file has just been renamed, so existed is false and Setup may create the table.
      if (store->Setup(file.string(), false, &freshError, &unusable)) {
        store->persistent_ = true;
        store->movedAside_ = aside;
        log::Warning("prefs: " + file.string() + " is not a usable database (" + error + "); kept it as " +
                     aside.string() + " and started a fresh store");
        return store;
      }
      error = "kept the damaged file as " + aside.string() + ", but the fresh store failed too: " + freshError;
    } else {
      error += "; could not move it aside: " + moveError;
    }
    store->lastError_ = error;
  } else if (existed) {
    // The player's rows are there but out of reach for writing: show them, never the defaults,
    // and let the writes wait for the file.
    std::string memoryError;
    // The memory database is set up on this same object, because CopyRowsOf writes through its put
    // statement.
    if (!store->Setup(":memory:", false, &memoryError, &unusable)) {
      log::Error("prefs: cannot start an in-memory store: " + memoryError);
    } else {
      std::string readError;
      if (store->CopyRowsOf(file, &readError)) {
        store->readOnly_ = true;
        log::Error("prefs: cannot open " + file.string() + " for writing (" + error +
                   "); its rows are read from it and the writes wait until it opens");
        return store;
      }
      // A fresh in-memory store, without the half of a copy.
      store->Close();
      store->Setup(":memory:", false, &memoryError, &unusable);
      error += "; reading it failed too: " + readError;
      store->lastError_ = error;
    }
    // Makes readOnly() true while reopenable() stays false: writes are refused and Reopen gives up
    // at once, so the file is not touched again by this store.
    store->lost_ = true;
    log::Error("prefs: cannot open " + file.string() + " (" + error +
               "); preferences live in memory this run and the file is left as it is");
    return store;
  }
  log::Error("prefs: cannot open " + file.string() + " (" + error + "); preferences live in memory this run");
  // A separate store with none of the flags set, so it takes writes. It is given the path and the
  // reason so that file() and lastError() still tell what happened.
  auto memory = OpenInMemory();
  memory->file_ = file;
  memory->lastError_ = error;
  return memory;
}

// Needs a store that Setup has made ready, as rows go in through stmts_->put. The source gets its
// own read-only connection, and the copy is one transaction, so it is committed whole or reported
// as failed.
bool PrefsStore::CopyRowsOf(const std::filesystem::path& file, std::string* error) {
  if (const int injected = TestFaults().openReadOnly; injected != 0) {
    *error = sqlite3_errstr(injected);
    return false;
  }
  sqlite3* src = nullptr;
  int rc = sqlite3_open_v2(file.string().c_str(), &src, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* read = nullptr;
  bool ok = rc == SQLITE_OK;
  if (ok) {
    sqlite3_busy_timeout(src, 2000);
    ok = sqlite3_prepare_v2(src, "SELECT key, type, value FROM prefs", -1, &read, nullptr) == SQLITE_OK;
  }
  ok = ok && Exec("BEGIN");
  if (ok) {
    sqlite3_stmt* put = stmts_->put;
    // rc keeps the result of the last read. Only a read that reached the end leaves SQLITE_DONE; a
    // failed insert breaks out with SQLITE_ROW still in rc, so the check after the loop catches
    // both kinds of failure.
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
      // Binds the values as they are stored, so NULLs and blobs arrive unchanged and Read can
      // still report them.
      for (int i = 0; i < 3; ++i) sqlite3_bind_value(put, i + 1, sqlite3_column_value(read, i));
      const int putRc = sqlite3_step(put);
      sqlite3_reset(put);
      sqlite3_clear_bindings(put);
      if (putRc != SQLITE_DONE) break;
    }
    ok = rc == SQLITE_DONE && Exec("COMMIT");
    // Autocommit is off only while a transaction is open, so there is no rollback when BEGIN's
    // transaction has already ended.
    if (!ok && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  // The message belongs to src and has to be copied before src is closed.
  if (!ok) *error = src ? sqlite3_errmsg(src) : sqlite3_errstr(rc);
  sqlite3_finalize(read);
  sqlite3_close_v2(src);
  return ok;
}

// Returns true at once for a store already on its file, and false for one that has no readable
// file behind it. Safe to repeat is only the readOnly_ case, where a failed try leaves the copy
// serving reads as before.
bool PrefsStore::Reopen() {
  if (persistent_) return true;
  if (!readOnly_) return false;
  // A file that vanished meanwhile is not recreated: it would hold only this run's writes.
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) {
    lastError_ = "the file is gone";
    return false;
  }
  // Set the copy aside: Setup builds on this object, so the commit hook keeps pointing here.
  sqlite3* copy = db_;
  std::unique_ptr<Stmts> copyStmts = std::move(stmts_);
  // Must be null before Setup runs, or a failure there would close the copy through Close.
  db_ = nullptr;
  std::string error;
  bool unusable = false;
  // Passing true makes Setup refuse a file that was emptied meanwhile instead of starting afresh
  // in it. Dropping the copy afterwards loses nothing, since it took no writes.
  if (Setup(file_.string(), true, &error, &unusable)) {
    Release(copy, copyStmts);
    persistent_ = true;
    readOnly_ = false;
    log::Info("prefs: " + file_.string() + " opens for writing again");
    return true;
  }
  // Still out of reach (or damaged meanwhile): the file stays as it is and the copy stands in.
  db_ = copy;
  stmts_ = std::move(copyStmts);
  lastError_ = error;
  return false;
}

// Takes the message from the connection, so call it before another statement runs there and
// replaces it.
void PrefsStore::Fail(const char* what) const {
  lastError_ = db_ ? sqlite3_errmsg(db_) : "no database";
  log::Error(std::string("prefs: ") + what + " failed: " + lastError_);
}

// A store standing in for a file it could not open for writing takes no writes: they would be
// lost with the process, and the caller must know they were not saved.
bool PrefsStore::Refuse() const {
  return readOnly();  // lastError_ keeps why the file did not open
}

// Only the argument that fits type is stored; the others are ignored. Called alone, the insert
// commits by itself; called from WriteAll, it joins the open transaction.
bool PrefsStore::Put(std::string_view key, Type type, std::string_view text, std::int64_t integer, double real) {
  if (!stmts_ || Refuse()) return false;
  sqlite3_stmt* s = stmts_->put;
  // The explicit length means the view needs no terminating zero, and SQLITE_TRANSIENT makes
  // SQLite take its own copy of the bytes.
  sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(s, 2, static_cast<int>(type));
  switch (type) {
    case Type::String: sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT); break;
    case Type::Int: sqlite3_bind_int64(s, 3, integer); break;
    case Type::Float: sqlite3_bind_double(s, 3, real); break;
  }
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  // An insert returns no rows, so SQLITE_DONE is its only success.
  if (rc != SQLITE_DONE) {
    Fail(("write of \"" + std::string(key) + "\"").c_str());
    return false;
  }
  return true;
}

bool PrefsStore::SetString(std::string_view key, std::string_view value) { return Put(key, Type::String, value, 0, 0); }
bool PrefsStore::SetInt(std::string_view key, std::int32_t value) { return Put(key, Type::Int, {}, value, 0); }
bool PrefsStore::SetFloat(std::string_view key, float value) {
  // Every finite float fits a double exactly, so GetFloat's cast back gives the same value: 0.1f
  // is stored as about 0.100000001 and reads as 0.1f again.
  return Put(key, Type::Float, {}, 0, static_cast<double>(value));
}

// Steps the lookup; returns the statement positioned on the row, or null. The caller resets it.
sqlite3_stmt* PrefsStore::Lookup(std::string_view key, Type type) const {
  if (!stmts_) return nullptr;
  sqlite3_stmt* s = stmts_->get;
  sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(s, 2, static_cast<int>(type));
  int rc = sqlite3_step(s);
  // Left without a reset because the column values are valid only until then.
  if (rc == SQLITE_ROW) return s;
  // SQLITE_DONE just means no matching row; anything else is logged, and the caller falls back to
  // its default in both cases.
  if (rc != SQLITE_DONE) Fail("read");
  sqlite3_reset(s);
  return nullptr;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  sqlite3_stmt* s = Lookup(key, Type::String);
  if (!s) return std::string(defaultValue);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  // Copied before the reset, which ends the life of text. Taking the length from SQLite keeps zero
  // bytes inside the string.
  std::string value(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
  sqlite3_reset(s);
  return value;
}

std::int32_t PrefsStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  sqlite3_stmt* s = Lookup(key, Type::Int);
  if (!s) return defaultValue;
  auto value = static_cast<std::int32_t>(sqlite3_column_int64(s, 0));
  sqlite3_reset(s);
  return value;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
  sqlite3_stmt* s = Lookup(key, Type::Float);
  if (!s) return defaultValue;
  auto value = static_cast<float>(sqlite3_column_double(s, 0));
  sqlite3_reset(s);
  return value;
}

// Looks at the key alone, so it can be true for a key whose typed getter returns the default
// because it was written with another type.
bool PrefsStore::HasKey(std::string_view key) const {
  if (!stmts_) return false;
  sqlite3_stmt* s = stmts_->has;
  sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail("read");
  return rc == SQLITE_ROW;
}

bool PrefsStore::DeleteKey(std::string_view key) {
  if (!stmts_ || Refuse()) return false;
  sqlite3_stmt* s = stmts_->del;
  sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  // Deleting an absent key also ends in SQLITE_DONE, so it counts as success.
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) {
    Fail("delete");
    return false;
  }
  return true;
}

bool PrefsStore::DeleteAll() {
  if (!stmts_ || Refuse()) return false;
  int rc = sqlite3_step(stmts_->delAll);
  sqlite3_reset(stmts_->delAll);
  if (rc != SQLITE_DONE) {
    Fail("delete all");
    return false;
  }
  return true;
}

std::optional<PrefsStore::Row> PrefsStore::Read(std::string_view key) const {
  if (!stmts_) return std::nullopt;
  sqlite3_stmt* s = stmts_->row;
  sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE) Fail("read");
    sqlite3_reset(s);
    return std::nullopt;
  }
  Row row;
  // The tag and the storage class are reported separately, so a reader can notice a mismatch, such
  // as tag 1 (Int) on a row that holds text.
  row.type = sqlite3_column_int(s, 0);
  switch (sqlite3_column_type(s, 1)) {
    case SQLITE_INTEGER:
      row.value = Row::Value::Integer;
      row.integer = sqlite3_column_int64(s, 1);
      break;
    case SQLITE_FLOAT:
      row.value = Row::Value::Real;
      row.real = sqlite3_column_double(s, 1);
      break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
      row.value = sqlite3_column_type(s, 1) == SQLITE_TEXT ? Row::Value::Text : Row::Value::Blob;
      // Gives the raw bytes of text and blobs alike; it is null for an empty blob, hence the
      // fallback to "".
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, 1));
      row.text.assign(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(s, 1)));
      break;
    }
    default: row.value = Row::Value::Null; break;
  }
  sqlite3_reset(s);
  return row;
}

// The order is by bytes, so "Zoo" comes before "apple". If a step fails, the keys gathered so far
// are returned and the error is logged.
std::vector<std::string> PrefsStore::Keys() const {
  std::vector<std::string> keys;
  if (!stmts_) return keys;
  sqlite3_stmt* s = stmts_->keys;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    keys.emplace_back(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
  }
  if (rc != SQLITE_DONE) Fail("listing the keys");
  sqlite3_reset(s);
  return keys;
}

// The statement text doubles as the label in the log. Needs an open connection.
bool PrefsStore::Exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  Fail(sql);
  return false;
}

// Applies the writes in order, so for a repeated key the last one decides. An empty batch succeeds
// without a transaction or a sync, but a store that refuses writes returns false even for that.
bool PrefsStore::WriteAll(const std::vector<Write>& writes) {
  if (!stmts_ || Refuse()) return false;
  if (writes.empty()) return true;
  // The limit is sent only when it differs from the one last applied. pageLimit_ changes only
  // after success, so a failed attempt is repeated with the next batch.
  if (const std::int64_t limit = TestFaults().maxPageCount; limit != pageLimit_ && persistent_) {
    const std::string sql = "PRAGMA max_page_count=" + std::to_string(limit > 0 ? limit : 4294967294LL) + ";";
    if (Exec(sql.c_str())) pageLimit_ = limit;
  }
  // Takes the write lock at the start, so a locked file fails here and not halfway through the
  // batch.
  if (!Exec("BEGIN IMMEDIATE")) return false;
  bool ok = true;
  for (const auto& w : writes) {
    if (w.remove) {
      sqlite3_stmt* s = stmts_->del;
      sqlite3_bind_text(s, 1, w.key.data(), static_cast<int>(w.key.size()), SQLITE_TRANSIENT);
      const int rc = sqlite3_step(s);
      sqlite3_reset(s);
      if (rc != SQLITE_DONE) {
        Fail(("delete of \"" + w.key + "\"").c_str());
        ok = false;
      }
    } else {
      ok = Put(w.key, w.type, w.text, w.integer, w.real);
    }
    if (!ok) break;
  }
  // Injected after the writes, so the rollback below has real changes to undo.
  if (const int injected = TestFaults().commit; ok && injected != 0) {
    lastError_ = sqlite3_errstr(injected);
    log::Error("prefs: COMMIT failed: " + lastError_);
    ok = false;
  }
  if (ok && Exec("COMMIT")) return true;
  // Nothing of a failed batch may stay behind half-written.
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  // SQLite may already have rolled back by itself on errors such as a full disk, hence the
  // autocommit test. The rollback bypasses Exec so that lastError_ keeps the first reason.
  return false;
}

bool PrefsStore::Checkpoint() {
  // A store in memory has no log to copy, which counts as success.
  if (!db_ || !persistent_) return true;
  int logFrames = 0, copied = 0;
  // TRUNCATE also cuts the log file to zero bytes. It needs other connections out of the way, so
  // one that stays busy past the timeout makes this return false.
  const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copied);
  if (rc != SQLITE_OK) {
    Fail("checkpoint");
    return false;
  }
  return true;
}

}  // namespace engine::platform
