#include "game/online/Storage.h"

#include "game/online/PlayerData.h"
#include "game/base/Services.h"

Storage* Storage::Instance() {
  auto* player = GameServices::Get().player;
  return player ? &player->cache() : nullptr;
}

std::string Storage::WrapperText(const nlohmann::ordered_json& value) {
  nlohmann::ordered_json wrapper = nlohmann::ordered_json::object();
  wrapper["value"] = value;
  return wrapper.dump();
}

void Storage::Merge(std::vector<StorageRecord>& list, const StorageRecord& rec) {
  for (auto& r : list) {
    if (r.Key == rec.Key) {
      if (r.Value != rec.Value) r.Value = rec.Value;
      return;
    }
  }
  list.push_back(rec);
}

void Storage::Save(const std::string& key, const nlohmann::ordered_json& value) {
  StorageRecord rec;
  rec.Key = key;
  rec.Value = WrapperText(value);
  Merge(saveStorage, rec);
  Merge(storage, rec);
}

bool Storage::Exist(const std::string& key) const {
  for (auto& r : storage)
    if (r.Key == key) return true;
  return false;
}

nlohmann::ordered_json Storage::Load(const std::string& key) const {
  for (auto& r : storage) {
    if (r.Key != key) continue;
    auto parsed = nlohmann::ordered_json::parse(r.Value, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("value")) {
      engine::log::Error("Storage: the document " + key + " is not readable");
      return nullptr;
    }
    return parsed["value"];
  }
  return nullptr;
}

// ---- StorageData ----

void Storage::StorageData::Load(const std::string& name) {
  _name = name;
  Loaded = false;
  auto* s = Storage::Instance();
  nlohmann::ordered_json v = s ? s->Load(name) : nlohmann::ordered_json();
  if (v.is_object()) {
    data = v;
    Loaded = true;
  } else {
    data = nlohmann::ordered_json::object();
  }
}

void Storage::StorageData::Save() {
  if (auto* s = Storage::Instance()) s->Save(_name, data);
}

void Storage::StorageData::Set(const std::string& key, int value) {
  data[key] = value;
  Save();
}
void Storage::StorageData::Set(const std::string& key, float value) {
  data[key] = value;
  Save();
}
void Storage::StorageData::Set(const std::string& key, const std::string& value) {
  data[key] = value;
  Save();
}
void Storage::StorageData::Set(const std::string& key, const nlohmann::ordered_json& value) {
  data[key] = value;
  Save();
}
