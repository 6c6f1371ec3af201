#include "game/online/Data.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/PrefsStore.h"
#include "game/base/PerGame.h"
#include "game/base/Services.h"
#include "game/base/tools/StringCompressor.h"

namespace {
const bool registered = PerGame::OnReset(&Data::ResetStatics);
}  // namespace

using Korvel::Compress::String::StringCompressor;

namespace {
engine::platform::PrefsStore* Prefs() { return GameServices::Get().prefs; }

std::string FloatText(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// A stored value that cannot be read is kept beside the store, never thrown away.
void KeepUnreadable(const std::string& what, const std::string& text) {
  std::string key = "Data.unreadable";
  if (auto* p = Prefs()) {
    for (int n = 1; p->HasKey(key) && n < 1000; ++n) key = "Data.unreadable." + std::to_string(n);
    p->SetString(key, text);
  }
  engine::log::Error("Data: " + what + "; the player data starts from defaults and the unreadable value is kept as " + key);
}
}  // namespace

Data* Data::instance() {
  if (!init) {
    init = true;
    auto* scene = engine::Scene::Current();
    if (scene) {
      Data* found = scene->FindObjectOfType<Data>(true);
      if (!found) {
        auto* obj = scene->CreateObject("Data");
        found = obj->AddComponent<Data>();
      }
      _instance = found;
      // Desktop and Android both keep the parameter list on the device.
      found->LoadLocal(false);
    }
  }
  return _instance;
}

void Data::OnEnable() {
  instance();
  _instance = this;
}

void Data::Start() { scene().DontDestroyOnLoad(&gameObject()); }

void Data::SetString(const std::string& _key, const std::string& _Value) {
  if (auto* p = Prefs()) p->SetString(_key, _Value);
}

std::string Data::GetString(const std::string& _key, const std::string& _DefaultValue) {
  auto* p = Prefs();
  if (!p || !p->HasKey(_key)) return _DefaultValue;
  return p->GetString(_key, _DefaultValue);
}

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
  if (Find(_key) >= 0)
    Params[index].value = std::to_string(_Value);
  else
    Params.push_back({_key, std::to_string(_Value)});
}

void Data::SetFloat(const std::string& _key, float _Value) {
  if (Find(_key) >= 0)
    Params[index].value = FloatText(_Value);
  else
    Params.push_back({_key, FloatText(_Value)});
}

int Data::GetInt(const std::string& _key, int _DefaultValue) {
  if (Find(_key) < 0) return _DefaultValue;
  const std::string& t = Params[index].value;
  int v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) {
    engine::log::Error("Data: " + _key + " is not a whole number: " + t);
    return _DefaultValue;
  }
  return v;
}

float Data::GetFloat(const std::string& _key, float _DefaultValue) {
  if (Find(_key) < 0) return _DefaultValue;
  const std::string& t = Params[index].value;
  float v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) {
    engine::log::Error("Data: " + _key + " is not a number: " + t);
    return _DefaultValue;
  }
  return v;
}

std::string Data::ParamsJson() const {
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  for (auto& p : Params) {
    nlohmann::ordered_json e;
    e["key"] = p.key;
    e["value"] = p.value;
    arr.push_back(std::move(e));
  }
  return arr.dump();
}

void Data::Save(int gem) {
  engine::log::Info("---> Save Data");
  DataServer ds;
  ds.score = 0;
  ds.gem = gem;
  ds.saveData = StringCompressor::CompressString(ParamsJson());
  nlohmann::ordered_json j;
  j["score"] = ds.score;
  j["gem"] = ds.gem;
  j["saveData"] = ds.saveData;
  SetString("Data", j.dump());
}

bool Data::LoadFromText(const std::string& text) {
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
  if (saveData.empty()) return true;
  auto decoded = StringCompressor::TryDecompressString(saveData);
  if (!decoded) {
    KeepUnreadable("the stored saveData does not decode", text);
    return false;
  }
  if (decoded->empty()) return true;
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
    std::string value = e.contains("value") && e["value"].is_string() ? e["value"].get<std::string>() : "";
    loaded.push_back({e["key"].get<std::string>(), value});
  }
  Params = std::move(loaded);
  return true;
}

void Data::LoadLocal(bool _LoadScene) {
  std::string text = GetString("Data", "");
  if (text.empty()) text = kDefaultText;
  LoadFromText(text);
  (void)_LoadScene;  // one scene on desktop: the game scene is built right after the boot
}

void Data::LoadGameData(const std::string& _data) { LoadFromText(_data.empty() ? std::string(kDefaultText) : _data); }
