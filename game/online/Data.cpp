/*
 * Holds the game's parameters as key and text pairs and moves them to and from one stored JSON
 * value. The setters and getters go through Find, and a setter marks the list dirty only when its
 * text really changes. Save compresses the list into saveData, hands the whole value to the owner
 * and clears the mark; LoadFromText walks the same way back. A loaded list replaces Params only
 * once it has been read to its end, and text that cannot be read is first kept aside through the
 * owner.
 */
#include "game/online/Data.h"

#include <nlohmann/json.hpp>

#include <charconv>

#include "engine/core/Log.h"
#include "engine/platform/CompressedText.h"
#include "game/base/Services.h"
#include "game/online/PlayerData.h"

namespace {
// Gives the shortest text that reads back as the same float, free of the locale: 0.1f becomes
// "0.1". to_chars writes no closing zero, so the end pointer bounds the string.
std::string FloatText(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
}  // namespace

Data* Data::instance() {
  auto* player = GameServices::Get().player;
  return player ? &player->params() : nullptr;
}

// A stored value that cannot be read is kept beside the store, never thrown away.
void Data::KeepUnreadable(const std::string& what, const std::string& text) {
  const std::string key = owner_.KeepAside("Data", text);
  engine::log::Error("Data: " + what + "; the player data starts from defaults and the unreadable value is kept as " + key);
}

// Leaves its result in index as well, which the setters and getters use right after; the next Find
// overwrites it. With duplicate keys the first one counts.
int Data::Find(const std::string& _key) {
  index = -1;
  for (size_t i = 0; i < Params.size(); ++i)
    if (Params[i].key == _key) {
      index = static_cast<int>(i);
      break;
    }
  return index;
}

void Data::SetInt(const std::string& _key, int _Value) {
  const std::string text = std::to_string(_Value);
  if (Find(_key) >= 0) {
    // Storing the same value again must not set dirty_, or an unchanged list would be written once
    // more.
    if (Params[index].value == text) return;
    Params[index].value = text;
  } else {
    Params.push_back({_key, text});
  }
  dirty_ = true;
}

void Data::SetFloat(const std::string& _key, float _Value) {
  const std::string text = FloatText(_Value);
  if (Find(_key) >= 0) {
    if (Params[index].value == text) return;
    Params[index].value = text;
  } else {
    Params.push_back({_key, text});
  }
  dirty_ = true;
}

int Data::GetInt(const std::string& _key, int _DefaultValue) {
  if (Find(_key) < 0) return _DefaultValue;
  const std::string& t = Params[index].value;
  int v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text has to be a number: "12" gives 12, while "12a", "1.5", an empty text and
  // "3000000000", which overflows int, all give the default. The entry itself stays until the next
  // set.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) {
    const std::string aside = owner_.KeepAside(_key, t);
    engine::log::Error("Data: " + _key + " is not a whole number: " + t + "; kept as " + aside);
    return _DefaultValue;
  }
  return v;
}

float Data::GetFloat(const std::string& _key, float _DefaultValue) {
  if (Find(_key) < 0) return _DefaultValue;
  const std::string& t = Params[index].value;
  float v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // Texts written by SetInt pass here too: "3" reads as 3.0.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) {
    const std::string aside = owner_.KeepAside(_key, t);
    engine::log::Error("Data: " + _key + " is not a number: " + t + "; kept as " + aside);
    return _DefaultValue;
  }
  return v;
}

std::string Data::ParamsJson() const {
  // The ordered form keeps "key" before "value", and the array follows Params, so an unchanged
  // list gives the same text.
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  for (auto& p : Params) {
    nlohmann::ordered_json e;
    e["key"] = p.key;
    e["value"] = p.value;
    arr.push_back(std::move(e));
  }
  return arr.dump();
}

void Data::Save() { Save(owner_.GemCount()); }

void Data::Save(int gem) {
  engine::log::Info("---> Save Data");
  DataServer ds;
  ds.score = 0;
  ds.gem = gem;
  ds.saveData = engine::platform::CompressText(ParamsJson());
  nlohmann::ordered_json j;
  j["score"] = ds.score;
  j["gem"] = ds.gem;
  j["saveData"] = ds.saveData;
  owner_.Set(save_keys::ParamList, j.dump());
  // Cleared only after the value has been handed to the owner.
  dirty_ = false;
}

// Returns false when the text is unreadable, and Params then still hold what they held before.
bool Data::LoadFromText(const std::string& text) {
  // Parsing with exceptions off turns bad input into a discarded value, tested on the next line.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    KeepUnreadable("the stored \"Data\" is not JSON", text);
    return false;
  }
  std::string saveData;
  if (j.contains("saveData")) {
    if (!j["saveData"].is_string()) {
      KeepUnreadable("the stored \"Data\" has no readable saveData", text);
      return false;
    }
    saveData = j["saveData"].get<std::string>();
  }
  // An empty saveData is a valid store with no list in it; kDefaultText takes this way out.
  if (saveData.empty()) return true;
  auto decoded = engine::platform::TryDecompressText(saveData, kMaxListText);
  if (!decoded) {
    KeepUnreadable("the stored saveData does not decode (or states a length above " + std::to_string(kMaxListText) +
                       " bytes)",
                   text);
    return false;
  }
  if (decoded->empty()) return true;
  // An empty object stands for an empty list. It is caught here because the check below accepts
  // only arrays.
  if (*decoded == "{}") {
    Params.clear();
    return true;
  }
  auto list = nlohmann::json::parse(*decoded, nullptr, false);
  if (list.is_discarded() || !list.is_array()) {
    KeepUnreadable("the stored parameter list is not a JSON list", text);
    return false;
  }
  std::vector<StringClass> loaded;
  for (auto& e : list) {
    if (!e.is_object() || !e.contains("key") || !e["key"].is_string()) {
      KeepUnreadable("the stored parameter list has an entry without a key", text);
      return false;
    }
    if (!e.contains("value") || !e["value"].is_string()) {
      // The entry stays (its owner reads the default and writes anew); the list is kept as it was.
      const std::string aside = owner_.KeepAside("Data", text);
      engine::log::Error("Data: the parameter " + e["key"].get<std::string>() + " has no text value; kept as " + aside);
    }
    // A missing value becomes an empty text, which GetInt and GetFloat cannot parse, so they
    // return their defaults.
    std::string value = e.contains("value") && e["value"].is_string() ? e["value"].get<std::string>() : "";
    loaded.push_back({e["key"].get<std::string>(), value});
  }
  Params = std::move(loaded);
  return true;
}

void Data::LoadLocal(bool _LoadScene) {
  std::string text = owner_.Get(save_keys::ParamList);
  if (text.empty()) text = kDefaultText;
  LoadFromText(text);
  // The list now mirrors the store, so there is nothing to write back.
  dirty_ = false;
  (void)_LoadScene;  // one scene on desktop: the game scene is built right after the boot
}

void Data::LoadGameData(const std::string& _data) {
  LoadFromText(_data.empty() ? std::string(kDefaultText) : _data);
}
