#include "game/cards/CardStore.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/base/GameState.h"
#include "game/online/Data.h"

namespace CardStore {
namespace {
Storage::StorageData& Doc() {
  static Storage::StorageData doc;
  return doc;
}
int depth = 0;
bool pending = false;

std::int32_t Bounded(const CardData& card, const char* what, std::int32_t v, std::int32_t lo, std::int32_t hi) {
  if (v >= lo && v <= hi) return v;
  engine::log::Error("Cards: the saved " + std::string(what) + " of " + card.name + " (" + std::to_string(v) +
                     ") is out of range; kept within " + std::to_string(lo) + ".." + std::to_string(hi));
  return std::clamp(v, lo, hi);
}
}  // namespace

void Open(const std::string& documentName) { Doc().Load(documentName); }
Storage::StorageData& Document() { return Doc(); }

CardData::SaveData Read(const CardData& card) {
  CardData::SaveData out = card.start;
  if (Doc().Loaded) {
    out.count = Doc().Get<std::int32_t>(card.KeyValue(), card.start.count);
    out.level = Doc().Get<std::int32_t>(card.KeyLevel(), card.start.level);
  } else if (auto* d = Data::instance()) {
    out.count = d->GetInt(card.KeyValue(), card.start.count);
    out.level = d->GetInt(card.KeyLevel(), card.start.level);
  }
  out.count = Bounded(card, "copies", out.count, 0, 1 << 30);
  out.level = Bounded(card, "level", out.level, 0, card.MaxLevel());
  return out;
}

void Write(const CardData& card) {
  Doc().Set(card.KeyValue(), card.data.count);
  Doc().Set(card.KeyLevel(), card.data.level);
  if (auto* d = Data::instance()) {
    d->SetInt(card.KeyValue(), card.data.count);
    d->SetInt(card.KeyLevel(), card.data.level);
  }
  if (depth > 0)
    pending = true;
  else
    Commit();
}

void Commit() {
  pending = false;
  // The player-data list is written whole, with what the rest of the game keeps in it.
  GameState::SaveData();
}

Batch::Batch() { ++depth; }
Batch::~Batch() {
  if (--depth == 0 && pending) Commit();
}

void Reset() {
  Doc() = Storage::StorageData();
  depth = 0;
  pending = false;
}

}  // namespace CardStore
