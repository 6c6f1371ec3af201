/*
 * Works on a store by two routes: through PlayerData, held by a ClosedStore, or on the files
 * themselves, by copying and by sqlite3. The sqlite3 functions open and close their own connection
 * in each call, so nothing stays open between calls.
 */
#include "SavedStore.h"

#include <sqlite3.h>

#include <stdexcept>

#include "game/base/tools/Clock.h"

void ShiftSavedTime(const std::filesystem::path& dataDir, std::chrono::seconds away) {
  ClosedStore store(dataDir);
  const std::string text = store.player().Get(save_keys::EnergyTime);
  Korvel::Tool::Clock::TimePoint then;
  if (!Korvel::Tool::FromJsonDate(text, then)) throw std::runtime_error("no saved energy time to move: " + text);
  // An `away` of 3600 s saves a moment one hour earlier. The change is committed when `store`
  // closes on return.
  store.player().Set(save_keys::EnergyTime, Korvel::Tool::ToJsonDate(then - away));
}

void CopyStoreAsKilled(const std::filesystem::path& fromDataDir, const std::filesystem::path& toDataDir) {
  namespace fs = std::filesystem;
  fs::create_directories(toDataDir);
  // Committed rows may still be only in the write-ahead log, so the main file alone could miss
  // them.
  for (const char* name : {"prefs.sqlite3", "prefs.sqlite3-wal"}) {
    const fs::path from = fromDataDir / name;
    if (fs::exists(from)) fs::copy_file(from, toDataDir / name, fs::copy_options::overwrite_existing);
  }
}

void ExecSql(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + file.string());
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // The message is copied before sqlite3_free releases it, and the throw waits until the
  // connection is closed.
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(sql + ": " + message);
}

std::map<std::string, StoredRow> ReadRows(const std::filesystem::path& file) {
  std::map<std::string, StoredRow> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // sqlite3 can hand back a handle even when opening fails, and it still has to be closed.
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + file.string());
  }
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, type, typeof(value), value FROM prefs", -1, &s, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("no prefs table in " + file.string());
  }
  while (sqlite3_step(s) == SQLITE_ROW) {
    StoredRow r;
    r.type = sqlite3_column_int(s, 1);
    const std::string kind = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
    r.sqliteType = kind == "integer" ? SQLITE_INTEGER : kind == "real" ? SQLITE_FLOAT : kind == "text" ? SQLITE_TEXT
                   : kind == "blob" ? SQLITE_BLOB : SQLITE_NULL;
    const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
    // An SQL NULL gives a null pointer and becomes empty text; sqliteType still tells it from a
    // stored empty string.
    r.text = v ? v : "";
    rows[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] = r;
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return rows;
}
