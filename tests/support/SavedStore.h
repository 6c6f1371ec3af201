#pragma once
// A data directory's store while no game runs: what time, damage or another build would do to it.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "DeviceRows.h"
#include "game/online/PlayerData.h"

// The store of a data directory, opened as the game would (what it writes is committed when it
// closes). Only while no game runs on that directory.
class ClosedStore {
public:
  explicit ClosedStore(const std::filesystem::path& dataDir) : player_(PlayerData::Open(dataDir)), rows_(*player_) {}
  PlayerData& player() { return *player_; }
  DeviceRows& rows() { return rows_; }

private:
  std::unique_ptr<PlayerData> player_;
  DeviceRows rows_;
};

// Moves the energy meter's saved moment back: the player has been away that much longer.
void ShiftSavedTime(const std::filesystem::path& dataDir, std::chrono::seconds away);

// Copies the store's files (with its write-ahead log) as they are on the disk now: what a killed
// process would leave behind.
void CopyStoreAsKilled(const std::filesystem::path& fromDataDir, const std::filesystem::path& toDataDir);

// The raw SQL of the sqlite3 library on a store file (tests that damage it on purpose).
void ExecSql(const std::filesystem::path& file, const std::string& sql);

// Every row of a store file as it is: key -> (type tag, SQLite type of the value, the value as text).
struct StoredRow {
  int type = 0;
  int sqliteType = 0;
  std::string text;
  bool operator==(const StoredRow&) const = default;
};
std::map<std::string, StoredRow> ReadRows(const std::filesystem::path& file);
