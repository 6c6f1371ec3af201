/*
 * Converts the army and the merge profile between their structs and JSON, with a lenient way in
 * and a strict one. The FromJson functions keep whatever they can read; the Sanitize functions
 * call them first and then drop, clamp or cut what came out. The profile's member mapping is left
 * to profile_json, so only the army's layout is defined here. No function keeps state between
 * calls.
 */
#include "game/merge/MergeSave.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/text/Utf8.h"

namespace merge_save {

namespace {

// A missing key, a value that is not a number and one too large for a float all give NaN, so
// callers need a single isfinite test. The range check has to come before the cast: a double such
// as 1e300 has no float to convert to.
float FiniteOrNaN(const nlohmann::ordered_json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return std::numeric_limits<float>::quiet_NaN();
  const double v = it->get<double>();
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(v);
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

nlohmann::ordered_json ProfileToJson(const MergeProfileData& p) { return profile_json::ToJson(p); }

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

MergeProfileData ProfileFromJson(const nlohmann::ordered_json& j) { return profile_json::FromJson(j); }

std::vector<SoldierSaveData> SanitizeEnemyArmy(const nlohmann::ordered_json& j,
                                               const std::function<bool(const std::string&)>& known,
                                               const EnemyArea& area, size_t maxCount) {
  std::vector<SoldierSaveData> out;
  for (auto& s : ArmyFromJson(j)) {
    // Counts the records kept, not those read, so skipped ones do not use up the limit.
    if (out.size() >= maxCount) break;
    if (known && !known(s.name)) continue;
    // ArmyFromJson reports a bad coordinate as NaN, which compares false with everything, so it
    // must go before the clamping below.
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
  return engine::text::PlainText(text, maxCodePoints);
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
    // A comma goes in wherever the digits left are a multiple of three: in "1234" that is at i =
    // 1, with three left, giving "1,234".
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  // A value that rounds to zero loses its sign: -0.001 gives "0.00", not "-0.00".
  const bool negative = value < 0 && s != "0.00";
  return (negative ? "-" : "") + grouped + s.substr(dot);
}

}  // namespace merge_save
