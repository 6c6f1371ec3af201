#pragma once
// The cloud document cache: records of the collection "Tank" as the game server stores them.
// `storage` is what reads see; `saveStorage` holds what waits for upload. PlayerData owns the
// cache and brings the documents it changed here at the end of each frame; the waiting records
// are also kept on the device (PlayerData), so a quit or a kill loses none of them.
//
// Its calls to the game server go through NakamaController's client: GetData at start, SendData
// every delayUploadData seconds (and at start, on focus loss and at quit), FindData for another
// player's document. Only "Merge_01" and "Profile" are readable by other players.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Log.h"

class PlayerData;

// One storage object of the game server.
struct StorageRecord {
  std::string Collection = "Tank";
  std::string Key;
  std::string Value;  // JSON text of the {"value": ...} wrapper
  std::optional<std::string> Version;  // none: unconditional write
  int PermissionRead = 2;   // 2: every player may read; 1: the owner only
  int PermissionWrite = 1;  // the owner only
  std::int64_t Revision = 0;  // the document's revision this upload gives it (PlayerData)
};

class Storage {
public:
  // A named document: string-keyed entries kept as one JSON object, mirrored to the cache.
  class StorageData {
  public:
    std::string _name;
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    bool Loaded = false;

    void Load(const std::string& name);
    void Save();
    void Set(const std::string& key, int value);
    void Set(const std::string& key, float value);
    void Set(const std::string& key, const std::string& value);
    void Set(const std::string& key, const char* value) { Set(key, std::string(value)); }
    void Set(const std::string& key, const nlohmann::ordered_json& value);
    // The stored value read back as T; the default when absent or not of that type.
    template <class T>
    T Get(const std::string& key, T defaultValue) const;
    bool Has(const std::string& key) const { return data.contains(key); }
    void Remove(const std::string& key) { data.erase(key); }
  };

  struct SaveClass {
    nlohmann::ordered_json value;
  };

  std::vector<StorageRecord> storage;      // the cache reads use
  std::vector<StorageRecord> saveStorage;  // waiting for upload
  PlayerData* owner = nullptr;             // the player data that owns this cache

  // The cache of the running game's player data; null when no game runs.
  static Storage* Instance();

  // ---- the game server ----
  float delayUploadData = 60;  // seconds between uploads
  float cashTime = 0;          // seconds since the last upload
  // The player's own documents (limit 100, first page) into the cache, each kept or replaced by
  // its revision (PlayerData::AdoptFetched); true when the server answered.
  engine::AsyncResult<bool> GetData();
  // Every waiting record in one call, once the documents were fetched in this run; true when
  // the server took them (or nothing waited). A failure keeps them for the next upload.
  engine::AsyncResult<bool> SendData();
  // The upload clock: every fixed step, with the step's unscaled length.
  void UpdateStorage(float unscaledStep);
  // Another player's document by key (limit 10, first page): its value, or nothing when the
  // player has none, the reply is not one, or the server does not answer (logged).
  engine::AsyncResult<std::optional<nlohmann::ordered_json>> FindData(const std::string& _ownerID,
                                                                     const std::string& _key);
  bool uploading() const { return uploading_; }
  // Told which documents the running game had read that a fetch replaced with another value.
  std::function<void(const std::vector<std::string>&)> onReplaced;

  // 2 (every player) for the documents other players read ("Merge_01", "Profile"), else 1
  // (the owner only).
  static int ReadPermission(const std::string& key);

  void Save(const std::string& key, const nlohmann::ordered_json& value);
  // Into the waiting list only (records left by an earlier run).
  void Queue(const std::string& key, const nlohmann::ordered_json& value);
  bool Exist(const std::string& key) const;
  // The document's wrapped value, or null when absent or when the wrapper holds null.
  nlohmann::ordered_json Load(const std::string& key) const;
  template <class T>
  static std::optional<T> Convert(const nlohmann::ordered_json& obj);

  static std::string WrapperText(const nlohmann::ordered_json& value);
  // The record of a document as stored and uploaded: wrapped, with its read permission.
  static StorageRecord Record(const std::string& key, const nlohmann::ordered_json& value);

private:
  static void Merge(std::vector<StorageRecord>& list, const StorageRecord& rec);
  bool uploading_ = false;
  bool again_ = false;  // something was asked to go up while an upload ran
  engine::AsyncResult<bool> running_;
};

template <class T>
T Storage::StorageData::Get(const std::string& key, T defaultValue) const {
  auto it = data.find(key);
  if (it == data.end()) return defaultValue;
  // Re-read through JSON so any stored shape converts as it would after a cloud round trip.
  try {
    return nlohmann::ordered_json::parse(it->dump()).get<T>();
  } catch (const nlohmann::json::exception& e) {
    engine::log::Error("StorageData " + _name + ": " + key + " is not of the asked type: " + e.what());
    return defaultValue;
  }
}

template <class T>
std::optional<T> Storage::Convert(const nlohmann::ordered_json& obj) {
  try {
    return nlohmann::ordered_json::parse(obj.dump()).get<T>();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}
