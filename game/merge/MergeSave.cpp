#include "game/merge/MergeSave.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/text/Utf8.h"

namespace merge_save {

namespace {

float FiniteOrNaN(const nlohmann::ordered_json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return std::numeric_limits<float>::quiet_NaN();
  const double v = it->get<double>();
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(v);
}

template <class T>
T Member(const nlohmann::ordered_json& j, const char* key, T fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if constexpr (std::is_same_v<T, std::string>) {
    return it->is_string() ? it->get<std::string>() : fallback;
  } else if constexpr (std::is_integral_v<T>) {
    if (it->is_number_integer()) {
      const auto v = it->get<long long>();
      if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return fallback;
      return static_cast<T>(v);
    }
    if (it->is_number_float()) {
      const double v = it->get<double>();
      if (!std::isfinite(v) || v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return fallback;
      return static_cast<T>(v);
    }
    return fallback;
  } else {
    if (!it->is_number()) return fallback;
    const double v = it->get<double>();
    return std::isfinite(v) ? static_cast<T>(v) : fallback;
  }
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool Unprintable(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return true;           // C0, DEL, C1
  if (c >= 0x202A && c <= 0x202E) return true;                      // embeddings and overrides
  if (c >= 0x2066 && c <= 0x2069) return true;                      // isolates
  if (c == 0x200E || c == 0x200F || c == 0x061C) return true;       // direction marks
  if (c == 0x2028 || c == 0x2029) return true;                      // line and paragraph breaks
  if (c == 0xFEFF || c == 0xFFFD) return true;                      // byte-order mark, broken bytes
  return false;
}

}  // namespace

nlohmann::ordered_json ArmyToJson(const std::vector<SoldierSaveData>& army) {
  auto a = nlohmann::ordered_json::array();
  for (auto& s : army) {
    nlohmann::ordered_json r = nlohmann::ordered_json::object();
    r["name"] = s.name;
    r["x"] = s.x;
    r["y"] = s.y;
    a.push_back(std::move(r));
  }
  return a;
}

nlohmann::ordered_json ProfileToJson(const MergeProfileData& p) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["username"] = p.username;
  j["avatarId"] = p.avatarId;
  j["leage"] = p.leage;
  j["hp"] = p.hp;
  j["damage"] = p.damage;
  j["cup"] = p.cup;
  return j;
}

std::vector<SoldierSaveData> ArmyFromJson(const nlohmann::ordered_json& j, bool* ok) {
  std::vector<SoldierSaveData> out;
  if (ok) *ok = j.is_array();
  if (!j.is_array()) return out;
  for (auto& r : j) {
    if (!r.is_object()) continue;
    auto name = r.find("name");
    if (name == r.end() || !name->is_string()) continue;
    out.push_back({name->get<std::string>(), FiniteOrNaN(r, "x"), FiniteOrNaN(r, "y")});
  }
  return out;
}

MergeProfileData ProfileFromJson(const nlohmann::ordered_json& j) {
  MergeProfileData p;
  if (!j.is_object()) return p;
  p.username = Member<std::string>(j, "username", p.username);
  p.avatarId = Member<int>(j, "avatarId", p.avatarId);
  p.leage = Member<std::string>(j, "leage", p.leage);
  p.hp = Member<float>(j, "hp", p.hp);
  p.damage = Member<float>(j, "damage", p.damage);
  p.cup = Member<int>(j, "cup", p.cup);
  return p;
}

std::vector<SoldierSaveData> SanitizeEnemyArmy(const nlohmann::ordered_json& j,
                                               const std::function<bool(const std::string&)>& known,
                                               const EnemyArea& area, size_t maxCount) {
  std::vector<SoldierSaveData> out;
  for (auto& s : ArmyFromJson(j)) {
    if (out.size() >= maxCount) break;
    if (known && !known(s.name)) continue;
    if (!std::isfinite(s.x) || !std::isfinite(s.y)) continue;
    // Their board is our enemy half: mirror across x = 0, then keep it inside the area.
    s.x = engine::Clamp(-s.x, area.minX, area.maxX);
    s.y = engine::Clamp(s.y, area.minY, area.maxY);
    out.push_back(std::move(s));
  }
  return out;
}

MergeProfileData SanitizeProfile(const nlohmann::ordered_json& j) {
  MergeProfileData p = ProfileFromJson(j);
  p.username = PlainName(p.username);
  p.leage = PlainName(p.leage);
  p.hp = engine::Clamp(p.hp, 0.f, 1000.f);
  p.damage = engine::Clamp(p.damage, 0.f, 1000.f);
  if (p.cup < 0) p.cup = 0;
  if (p.cup > 1000000000) p.cup = 1000000000;
  if (p.avatarId < 0) p.avatarId = 0;
  return p;
}

std::string PlainName(const std::string& text, size_t maxCodePoints) {
  const auto decoded = engine::text::DecodeUtf8(text);
  std::string out;
  size_t kept = 0;
  for (char32_t c : decoded.codepoints) {
    if (kept >= maxCodePoints) break;
    if (Unprintable(c)) continue;
    AppendUtf8(out, c);
    ++kept;
  }
  // Leading and trailing blanks would only shift the text in its box.
  const auto first = out.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const auto last = out.find_last_not_of(' ');
  return out.substr(first, last - first + 1);
}

std::string FormatN2(double value) {
  if (!std::isfinite(value)) return "0.00";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", std::fabs(value));
  std::string s(buf);
  const auto dot = s.find('.');
  std::string whole = s.substr(0, dot);
  std::string grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  const bool negative = value < 0 && s != "0.00";
  return (negative ? "-" : "") + grouped + s.substr(dot);
}

}  // namespace merge_save
