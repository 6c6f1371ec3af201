/*
 * Keeps the player's saved values in a local SQLite store and in cloud documents, and settles
 * differences with the server's copies. A key's `stores` bits say where its value lives: Set
 * writes to those places, Find tries the document first and then the device. Changes gather in
 * memory until Stage and WritePending, run by EndFrame or Commit, write them as one batch.
 * BeforeUpload numbers the waiting documents, Uploaded takes them off the queue, and AdoptFetched
 * merges a fetch. Values that cannot be read are copied aside by KeepAside before anything
 * replaces them.
 */
#include "game/online/PlayerData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>

#include "engine/core/Log.h"
#include "engine/platform/PrefsStore.h"
#include "game/online/Data.h"
#include "game/online/DocumentRevision.h"
#include "game/online/Storage.h"

using engine::platform::PrefsStore;
using Json = nlohmann::ordered_json;

namespace {

// Document checks that this one is an object as it loads it; the shape of other documents is
// looked at when a value is read or written.
constexpr const char* kMainDocument = "Main";

// Completes log lines such as "is a text, not a whole number"; a type other than the three named
// counts as JSON.
template <class T>
const char* TypeWord() {
  if constexpr (std::is_same_v<T, std::int32_t>) return "a whole number";
  else if constexpr (std::is_same_v<T, float>) return "a number";
  else if constexpr (std::is_same_v<T, std::string>) return "a text";
  else return "JSON";
}

const char* JsonWord(const Json& j) {
  if (j.is_null()) return "null";
  if (j.is_boolean()) return "true or false";
  // Has to stand before the is_number test, which is true for whole numbers as well.
  if (j.is_number_integer() || j.is_number_unsigned()) return "a whole number";
  if (j.is_number()) return "a number";
  if (j.is_string()) return "a text";
  if (j.is_array()) return "a list";
  return "a record";
}

const char* RowWord(const PrefsStore::Row& row) {
  switch (row.value) {
    case PrefsStore::Row::Value::Null: return "NULL";
    case PrefsStore::Row::Value::Integer: return "a whole number";
    case PrefsStore::Row::Value::Real: return "a number";
    case PrefsStore::Row::Value::Text: return "a text";
    case PrefsStore::Row::Value::Blob: return "bytes";
  }
  return "unknown";
}

// to_chars without a precision writes the shortest text that reads back as the same double,
// whatever the locale: 0.1 gives "0.1". Such a text has at most 24 characters, so the buffer
// cannot run out.
std::string NumberText(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// What a row holds, as text: the copy kept aside when it cannot be read.
std::string RowText(const PrefsStore::Row& row) {
  switch (row.value) {
    case PrefsStore::Row::Value::Null: return "NULL";
    case PrefsStore::Row::Value::Integer: return std::to_string(row.integer);
    case PrefsStore::Row::Value::Real: return NumberText(row.real);
    // Text and bytes both come from the `text` field.
    default: return row.text;
  }
}

// Converts strictly: a value of another kind gives nothing instead of a near match, so the caller
// can keep the original aside. For a whole number, 3 and 3.0 are taken, 3.5 and "3" are not.
template <class T>
std::optional<T> FromJson(const Json& j) {
  if constexpr (std::is_same_v<T, std::int32_t>) {
    if (j.is_number_integer()) {
      const auto v = j.get<std::int64_t>();
      // Compared in 64 bits before narrowing, so 3000000000 is refused and not wrapped to a
      // negative number.
      if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        return static_cast<std::int32_t>(v);
      return std::nullopt;
    }
    if (j.is_number_float()) {  // 3.0 after a round trip through another JSON writer
      const double d = j.get<double>();
      // The checks precede the cast because converting an infinite, NaN or out-of-range double to
      // an integer is undefined.
      if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= std::numeric_limits<std::int32_t>::max())
        return static_cast<std::int32_t>(d);
    }
    return std::nullopt;
  } else if constexpr (std::is_same_v<T, float>) {
    if (!j.is_number()) return std::nullopt;
    return static_cast<float>(j.get<double>());
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) return std::nullopt;
    return j.get<std::string>();
  } else {
    // A JSON null counts as no value, so the caller goes on to its next source or the default.
    if (j.is_null()) return std::nullopt;
    return j;
  }
}

// Builds the device write for a value. Widening a float to double is exact, so it comes back
// unchanged when FromRow narrows it.
template <class T>
PrefsStore::Write ToWrite(const std::string& name, const T& v) {
  PrefsStore::Write w;
  w.key = name;
  if constexpr (std::is_same_v<T, std::int32_t>) {
    w.type = PrefsStore::Type::Int;
    w.integer = v;
  } else if constexpr (std::is_same_v<T, float>) {
    w.type = PrefsStore::Type::Float;
    w.real = static_cast<double>(v);
  } else if constexpr (std::is_same_v<T, std::string>) {
    w.type = PrefsStore::Type::String;
    w.text = v;
  } else {
    // JSON shares the String type with plain text, so the row alone does not tell them apart;
    // FromRow finds out by parsing.
    w.type = PrefsStore::Type::String;
    w.text = v.dump();
  }
  return w;
}

// A row of our own making, or one read back: nothing when its type is not the key's.
template <class T>
std::optional<T> FromRow(const PrefsStore::Row& row) {
  using V = PrefsStore::Row::Value;
  // Both the declared type and the kind of value actually held must fit, since a row can carry one
  // type number and hold something else.
  if constexpr (std::is_same_v<T, std::int32_t>) {
    if (row.type != static_cast<int>(PrefsStore::Type::Int) || row.value != V::Integer) return std::nullopt;
    if (row.integer < std::numeric_limits<std::int32_t>::min() || row.integer > std::numeric_limits<std::int32_t>::max())
      return std::nullopt;
    return static_cast<std::int32_t>(row.integer);
  } else if constexpr (std::is_same_v<T, float>) {
    if (row.type != static_cast<int>(PrefsStore::Type::Float)) return std::nullopt;
    if (row.value == V::Real) return static_cast<float>(row.real);
    // A number without a fraction may be held as an integer; it is still a valid float.
    if (row.value == V::Integer) return static_cast<float>(row.integer);
    return std::nullopt;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (row.type != static_cast<int>(PrefsStore::Type::String) || row.value != V::Text) return std::nullopt;
    return row.text;
  } else {
    if (row.type != static_cast<int>(PrefsStore::Type::String) || row.value != V::Text) return std::nullopt;
    // The last argument turns exceptions off, so broken text gives a discarded value and not a
    // throw.
    auto j = Json::parse(row.text, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return Json(std::move(j));
  }
}

// Shows a waiting write as the row it will become, so that waiting and stored values pass the same
// FromRow checks. The `remove` flag has no place in a row: callers test it first.
PrefsStore::Row RowOf(const PrefsStore::Write& w) {
  PrefsStore::Row row;
  row.type = static_cast<int>(w.type);
  switch (w.type) {
    case PrefsStore::Type::Int:
      row.value = PrefsStore::Row::Value::Integer;
      row.integer = w.integer;
      break;
    case PrefsStore::Type::Float:
      row.value = PrefsStore::Row::Value::Real;
      row.real = w.real;
      break;
    case PrefsStore::Type::String:
      row.value = PrefsStore::Row::Value::Text;
      row.text = w.text;
      break;
  }
  return row;
}

// The fallback of a JSON key is JSON text parsed at each call; it must be valid, because this
// parse throws.
template <class T>
T DefaultOf(const SaveKey<T>& key) {
  if constexpr (std::is_same_v<T, std::string>) return std::string(key.fallback);
  else if constexpr (std::is_same_v<T, Json>) return Json::parse(key.fallback);
  else return key.fallback;
}

}  // namespace

// ---- documents ----

const PlayerDocument::Json* PlayerDocument::Entry(std::string_view key) const {
  // A document that is not an object has no entries. The pointer returned below leads into the
  // document itself and holds only until the document is changed or dropped.
  if (!value_.is_object()) return nullptr;
  auto it = value_.find(key);
  return it == value_.end() ? nullptr : &*it;
}

// A value that is not an object is thrown away to make room for entries; PlayerData::Set keeps a
// copy aside before it calls this.
void PlayerDocument::Set(std::string_view key, Json entry) {
  if (!value_.is_object()) value_ = Json::object();
  value_[std::string(key)] = std::move(entry);
  // The two flags live differently: `changed_` lasts until Stage has taken the change, `written_`
  // stays on and keeps the document through ReloadDocuments.
  written_ = changed_ = true;
}

void PlayerDocument::Replace(Json whole) {
  value_ = std::move(whole);
  // `whole_` tells Stage that the value is complete, so older entries of the device's copy must
  // not be merged back in.
  written_ = whole_ = changed_ = true;
}

// ---- the store ----

struct PlayerData::Impl {
  std::unique_ptr<PrefsStore> store;
  // Holds two lists used here: `storage`, the documents as last settled with the server, and
  // `saveStorage`, those waiting to be uploaded.
  std::unique_ptr<Storage> cache = std::make_unique<Storage>();
  std::unique_ptr<Data> params;
  // A map keeps its elements in place when others are added, so a reference from Document survives
  // the opening of more documents; erasing that document ends it.
  std::map<std::string, PlayerDocument, std::less<>> docs;
  // The frame's device writes, by key; committed together.
  std::map<std::string, PrefsStore::Write, std::less<>> pending;
  std::function<int()> gems;
  std::uint64_t commits = 0;
  double lastCheckpoint = 0;
  // In play seconds, like lastCheckpoint: both are compared with the time handed to EndFrame.
  double lastTry = 0;
  bool committedSinceCheckpoint = false;
  // While set, EndFrame spaces out its tries and WritePending does not log the same failure again.
  bool failing = false;
  std::set<std::string, std::less<>> declared;
  // Undeclared keys already reported, so that each is logged once and not at every Set.
  std::set<std::string, std::less<>> warned;
  // The device's copy of each cloud document, and the text of its row as last written.
  std::map<std::string, DeviceCopy, std::less<>> local;
  // Lets WriteCloudCopy skip a row whose text has not changed.
  std::map<std::string, std::string, std::less<>> localText;
  std::string writer;
  bool fetched = false;
};

// The order matters: Data is built on this object and the cloud copies go into the cache, so the
// store and the cache must exist first. Loading may already leave copies kept aside among the
// pending writes; they go out with the first commit.
PlayerData::PlayerData(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  for (const auto& k : AllSaveKeys()) impl_->declared.emplace(k.name);
  impl_->cache->owner = this;
  impl_->params = std::make_unique<Data>(*this);
  impl_->params->LoadLocal(false);
  LoadCloudCopies();
}

std::unique_ptr<PlayerData> PlayerData::Open(const std::filesystem::path& dataDir) {
  auto impl = std::make_unique<Impl>();
  impl->store = PrefsStore::OpenInDataDir(dataDir);
  PrefsStore& store = *impl->store;
  // A store that cannot be opened does not stop the game: the object is still built and works for
  // this run. Setting `failing` here also keeps WritePending from logging the same trouble a
  // second time.
  if (!store.persistent()) {
    impl->failing = true;
    engine::log::Error("saves: progress cannot be saved to " + store.file().string() + " (" + store.lastError() + ")" +
                       (store.reopenable() ? "; the writes wait until it opens" : ""));
  }
  return std::unique_ptr<PlayerData>(new PlayerData(std::move(impl)));
}

std::unique_ptr<PlayerData> PlayerData::InMemory() {
  auto impl = std::make_unique<Impl>();
  impl->store = PrefsStore::OpenInMemory();
  return std::unique_ptr<PlayerData>(new PlayerData(std::move(impl)));
}

// Writes what the last frame left. Stage may call the gem source here, and the commit hooks may
// run, so whatever they refer to must outlive this object.
PlayerData::~PlayerData() { Commit(); }

bool PlayerData::persistent() const { return impl_->store->persistent(); }
const std::filesystem::path& PlayerData::movedAsideTo() const { return impl_->store->movedAsideTo(); }
Data& PlayerData::params() { return *impl_->params; }
Storage& PlayerData::cache() { return *impl_->cache; }
void PlayerData::SetGemCount(std::function<int()> gems) { impl_->gems = std::move(gems); }
int PlayerData::GemCount() const { return impl_->gems ? impl_->gems() : 0; }
std::uint64_t PlayerData::commits() const { return impl_->commits; }
std::uint64_t PlayerData::sqliteCommits() const { return impl_->store->commits(); }

// Opens a document on first use and keeps it. One the cache does not have gets an element as well,
// with `loaded_` off, so the cache is not asked again until the element is dropped.
PlayerDocument& PlayerData::Document(std::string_view name) {
  auto it = impl_->docs.find(name);
  if (it != impl_->docs.end()) return it->second;
  PlayerDocument& d = impl_->docs[std::string(name)];
  d.name_ = std::string(name);
  Json v = impl_->cache->Load(d.name_);
  if (!v.is_null()) {
    d.value_ = std::move(v);
    d.loaded_ = true;
  }
  if (d.name_ == kMainDocument && !d.value_.is_object()) {
    const std::string aside = KeepAside(kMainDocument, d.value_.dump());
    engine::log::Error(std::string("saves: the document \"Main\" is ") + JsonWord(d.value_) +
                       ", not a record of entries; kept as " + aside + " and the device copies are read");
    d.value_ = Json::object();
    // Makes Stage treat it as a document that did not come from the server: new entries are laid
    // over the device's copy and do not replace it.
    d.loaded_ = false;
  }
  return d;
}

void PlayerData::ReloadDocuments() {
  for (auto it = impl_->docs.begin(); it != impl_->docs.end();) {
    // A document written in this run holds changes the cache's version may lack, so it stays. The
    // others are dropped, which ends references to them, and are loaded again at the next Document
    // call.
    if (it->second.written_) {
      ++it;
    } else {
      it = impl_->docs.erase(it);
    }
  }
}

// Tries the base name, then base.1, base.2 and so on, taking the first name that is free or
// already holds this text. A bad value met again at each read therefore uses one row, while a
// different bad value gets its own.
std::string PlayerData::KeepAside(std::string_view storedName, std::string_view text) {
  const std::string base = save_keys::Unreadable.For(storedName);
  for (int n = 0; n < 1000; ++n) {
    const std::string key = n == 0 ? base : base + "." + std::to_string(n);
    std::optional<std::string> there;
    // A waiting write outranks the stored row; a waiting removal makes the name free.
    if (auto p = impl_->pending.find(key); p != impl_->pending.end()) {
      if (!p->second.remove) there = RowText(RowOf(p->second));
    } else if (auto row = impl_->store->Read(key)) {
      there = RowText(*row);
    }
    if (!there) {
      impl_->pending[key] = ToWrite(key, std::string(text));
      return key;
    }
    if (*there == text) return key;  // kept already
  }
  return base;
}

// ---- reading ----

template <class T>
std::optional<T> PlayerData::FromDocument(const SaveKey<T>& key, const std::string& name) {
  const Json* j = nullptr;
  std::string where;
  // For a key with both bits the entry decides, and the whole document of that name is not looked
  // at.
  if (key.stores & kEntry) {
    j = Document(key.document).Entry(name);
    where = std::string(key.document) + "." + name;
  } else if (key.stores & kDocument) {
    auto& d = Document(name);
    if (d.present()) {
      j = &d.value();
    } else if (!(key.stores & (kDevice | kParams))) {
      // A document with no device copy of its own: the copy kept for upload is the device's.
      auto it = impl_->local.find(name);
      if (it != impl_->local.end() && !it->second.value.is_null()) j = &it->second.value;
    }
    where = name + ".document";
  }
  // Missing is normal and stays silent; a value of the wrong kind is kept aside and logged below.
  // Both return nothing, which sends Find on to the device.
  if (!j) return std::nullopt;
  if (auto v = FromJson<T>(*j)) return v;
  const std::string aside = KeepAside(where, j->dump());
  engine::log::Error("saves: the document's \"" + name + "\" is " + JsonWord(*j) + ", not " + TypeWord<T>() +
                     "; kept as " + aside + " and the device copy is read");
  return std::nullopt;
}

template <class T>
std::optional<T> PlayerData::FromDevice(const SaveKey<T>& key, const std::string& name) {
  // This branch returns in every case, so a key with kDevice does not reach the parameters even if
  // it has kParams too.
  if (key.stores & kDevice) {
    // Waiting writes come first, so a value set this frame reads back before it is committed.
    if (auto p = impl_->pending.find(name); p != impl_->pending.end()) {
      if (p->second.remove) return std::nullopt;
      return FromRow<T>(RowOf(p->second));
    }
    auto row = impl_->store->Read(name);
    if (!row) return std::nullopt;
    if (auto v = FromRow<T>(*row)) return v;
    const std::string aside = KeepAside(name, RowText(*row));
    // A JSON key whose row has the right type and holds text can only have failed in the parse, so
    // the log says so and does not call the row "a text".
    const bool jsonText = SaveKey<T>::type == SaveType::Json && row->type == static_cast<int>(PrefsStore::Type::String) &&
                          row->value == PrefsStore::Row::Value::Text;
    const std::string found = jsonText ? std::string("text that is not JSON")
                                       : std::string(RowWord(*row)) + " (type " + std::to_string(row->type) + ")";
    engine::log::Error("saves: \"" + name + "\" is stored as " + found + ", not " + TypeWord<T>() + "; kept as " + aside +
                       " and read as missing");
    return std::nullopt;
  }
  if (key.stores & kParams) {
    // Parameters hold numbers only; a text or JSON key finds nothing here.
    if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, float>) {
      Data& d = *impl_->params;
      // Find also leaves the position of the match in `index`, which the next line uses; no other
      // lookup may come between them.
      if (d.Find(name) < 0) return std::nullopt;
      const std::string& t = d.Params[static_cast<size_t>(d.index)].value;
      T v{};
      auto r = std::from_chars(t.data(), t.data() + t.size(), v);
      // The whole text must be used up: "12" is a number, "12abc" is refused and not read as 12.
      if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return v;
      const std::string aside = KeepAside(name, t);
      engine::log::Error("saves: the parameter \"" + name + "\" holds \"" + t + "\", not " + TypeWord<T>() +
                         "; kept as " + aside + " and read as missing");
    }
  }
  return std::nullopt;
}

template <class T>
std::optional<T> PlayerData::Find(const SaveKey<T>& key, std::string_view part) {
  const std::string name = key.For(part);
  // The device is asked both when the document lacks the value and when it holds one that cannot
  // be read.
  if (key.stores & (kEntry | kDocument))
    if (auto v = FromDocument(key, name)) return v;
  return FromDevice(key, name);
}

template <class T>
T PlayerData::Get(const SaveKey<T>& key, std::string_view part) {
  if (auto v = Find(key, part)) return *std::move(v);
  return DefaultOf(key);
}

// Follows the order of Find but tests presence only, without converting. A value reported in the
// document can still be of the wrong kind, and FindIn then returns nothing for that source.
template <class T>
PlayerData::Source PlayerData::Where(const SaveKey<T>& key, std::string_view part) {
  const std::string name = key.For(part);
  if ((key.stores & kEntry) && Document(key.document).Has(name)) return Source::Document;
  if ((key.stores & kDocument) && Document(name).present()) return Source::Document;
  if ((key.stores & kDocument) && !(key.stores & (kDevice | kParams)))
    if (auto it = impl_->local.find(name); it != impl_->local.end() && !it->second.value.is_null()) return Source::Document;
  if (key.stores & kDevice) {
    // A waiting removal ends the search, although the old row is still in the store.
    if (auto p = impl_->pending.find(name); p != impl_->pending.end()) return p->second.remove ? Source::None : Source::Device;
    if (impl_->store->HasKey(name)) return Source::Device;
  }
  if ((key.stores & kParams) && impl_->params->Find(name) >= 0) return Source::Device;
  return Source::None;
}

// Reads from the one source named, without Find's step from the document to the device.
template <class T>
std::optional<T> PlayerData::FindIn(Source from, const SaveKey<T>& key, std::string_view part) {
  const std::string name = key.For(part);
  if (from == Source::Document) return FromDocument(key, name);
  if (from == Source::Device) return FromDevice(key, name);
  return std::nullopt;
}

// ---- writing ----

template <class T>
void PlayerData::Set(const SaveKey<T>& key, std::string_view part, const std::type_identity_t<T>& value) {
  // The insert reports success just once per name, which limits the message to the first write.
  // The value is saved all the same.
  if (!impl_->declared.count(key.name) && impl_->warned.insert(std::string(key.name)).second)
    engine::log::Error("saves: \"" + std::string(key.name) + "\" is not in the table of saved keys (SaveKeys.h)");
  const std::string name = key.For(part);
  // One write per name: a second Set in the same frame replaces the first, and the store sees the
  // last value.
  if (key.stores & kDevice) impl_->pending[name] = ToWrite(name, value);
  if (key.stores & kParams) {
    if constexpr (std::is_same_v<T, std::int32_t>) impl_->params->SetInt(name, value);
    else if constexpr (std::is_same_v<T, float>) impl_->params->SetFloat(name, value);
  }
  if (key.stores & kEntry) {
    PlayerDocument& doc = Document(key.document);
    // Has to come before doc.Set, which would discard the old value.
    if (doc.present() && !doc.value().is_object()) {  // a document of entries that is something else
      const std::string aside = KeepAside(doc.name() + ".document", doc.value().dump());
      engine::log::Error("saves: the document \"" + doc.name() + "\" is " + JsonWord(doc.value()) +
                         ", not a record of entries; kept as " + aside);
    }
    doc.Set(name, Json(value));
  }
  if (key.stores & kDocument) Document(name).Replace(Json(value));
}

// The four value types of the table.
template std::optional<std::int32_t> PlayerData::Find(const IntKey&, std::string_view);
template std::optional<float> PlayerData::Find(const FloatKey&, std::string_view);
template std::optional<std::string> PlayerData::Find(const TextKey&, std::string_view);
template std::optional<Json> PlayerData::Find(const JsonKey&, std::string_view);
// The template bodies are in this file, so other files can link only to the types listed here; a
// new value type needs a line for each method.
template std::int32_t PlayerData::Get(const IntKey&, std::string_view);
template float PlayerData::Get(const FloatKey&, std::string_view);
template std::string PlayerData::Get(const TextKey&, std::string_view);
template Json PlayerData::Get(const JsonKey&, std::string_view);
template PlayerData::Source PlayerData::Where(const IntKey&, std::string_view);
template PlayerData::Source PlayerData::Where(const FloatKey&, std::string_view);
template PlayerData::Source PlayerData::Where(const TextKey&, std::string_view);
template PlayerData::Source PlayerData::Where(const JsonKey&, std::string_view);
template std::optional<std::int32_t> PlayerData::FindIn(Source, const IntKey&, std::string_view);
template std::optional<float> PlayerData::FindIn(Source, const FloatKey&, std::string_view);
template std::optional<std::string> PlayerData::FindIn(Source, const TextKey&, std::string_view);
template std::optional<Json> PlayerData::FindIn(Source, const JsonKey&, std::string_view);
template void PlayerData::Set(const IntKey&, std::string_view, const std::int32_t&);
template void PlayerData::Set(const FloatKey&, std::string_view, const float&);
template void PlayerData::Set(const TextKey&, std::string_view, const std::string&);
template void PlayerData::Set(const JsonKey&, std::string_view, const Json&);

// ---- the frame's transaction ----

bool PlayerData::pending() const {
  if (!impl_->pending.empty() || impl_->params->dirty()) return true;
  for (const auto& [name, d] : impl_->docs)
    if (d.changed_) return true;
  return false;
}

bool PlayerData::savingFails() const { return impl_->failing; }

// Unlike EndFrame it does not wait out the retry interval: a store that can be reopened is tried
// at once.
void PlayerData::Commit() {
  if (impl_->store->reopenable()) impl_->store->Reopen();
  Stage();
  WritePending();
}

// The values that are gathered once per frame join the frame's writes.
void PlayerData::Stage() {
  if (impl_->params->dirty()) impl_->params->Save(GemCount());
  // A changed document is serialised once per frame, however many entries changed.
  for (auto& [name, d] : impl_->docs) {
    if (!d.changed_) continue;
    // From here on the cloud copy's `pending` flag carries the change; a later Set turns this one
    // on again.
    d.changed_ = false;
    auto& copy = impl_->local[name];
    // A document of entries that did not come from the server holds only this run's entries:
    // what goes up is the device's whole copy with them written over it.
    Json full = d.value_;
    // With {"a":1,"b":2} on the device and only b set to 3 in this run, {"a":1,"b":3} goes up. A
    // loaded or wholly replaced document is already complete and goes as it is.
    if (!d.loaded_ && !d.whole_ && copy.value.is_object() && d.value_.is_object()) {
      full = copy.value;
      for (auto it = d.value_.begin(); it != d.value_.end(); ++it) full[it.key()] = it.value();
    }
    impl_->cache->Save(name, full);
    copy.value = std::move(full);
    // Stored with the copy, so an upload still owed when the game ends is queued again by
    // LoadCloudCopies in the next run.
    copy.pending = true;
    // Only adds the row to the pending writes, so it is committed in one batch with the device
    // values set in the same frame.
    WriteCloudCopy(name);
  }
}

void PlayerData::WritePending() {
  if (impl_->pending.empty()) {
    // Nothing to write proves nothing; a store that is not the file still cannot save.
    if (impl_->failing && impl_->store->persistent()) impl_->failing = false;
    return;
  }
  // The number is kept only when the batch goes through; a refused batch passes the same number to
  // beforeCommit at the next try.
  const std::uint64_t n = impl_->commits + 1;
  if (beforeCommit) beforeCommit(n);
  std::vector<PrefsStore::Write> writes;
  writes.reserve(impl_->pending.size());
  for (auto& [key, w] : impl_->pending) writes.push_back(w);
  // A batch that fails leaves the store as it was; every write stays pending for the next try.
  PrefsStore& store = *impl_->store;
  const bool wrote = store.WriteAll(writes);
  // A store in memory by request (tests) saves; one standing in for an unreachable file does not.
  const bool saved = wrote && (store.persistent() || store.file().empty());
  if (!saved) {
    // Logged when saving starts to fail, not at each retry.
    if (!impl_->failing)
      engine::log::Error("saves: " + std::to_string(writes.size()) + " values could not be written to " +
                         store.file().string() + " (" + store.lastError() +
                         "); they stay pending and are written at the next try");
    impl_->failing = true;
    // Written to memory (the file could not be created): they live this run only.
    if (!wrote) return;
  } else if (impl_->failing) {
    engine::log::Info("saves: the device store takes writes again");
    impl_->failing = false;
  }
  impl_->pending.clear();
  impl_->commits = n;
  impl_->committedSinceCheckpoint = true;
  if (afterCommit) afterCommit(n);
}

void PlayerData::EndFrame(double playSeconds) {
  // Runs even while saving fails, so changed documents still reach the upload queue every frame.
  Stage();
  // While saving fails, the store is tried every few seconds, not every frame.
  if (!impl_->failing || playSeconds - impl_->lastTry >= kRetryEvery) {
    impl_->lastTry = playSeconds;
    if (impl_->failing && impl_->store->reopenable()) impl_->store->Reopen();
    WritePending();
  }
  // Needs both a commit since the last checkpoint and enough play time. The time is noted even if
  // the checkpoint did not succeed, so the next try comes a full interval later.
  if (impl_->committedSinceCheckpoint && playSeconds - impl_->lastCheckpoint >= kCheckpointEvery) {
    Checkpoint();
    impl_->lastCheckpoint = playSeconds;
  }
}

void PlayerData::Checkpoint() {
  // The flag stays on after a failure, which is what makes EndFrame try again.
  if (impl_->store->Checkpoint()) impl_->committedSinceCheckpoint = false;
}

// ---- upload ----

std::vector<std::string> PlayerData::DocumentsToUpload() const {
  // Joins the queue with documents changed but not yet staged; the set names a document found in
  // both once.
  std::set<std::string> names;
  for (const auto& r : impl_->cache->saveStorage) names.insert(r.Key);
  for (const auto& [name, d] : impl_->docs)
    if (d.changed_) names.insert(name);
  return {names.begin(), names.end()};
}

std::vector<StorageRecord> PlayerData::BeforeUpload() {
  // Stages this frame's changes into the queue and writes them to the device before they are sent.
  Commit();
  // A copy: the queue itself stays as it is until Uploaded, so a failed upload loses nothing.
  std::vector<StorageRecord> out = impl_->cache->saveStorage;
  for (auto& r : out) {
    auto it = impl_->local.find(r.Key);
    // One above the last known revision: 4 is sent as 5, a document without a copy as 1. The
    // stored revision is not raised here, so a repeated try carries the same number.
    r.Revision = (it == impl_->local.end() ? 0 : it->second.revision) + 1;
    r.PermissionRead = Storage::ReadPermission(r.Key);
  }
  return out;
}

void PlayerData::Uploaded(const std::vector<StorageRecord>& sent) {
  auto& waiting = impl_->cache->saveStorage;
  for (const auto& r : sent) {
    auto& copy = impl_->local[r.Key];
    // The larger one wins, so a late answer cannot take the revision back.
    copy.revision = std::max(copy.revision, r.Revision);
    auto it = std::find_if(waiting.begin(), waiting.end(), [&](const StorageRecord& w) { return w.Key == r.Key; });
    // Changed while the upload ran: it goes again, one revision on.
    const bool same = it == waiting.end() || it->Value == r.Value;
    // If revision 5 was sent and the value changed meanwhile, the copy moves to revision 5 but
    // stays queued and pending, and the next BeforeUpload sends it as 6.
    if (it != waiting.end() && same) waiting.erase(it);
    if (same) copy.pending = false;
    WriteCloudCopy(r.Key);
  }
}

// Builds the sent records from what waits now. Because BeforeUpload commits first, a change made
// just before this call counts as uploaded too.
void PlayerData::Uploaded(const std::vector<std::string>& names) {
  std::set<std::string, std::less<>> done(names.begin(), names.end());
  std::vector<StorageRecord> sent;
  for (const auto& r : BeforeUpload())
    if (done.count(r.Key)) sent.push_back(r);
  Uploaded(sent);
}

// ---- the cloud copies ----

void PlayerData::LoadCloudCopies() {
  const std::string prefix = save_keys::CloudCopy.For();
  for (const auto& key : impl_->store->Keys()) {
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    if (key.rfind(prefix, 0) != 0) continue;
    const std::string name = key.substr(prefix.size());
    if (name.empty() || name.find(".unreadable") != std::string::npos) continue;
    auto row = impl_->store->Read(key);
    std::optional<Json> j = row ? FromRow<Json>(*row) : std::nullopt;
    DeviceCopy copy;
    // The tests run left to right, so each field is known to exist before its type is looked at;
    // the get calls below would throw on a wrong type.
    bool ok = j && j->is_object() && j->contains("value") && j->contains("pending") && (*j)["pending"].is_boolean() &&
              j->contains("revision") && (*j)["revision"].is_number_integer();
    if (ok) {
      copy.value = (*j)["value"];
      copy.revision = (*j)["revision"].get<std::int64_t>();
      copy.pending = (*j)["pending"].get<bool>();
      ok = copy.revision >= 0;
    }
    if (!ok) {
      const std::string aside = KeepAside(key, row ? RowText(*row) : std::string());
      engine::log::Error("saves: \"" + key + "\" is not a cloud document's copy; kept as " + aside +
                         " and the server's copy is taken");
      continue;
    }
    impl_->localText[name] = row->text;
    // Must precede the move of `copy` on the next line.
    if (copy.pending) impl_->cache->Queue(name, copy.value);
    impl_->local[name] = std::move(copy);
  }
}

void PlayerData::WriteCloudCopy(const std::string& name) {
  const auto& copy = impl_->local[name];
  Json row = Json::object();
  row["revision"] = copy.revision;
  row["pending"] = copy.pending;
  row["value"] = copy.value;
  std::string text = row.dump();
  auto& last = impl_->localText[name];
  // Staging, adopting and upload answers all come through here, often with nothing new; equal text
  // costs no device write.
  if (last == text) return;
  const std::string key = save_keys::CloudCopy.For(name);
  impl_->pending[key] = ToWrite(key, std::string(text));
  last = std::move(text);
}

namespace {
// A value of the document as the device row of a key of that type, or nothing when it is not one.
std::optional<PrefsStore::Write> DeviceWriteOf(const SaveKeyInfo& info, const std::string& name, const Json& v) {
  switch (info.type) {
    case SaveType::Int:
      if (auto i = FromJson<std::int32_t>(v)) return ToWrite(name, *i);
      return std::nullopt;
    case SaveType::Float:
      if (auto f = FromJson<float>(v)) return ToWrite(name, *f);
      return std::nullopt;
    case SaveType::Text:
      if (auto t = FromJson<std::string>(v)) return ToWrite(name, *t);
      return std::nullopt;
    case SaveType::Json:
      if (v.is_null()) return std::nullopt;
      return ToWrite(name, v);
  }
  return std::nullopt;
}
}  // namespace

// Brings the device rows of keys kept in both places into line with an adopted document, so
// reading from either gives the same value. An entry that does not fit its key's type leaves the
// old row, as does one the document lacks.
void PlayerData::SyncDeviceCopies(const std::string& document, const Json& value) {
  for (const auto& info : AllSaveKeys()) {
    if (!(info.stores & kDevice)) continue;
    if ((info.stores & kDocument) && info.Matches(document)) {
      if (auto w = DeviceWriteOf(info, document, value)) impl_->pending[document] = *w;
    }
    if ((info.stores & kEntry) && info.document == document && value.is_object()) {
      for (auto it = value.begin(); it != value.end(); ++it)
        if (info.Matches(it.key()))
          if (auto w = DeviceWriteOf(info, it.key(), it.value())) impl_->pending[it.key()] = *w;
    }
  }
}

std::vector<std::string> PlayerData::AdoptFetched(const std::vector<FetchedDocument>& fetched) {
  // Puts this run's changes into the `local` copies first; otherwise the comparison below would
  // miss them.
  Commit();
  std::map<std::string, ServerCopy, std::less<>> server;
  for (const auto& f : fetched) {
    auto j = Json::parse(f.text, nullptr, false);
    // A reply that cannot be used is skipped, which leaves that document as if the server had
    // none.
    if (j.is_discarded() || !j.is_object() || !j.contains("value")) {
      engine::log::Error("saves: the server's \"" + f.key + "\" is not a document; the device's copy is kept");
      continue;
    }
    ServerCopy c;
    c.value = j["value"];
    // A missing, negative or non-integer revision leaves the field's default in place.
    if (auto r = j.find("revision"); r != j.end() && r->is_number_integer() && r->get<std::int64_t>() >= 0)
      c.revision = r->get<std::int64_t>();
    if (auto w = j.find("writer"); w != j.end() && w->is_string()) c.writer = w->get<std::string>();
    server[f.key] = std::move(c);
  }
  // Names from both sides, so a document that only the device or only the server has is settled as
  // well.
  std::set<std::string, std::less<>> names;
  for (const auto& [name, c] : impl_->local) names.insert(name);
  for (const auto& [name, c] : server) names.insert(name);
  const std::string me = CloudWriter();
  auto& waiting = impl_->cache->saveStorage;
  std::vector<StorageRecord> cached;
  std::vector<std::string> replaced;
  for (const auto& name : names) {
    auto l = impl_->local.find(name);
    auto r = server.find(name);
    // A copy without a value counts as none. The pointer leads into `local` itself, so changes
    // made through it are kept.
    DeviceCopy* device = l == impl_->local.end() || l->second.value.is_null() ? nullptr : &l->second;
    const ServerCopy* theirs = r == server.end() ? nullptr : &r->second;
    const CopyChoice choice = ChooseCopy(device, theirs, me);
    const Json* kept = nullptr;
    if (choice.server && theirs) {
      if (choice.conflict) {
        // Uses `device` without a test: a conflict means the device had a changed copy of its own.
        const std::string aside = KeepAside(save_keys::CloudCopy.For(name), Storage::WrapperText(device->value));
        engine::log::Error("saves: the server holds a later \"" + name + "\" (revision " + std::to_string(theirs->revision) +
                           ") than the one this device changed (revision " + std::to_string(device->revision) +
                           "); the server's is kept and this device's changes are kept as " + aside);
      }
      // Must be worked out before the assignment below, which overwrites the very copy `device`
      // points to.
      const bool differs = !device || !SameDocument(device->value, theirs->value);
      DeviceCopy& copy = impl_->local[name];
      copy = {theirs->value, choice.revision, false};
      // The queued upload held the version that was not chosen; left in place it would go up over
      // the server's.
      std::erase_if(waiting, [&](const StorageRecord& w) { return w.Key == name; });
      if (differs) {
        SyncDeviceCopies(name, copy.value);
        // Only documents this run has opened are reported. Their open versions still hold the old
        // values until the caller has them dropped and loaded again.
        if (impl_->docs.count(name)) replaced.push_back(name);
      }
      kept = &copy.value;
    } else if (device) {
      device->revision = choice.revision;
      device->pending = choice.pending;
      if (choice.pending)
        impl_->cache->Queue(name, device->value);
      else
        std::erase_if(waiting, [&](const StorageRecord& w) { return w.Key == name; });
      kept = &device->value;
    }
    // Neither side has a value, for example an empty device copy of a document the server did not
    // send.
    if (!kept) continue;
    WriteCloudCopy(name);
    StorageRecord rec;
    rec.Key = name;
    rec.Value = Storage::WrapperText(*kept);
    rec.PermissionRead = Storage::ReadPermission(name);
    cached.push_back(std::move(rec));
  }
  // Replaced as a whole, so documents from an earlier fetch that were not kept this time
  // disappear.
  impl_->cache->storage = std::move(cached);
  impl_->fetched = true;
  // Writes the adopted copies, the device rows brought into line and anything kept aside together.
  Commit();
  return replaced;
}

bool PlayerData::cloudFetched() const { return impl_->fetched; }
void PlayerData::MarkCloudFetched() { impl_->fetched = true; }

const std::string& PlayerData::CloudWriter() {
  if (!impl_->writer.empty()) return impl_->writer;
  // An empty stored mark counts as none, and a new one is drawn.
  if (auto row = RawString(save_keys::CloudWriter.For()); row && !row->empty()) {
    impl_->writer = *row;
    return impl_->writer;
  }
  std::random_device rd;
  static const char* hex = "0123456789abcdef";
  std::string mark;
  // Sixteen hex digits of four random bits each give 64 bits, enough to tell devices apart without
  // asking the server.
  for (int i = 0; i < 16; ++i) mark += hex[rd() & 15];
  impl_->writer = mark;
  Set(save_keys::CloudWriter, mark);
  return impl_->writer;
}

std::int64_t PlayerData::CloudRevision(std::string_view document) const {
  auto it = impl_->local.find(document);
  // 0 stands for a document without a copy, which agrees with BeforeUpload numbering its first
  // upload 1.
  return it == impl_->local.end() ? 0 : it->second.revision;
}

// Drops written documents too, unlike ReloadDocuments. Changes not yet staged go with them, so a
// Commit must come first if they matter.
void PlayerData::ForgetDocuments() { impl_->docs.clear(); }

std::vector<std::string> PlayerData::DeviceKeys() const {
  std::set<std::string> keys;
  for (auto& k : impl_->store->Keys()) keys.insert(k);
  // Lays the waiting writes over the stored keys, so the list shows the store as it will be after
  // the next commit, sorted and without duplicates.
  for (const auto& [key, w] : impl_->pending) {
    if (w.remove)
      keys.erase(key);
    else
      keys.insert(key);
  }
  return {keys.begin(), keys.end()};
}

namespace {
// Looks in the same order as FromDevice, but a row of another type gives nothing without being
// logged or kept aside.
template <class T>
std::optional<T> RawRead(const std::map<std::string, PrefsStore::Write, std::less<>>& pending, const PrefsStore& store,
                         std::string_view name) {
  if (auto p = pending.find(name); p != pending.end()) {
    if (p->second.remove) return std::nullopt;
    return FromRow<T>(RowOf(p->second));
  }
  auto row = store.Read(name);
  return row ? FromRow<T>(*row) : std::nullopt;
}
}  // namespace

bool PlayerData::RawHas(std::string_view name) const {
  // Presence only: a row of any type counts, and a waiting removal hides the stored one.
  if (auto p = impl_->pending.find(name); p != impl_->pending.end()) return !p->second.remove;
  return impl_->store->HasKey(name);
}
std::optional<std::string> PlayerData::RawString(std::string_view name) const {
  return RawRead<std::string>(impl_->pending, *impl_->store, name);
}
std::optional<std::int32_t> PlayerData::RawInt(std::string_view name) const {
  return RawRead<std::int32_t>(impl_->pending, *impl_->store, name);
}
std::optional<float> PlayerData::RawFloat(std::string_view name) const {
  return RawRead<float>(impl_->pending, *impl_->store, name);
}
// Writes the device row alone: no document or parameter follows, and the key need not be in the
// table.
void PlayerData::RawSet(std::string_view name, const std::string& value) {
  impl_->pending[std::string(name)] = ToWrite(std::string(name), value);
}
void PlayerData::RawSet(std::string_view name, std::int32_t value) {
  impl_->pending[std::string(name)] = ToWrite(std::string(name), value);
}
void PlayerData::RawSet(std::string_view name, float value) {
  impl_->pending[std::string(name)] = ToWrite(std::string(name), value);
}
void PlayerData::RawRemove(std::string_view name) {
  PrefsStore::Write w;
  w.key = std::string(name);
  // The removal is kept as a write of its own. Merely erasing the pending element would let the
  // stored row show through again until the commit.
  w.remove = true;
  impl_->pending[w.key] = w;
}
