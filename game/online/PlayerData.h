#pragma once
// The one owner of the player's saved state. Every saved value is declared in SaveKeys.h and
// passes through here:
//  - reading: the document copy when the key's document holds it, else the device copy, else
//    the key's default ("document first, else device");
//  - writing: one call writes every copy the key declares (the device row or the parameter list,
//    and the document entry) and marks the document for upload;
//  - durability: a frame's writes are committed together, in one SQLite transaction at the end
//    of the frame (at once on quit, on focus loss and before an upload), so values that belong
//    together (a currency's two texts, a purchase's price and army, a claim's whole reward) land
//    together or not at all; the write-ahead log is checkpointed every few seconds of play;
//  - a store that cannot be written (disk full, a file that would not open for writing): the
//    writes stay pending, reads see them, and they are tried again every kRetryEvery seconds of
//    play and at once on quit and focus loss; savingFails() tells the game to warn the player;
//  - no silent loss: a stored value that cannot be read (another type, NULL, not a number, not
//    JSON) is copied aside under "<name>.unreadable" with a log line before the default applies.
// Owned by Game, reached through GameServices::Get().player. Main thread only.
//
// A new saved value: one line in SaveKeys.h, then
//   inline constexpr IntKey CardLevel{"CardLevel_{}", kDevice | kEntry, 0, "CardController", "Cards"};
//   player.Set(save_keys::CardLevel, card.name, 3);  int level = player.Get(save_keys::CardLevel, card.name);
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/online/SaveKeys.h"

class Data;
class Storage;
struct StorageRecord;

// A named document: string-keyed entries ("Main") or one value of its own ("Merge_01", a list),
// mirrored to the game server. Changes reach the document cache at the end of the frame.
class PlayerDocument {
public:
  using Json = nlohmann::ordered_json;

  const std::string& name() const { return name_; }
  // The document cache held it when it was read (filled from the server at start).
  bool Loaded() const { return loaded_; }
  // There is a value: loaded, or written in this run.
  bool present() const { return loaded_ || written_; }
  const Json& value() const { return value_; }
  bool Has(std::string_view key) const { return Entry(key) != nullptr; }
  const Json* Entry(std::string_view key) const;
  // An entry read back as T; the fallback when absent or of another shape.
  template <class T>
  T Get(std::string_view key, T fallback) const {
    const Json* e = Entry(key);
    if (!e) return fallback;
    try {
      return e->get<T>();
    } catch (const nlohmann::json::exception&) {
      return fallback;
    }
  }

  // Both mark the document for upload.
  void Set(std::string_view key, Json entry);
  void Replace(Json whole);

private:
  friend class PlayerData;
  std::string name_;
  Json value_ = Json::object();
  bool loaded_ = false;
  bool written_ = false;
  bool whole_ = false;    // written whole (Replace), not entry by entry
  bool changed_ = false;  // since the last flush to the cache
};

class PlayerData {
public:
  using Json = nlohmann::ordered_json;
  // Where a value was found.
  enum class Source { None, Document, Device };

  // ---- opening ----
  // The store "prefs.sqlite3" in the data directory; one that is not usable is moved aside and a
  // fresh one started (logged). The document cache starts empty.
  static std::unique_ptr<PlayerData> Open(const std::filesystem::path& dataDir);
  // Nothing reaches the disk (tests).
  static std::unique_ptr<PlayerData> InMemory();
  ~PlayerData();  // commits what is pending
  PlayerData(const PlayerData&) = delete;
  PlayerData& operator=(const PlayerData&) = delete;
  bool persistent() const;
  const std::filesystem::path& movedAsideTo() const;

  // ---- reading: the document first, else the device ----
  template <class T>
  std::optional<T> Find(const SaveKey<T>& key, std::string_view part = {});
  template <class T>
  T Get(const SaveKey<T>& key, std::string_view part = {});
  // Where Find would read from. A record whose first value decides where all of its values come
  // from (a currency's mantissa and exponent, energy's time and countdown) reads the rest FindIn.
  template <class T>
  Source Where(const SaveKey<T>& key, std::string_view part = {});
  template <class T>
  std::optional<T> FindIn(Source from, const SaveKey<T>& key, std::string_view part = {});

  // ---- writing: every copy the key declares, in this frame's transaction ----
  template <class T>
  void Set(const SaveKey<T>& key, std::string_view part, const std::type_identity_t<T>& value);
  template <class T>
  void Set(const SaveKey<T>& key, const std::type_identity_t<T>& value) { Set(key, {}, value); }

  // ---- keeping what cannot be read ----
  // Copies the text beside the store under "<name>.unreadable" (numbered when taken by another
  // text; the same text is kept once) and returns that name. The caller logs why.
  std::string KeepAside(std::string_view storedName, std::string_view text);

  // ---- documents ----
  PlayerDocument& Document(std::string_view name);
  // The cache was filled again (from the server): documents not changed in this run are read anew.
  void ReloadDocuments();

  // ---- the parameter list (ints and floats, stored compressed under "Data") ----
  Data& params();
  // The gem count written with the list (the "gem" member); 0 until set.
  void SetGemCount(std::function<int()> gems);
  int GemCount() const;

  // ---- the frame's transaction ----
  // Commits the frame's writes; checkpoints the log when kCheckpointEvery seconds of play passed.
  void EndFrame(double playSeconds);
  // At once: quit, focus loss, before an upload.
  void Commit();
  // Copies the write-ahead log into the store and empties it.
  void Checkpoint();
  bool pending() const;
  static constexpr double kCheckpointEvery = 5.0;
  // Progress cannot be saved right now: the last try failed, or the store is not the file.
  bool savingFails() const;
  static constexpr double kRetryEvery = 3.0;
  // Frames committed so far, and the SQLite transactions behind them (the store's own count).
  std::uint64_t commits() const;
  std::uint64_t sqliteCommits() const;
  // Called with the number of the commit about to be made (1, 2, ...) and after it was made:
  // lashkar-sim's kill points and commit log.
  std::function<void(std::uint64_t)> beforeCommit;
  std::function<void(std::uint64_t)> afterCommit;

  // ---- upload (the game server connection uses these) ----
  // Every changed document is also kept whole on the device ("Cloud_<name>": its value, the
  // server revision it descends from, whether it waits for upload), in the frame's transaction:
  // what a kill, a quit or a failed upload leaves unsent goes out from the next start on.
  // Documents changed since their last upload (this run's and those left by earlier runs).
  std::vector<std::string> DocumentsToUpload() const;
  // Commits at once, then the records of those documents, ready to send: each carries the
  // revision the upload gives it (one more than the device's copy descends from).
  std::vector<StorageRecord> BeforeUpload();
  // These records reached the server: their documents take the revision sent, and leave the
  // list unless they changed while the upload ran.
  void Uploaded(const std::vector<StorageRecord>& sent);
  // The same for the records of these documents as they wait now.
  void Uploaded(const std::vector<std::string>& names);
  // The document cache the connection fills from the server.
  Storage& cache();

  // ---- the server's copies (the game server connection uses these) ----
  // A storage object of the player as the server holds it: its key and its value text
  // ({"value": ..., "revision": n, "writer": mark}).
  struct FetchedDocument {
    std::string key;
    std::string text;
  };
  // The player's documents arrived from the server. Each document keeps the copy ChooseCopy
  // picks (DocumentRevision.h); the cache holds the kept copies, the device copies of their
  // values follow a server copy that won, and unsent changes a server copy replaced are kept
  // aside (logged). Returns the documents the running game had read that now hold another value
  // (the game must read them again).
  std::vector<std::string> AdoptFetched(const std::vector<FetchedDocument>& docs);
  // The player's documents were fetched in this run, or the server said the account is new:
  // until then nothing is uploaded, so a document the game started without never replaces the
  // server's.
  bool cloudFetched() const;
  void MarkCloudFetched();
  // This install's mark on its uploads, made and kept at its first use.
  const std::string& CloudWriter();
  // The server revision the device's copy of a document descends from; 0 without a copy.
  std::int64_t CloudRevision(std::string_view document) const;
  // Every document is read anew from the cache at its next use, changed ones too (the scene is
  // built again): call after Commit.
  void ForgetDocuments();

  // ---- rows by their stored names, for checks from outside (tests): no table, no document ----
  // Reads see what a restart would read now plus this frame's writes; a row of another type reads
  // as absent. Writes join this frame's.
  std::vector<std::string> DeviceKeys() const;
  bool RawHas(std::string_view name) const;
  std::optional<std::string> RawString(std::string_view name) const;
  std::optional<std::int32_t> RawInt(std::string_view name) const;
  std::optional<float> RawFloat(std::string_view name) const;
  void RawSet(std::string_view name, const std::string& value);
  void RawSet(std::string_view name, std::int32_t value);
  void RawSet(std::string_view name, float value);
  void RawRemove(std::string_view name);

private:
  struct Impl;
  explicit PlayerData(std::unique_ptr<Impl> impl);
  void Stage();
  void WritePending();
  template <class T>
  std::optional<T> FromDocument(const SaveKey<T>& key, const std::string& name);
  template <class T>
  std::optional<T> FromDevice(const SaveKey<T>& key, const std::string& name);
  void LoadCloudCopies();
  void WriteCloudCopy(const std::string& name);
  void SyncDeviceCopies(const std::string& document, const Json& value);
  std::unique_ptr<Impl> impl_;
};
