/*
 * Turns a level into a card's value or copy need, and keeps the pair of copies and level in step
 * with the store: a read loads it on first use, and the setters clamp it and write it at once.
 */
#include "game/cards/CardData.h"

#include <cmath>

#include "game/cards/CardStore.h"

// With the default pivotIndex of -1, level 1 gives p = 0, so both formulas start at a.
float CardData::Formule::GetValue(std::int32_t _index) const {
  const float p = static_cast<float>(_index + pivotIndex);
  const float v = geometricFormule ? a * std::pow(b, p) : a + b * p;
  return roundUp ? static_cast<float>(RoundUp(v)) : v;
}

// Truncates, then adds one if a fraction was cut off: 2.1 gives 3, 2.0 stays 2.
std::int32_t CardData::Formule::RoundUp(float _number) {
  const auto r = static_cast<std::int32_t>(_number);  // toward zero
  return _number > static_cast<float>(r) ? r + 1 : r;
}

std::int32_t CardData::NeededAt(std::int32_t at) const {
  if (!levels) return 1;
  // A fraction of a copy cannot be held: the need is the next whole number, and at least one so
  // a card never rises for nothing and a progress bar never divides by zero.
  const std::int32_t n = Formule::RoundUp(levels->need.GetValue(at));
  return n < 1 ? 1 : n;
}

std::int32_t CardData::needed() { return NeededAt(level()); }

std::int32_t CardData::count() {
  EnsureLoaded();
  return data.count;
}

void CardData::count(std::int32_t v) {
  EnsureLoaded();
  data.count = v < 0 ? 0 : v;
  Save();
}

std::int32_t CardData::level() {
  EnsureLoaded();
  return data.level;
}

void CardData::level(std::int32_t v) {
  EnsureLoaded();
  data.level = v < 0 ? 0 : (v > MaxLevel() ? MaxLevel() : v);
  Save();
}

void CardData::Add() { count(count() + 1); }

// Adds one copy to those already held, so a starting count above zero is kept.
void CardData::Unlock() {
  level(1);
  Add();
}

bool CardData::Upgrade() {
  if (!avalible()) return false;
  // The copies go first because needed() reads the current level: with 7 held and 5 needed, 2
  // stay, and then the level rises.
  count(count() - needed());
  level(level() + 1);
  return true;
}

void CardData::Load() {
  data = CardStore::Read(*this);
  isLoad = true;
}

void CardData::Save() { CardStore::Write(*this); }

const char* RarityName(CardData::Rarity r) {
  switch (r) {
    case CardData::Rarity::Common: return "Common";
    case CardData::Rarity::Rare: return "Rare";
    case CardData::Rarity::Epic: return "Epic";
    case CardData::Rarity::Legendry: return "Legendry";
  }
  return "";
}

const char* AbilityName(CardData::Ability a) { return a == CardData::Ability::Hp ? "Hp" : "Damage"; }
