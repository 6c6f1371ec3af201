/*
 * Keeps the player's documents as wrapped JSON text and moves them to and from the game server.
 * Save() puts a record in both the read cache and the waiting list, while uploads take their
 * records from the owner, which also decides what a fetch replaces. GetData() has to succeed
 * before SendData() has anything it may send, and the flags uploading_ and again_ keep uploads
 * from overlapping. StorageData edits one document as an object and saves it whole.
 */
#include "game/online/Storage.h"

#include <algorithm>

#include "game/base/Services.h"
#include "game/online/NakamaController.h"
#include "game/online/PlayerData.h"

namespace {
constexpr const char* kCollection = "Tank";
}  // namespace

Storage* Storage::Instance() {
  auto* player = GameServices::Get().player;
  return player ? &player->cache() : nullptr;
}

std::string Storage::WrapperText(const nlohmann::ordered_json& value) {
  nlohmann::ordered_json wrapper = nlohmann::ordered_json::object();
  wrapper["value"] = value;
  return wrapper.dump();
}

// Keeps one record per key: a known key gets the new value in place, a new one is appended. The
// read permission needs no update because it depends on the key alone.
void Storage::Merge(std::vector<StorageRecord>& list, const StorageRecord& rec) {
  for (auto& r : list) {
    if (r.Key == rec.Key) {
      if (r.Value != rec.Value) r.Value = rec.Value;
      return;
    }
  }
  list.push_back(rec);
}

int Storage::ReadPermission(const std::string& key) { return key == "Merge_01" || key == "Profile" ? 2 : 1; }

StorageRecord Storage::Record(const std::string& key, const nlohmann::ordered_json& value) {
  StorageRecord rec;
  rec.Key = key;
  rec.Value = WrapperText(value);
  rec.PermissionRead = ReadPermission(key);
  return rec;
}

// Reads see the new value at once through storage, before any upload has run.
void Storage::Save(const std::string& key, const nlohmann::ordered_json& value) {
  const StorageRecord rec = Record(key, value);
  Merge(saveStorage, rec);
  Merge(storage, rec);
}

// Leaves storage alone, so Load() and Exist() don't see a record that was only queued.
void Storage::Queue(const std::string& key, const nlohmann::ordered_json& value) {
  Merge(saveStorage, Record(key, value));
}

// ---- the game server ----

engine::AsyncResult<bool> Storage::GetData() {
  engine::AsyncResult<bool> done;
  auto* nakama = NakamaController::Instance();
  auto* session = nakama ? nakama->session() : nullptr;
  if (!session || !owner) {
    engine::log::Error("Storage Fetch Error: not signed in");
    done.Resolve(false);
    return done;
  }
  nakama->Then<engine::net::NakamaResult<engine::net::StorageList>>(
      nakama->client()->ListStorageObjects(kCollection, session->userId, 100),
      [this, done](engine::net::NakamaResult<engine::net::StorageList>& r) mutable {
        if (!r.ok()) {
          engine::log::Error("Storage Fetch Error: " + r.error.message);
          done.Resolve(false);
          return;
        }
        std::vector<PlayerData::FetchedDocument> docs;
        for (const auto& o : r.value->objects) {
          // An empty collection name is accepted, since the request already asked for this
          // collection only.
          if (o.key.empty() || (!o.collection.empty() && o.collection != kCollection)) continue;
          engine::log::Info(nlohmann::json{{"key", o.key}, {"version", o.version}, {"bytes", o.value.size()}}.dump());
          docs.push_back({o.key, o.value});
        }
        engine::log::Info("Loaded  Data :" + std::to_string(docs.size()));
        // The owner compares revisions and returns the keys it replaced. A reply without documents
        // is handed over too and still counts as success.
        const auto replaced = owner->AdoptFetched(docs);
        // Runs before done is resolved, so listeners hear of replaced documents before the fetch
        // is reported as finished.
        if (!replaced.empty() && onReplaced) onReplaced(replaced);
        done.Resolve(true);
      });
  return done;
}

engine::AsyncResult<bool> Storage::SendData() {
  // The caller gets the result of the upload already running, not of the one that will follow it.
  if (uploading_) {
    // One upload at a time: what changed meanwhile goes with the next one, straight after.
    again_ = true;
    return running_;
  }
  engine::AsyncResult<bool> done;
  auto* nakama = NakamaController::Instance();
  if (!owner) {
    done.Resolve(false);
    return done;
  }
  if (!owner->cloudFetched()) {
    // A document the game started without must never replace the server's copy.
    if (!owner->DocumentsToUpload().empty())
      engine::log::Info("Storage: nothing is uploaded before the player's documents were fetched");
    done.Resolve(false);
    return done;
  }
  auto records = owner->BeforeUpload();
  // Checked before the sign-in, so having nothing to send counts as success even when signed out.
  if (records.empty()) {
    engine::log::Info("Storage is empty");
    done.Resolve(true);
    return done;
  }
  if (!nakama || !nakama->signedIn()) {
    engine::log::Error("Storage Write Error: not signed in");
    done.Resolve(false);
    return done;
  }
  const std::string& mark = owner->CloudWriter();
  std::vector<engine::net::StorageWrite> writes;
  writes.reserve(records.size());
  for (const auto& r : records) {
    // The record carries the document's revision and this install's mark beside its value.
    auto wrapper = nlohmann::ordered_json::parse(r.Value, nullptr, false);
    if (wrapper.is_discarded() || !wrapper.is_object()) wrapper = nlohmann::ordered_json{{"value", nullptr}};
    wrapper["revision"] = r.Revision;
    wrapper["writer"] = mark;
    writes.push_back({r.Collection, r.Key, wrapper.dump(), r.PermissionRead, r.PermissionWrite, r.Version});
  }
  // Set before the request starts, so a reply that came at once would still leave the flag
  // cleared.
  uploading_ = true;
  running_ = done;
  nakama->Then<engine::net::NakamaResult<std::vector<engine::net::StorageAck>>>(
      nakama->client()->WriteStorageObjects(std::move(writes)),
      [this, done, records](engine::net::NakamaResult<std::vector<engine::net::StorageAck>>& r) mutable {
        // Cleared first, because the SendData() call below would otherwise take this finished
        // upload for a running one.
        uploading_ = false;
        // All or nothing: with 3 records sent and 2 acknowledged, Uploaded() is not called for any
        // of them.
        const bool ok = r.ok() && r.value->size() == records.size();
        if (ok) {
          // The captured copy names exactly what was sent, even if documents changed while the
          // request ran.
          owner->Uploaded(records);
          engine::log::Info("Storage written successfully. Count: " + std::to_string(records.size()));
        } else {
          engine::log::Error("Storage Write Error: " + (r.ok() ? std::string("the server acknowledged ") +
                                                                    std::to_string(r.value->size()) + " of " +
                                                                    std::to_string(records.size())
                                                              : r.error.message));
        }
        done.Resolve(ok);
        if (again_) {
          again_ = false;
          // After a failure the repeat is dropped, so a server that is down is not called in a
          // tight loop; a later SendData() tries again.
          if (ok) SendData();
        }
      });
  return done;
}

void Storage::UpdateStorage(float unscaledStep) {
  cashTime += unscaledStep;
  // The comparison is strict: with a delay of 60, a clock at exactly 60 waits one more step. The
  // clock restarts whatever the upload's outcome, so a failed one waits a full delay here.
  if (cashTime > delayUploadData) {
    cashTime = 0;
    SendData();
  }
}

// Lists the other player's objects and picks the key from the reply. The result doesn't enter this
// cache, which holds the player's own documents.
engine::AsyncResult<std::optional<nlohmann::ordered_json>> Storage::FindData(const std::string& _ownerID,
                                                                             const std::string& _key) {
  engine::AsyncResult<std::optional<nlohmann::ordered_json>> done;
  auto* nakama = NakamaController::Instance();
  if (!nakama || !nakama->signedIn() || _ownerID.empty()) {
    done.Resolve(std::nullopt);
    return done;
  }
  nakama->Then<engine::net::NakamaResult<engine::net::StorageList>>(
      nakama->client()->ListStorageObjects(kCollection, _ownerID, 10),
      [done, _key](engine::net::NakamaResult<engine::net::StorageList>& r) mutable {
        if (!r.ok()) {
          engine::log::Error("GetOtherPlayerProfile Error: " + r.error.message);
          done.Resolve(std::nullopt);
          return;
        }
        for (const auto& o : r.value->objects) {
          if (o.key != _key) continue;
          // With exceptions turned off, unreadable text comes back as a discarded value, which the
          // next test catches.
          auto wrapper = nlohmann::ordered_json::parse(o.value, nullptr, false);
          if (wrapper.is_discarded() || !wrapper.is_object() || !wrapper.contains("value")) {
            engine::log::Error("GetOtherPlayerProfile Error: " + _key + " is not a stored document");
            done.Resolve(std::nullopt);
            return;
          }
          done.Resolve(wrapper["value"]);
          return;
        }
        done.Resolve(std::nullopt);
      });
  return done;
}

bool Storage::Exist(const std::string& key) const {
  for (auto& r : storage)
    if (r.Key == key) return true;
  return false;
}

// The null result covers three cases: no record, an unreadable record and a stored null. Exist()
// tells the first from the others.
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
  // Anything but an object, such as null or a list, gives an empty document with Loaded false.
  // Keeping data an object matters because Set() indexes it by string, which throws on a list.
  if (v.is_object()) {
    data = v;
    Loaded = true;
  } else {
    data = nlohmann::ordered_json::object();
  }
}

// Saves under the name given to Load(), so Load() has to come first.
void Storage::StorageData::Save() {
  if (auto* s = Storage::Instance()) s->Save(_name, data);
}

// Each Set() overload saves the whole document again, not just the entry. Remove() only edits
// data, so its caller must call Save() to store the removal.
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
