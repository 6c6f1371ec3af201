#pragma once
// The cloud document cache: records of the collection "Tank" as the game server stores them.
// `storage` is what reads see; `saveStorage` holds what waits for upload. PlayerData owns the
// cache and brings the documents it changed here at the end of each frame.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"

// One storage object of the game server.
struct StorageRecord {
  std::string Collection = "Tank";
  std::string Key;
  std::string Value;  // JSON text of the {"value": ...} wrapper
  std::optional<std::string> Version;  // none: unconditional write
  int PermissionRead = 2;   // every player may read
  int PermissionWrite = 1;  // the owner only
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

  // The cache of the running game's player data; null when no game runs.
  static Storage* Instance();

  void Save(const std::string& key, const nlohmann::ordered_json& value);
  bool Exist(const std::string& key) const;
  // The document's wrapped value, or null when absent or when the wrapper holds null.
  nlohmann::ordered_json Load(const std::string& key) const;
  template <class T>
  static std::optional<T> Convert(const nlohmann::ordered_json& obj);

  static std::string WrapperText(const nlohmann::ordered_json& value);

private:
  static void Merge(std::vector<StorageRecord>& list, const StorageRecord& rec);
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
