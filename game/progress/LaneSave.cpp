/*
 * Reads and writes go through the player data; while there is none, reads give the key's fallback
 * and writes are dropped. Number keeps its own copy of the value, which only Init and setValue
 * change.
 */
#include "game/progress/LaneSave.h"

#include <cmath>

#include "game/base/Services.h"
#include "game/online/PlayerData.h"

namespace LaneSave {

namespace {
PlayerData* Player() { return GameServices::Get().player; }
}  // namespace

float Get(const FloatKey& key, const std::string& part) {
  auto* p = Player();
  const float v = p ? p->Get(key, part) : key.fallback;
  // A NaN is not below zero, so Init's test would let it through to GetInt's cast; the fallback
  // replaces it here.
  return std::isfinite(v) ? v : key.fallback;
}

void Set(const FloatKey& key, const std::string& part, float value) {
  if (auto* p = Player()) p->Set(key, part, value);
}

int Get(const IntKey& key, const std::string& part) {
  auto* p = Player();
  return p ? p->Get(key, part) : key.fallback;
}

void Set(const IntKey& key, const std::string& part, int value) {
  if (auto* p = Player()) p->Set(key, part, value);
}

void Number::Init(const FloatKey& key, std::string part) {
  key_ = &key;
  part_ = std::move(part);
  value_ = Get(key, part_);
  // Indexes never run backwards from a broken value.
  if (value_ < 0) value_ = defaultValue;
}

void Number::setValue(float v) {
  value_ = v;
  // Before Init there is no key, and the value changes in memory alone.
  if (key_) Set(*key_, part_, v);
}

}  // namespace LaneSave
