/*
 * Turns a card's saved copies and level into a SaveData pair and writes the pair back through the
 * player data. Read begins with the card's start values, replaces what the document or the device
 * list holds, and bounds the result last, so each source passes the same check. Write does nothing
 * without a player.
 */
#include "game/cards/CardStore.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "game/base/Services.h"
#include "game/online/PlayerData.h"

namespace CardStore {
namespace {
// A value in range passes silently; another is logged and moved to the nearer bound, so a saved
// level 12 with a maximum of 10 is returned as 10.
std::int32_t Bounded(const CardData& card, const char* what, std::int32_t v, std::int32_t lo, std::int32_t hi) {
  if (v >= lo && v <= hi) return v;
  engine::log::Error("Cards: the saved " + std::string(what) + " of " + card.name + " (" + std::to_string(v) +
                     ") is out of range; kept within " + std::to_string(lo) + ".." + std::to_string(hi));
  return std::clamp(v, lo, hi);
}
}  // namespace

CardData::SaveData Read(const CardData& card) {
  CardData::SaveData out = card.start;
  if (auto* player = GameServices::Get().player) {
    PlayerDocument& doc = player->Document(save_keys::CardLevel.document);
    if (doc.Loaded()) {
      // Each key falls back on its own, so a document holding just the level still yields the
      // start count.
      out.count = doc.Get<std::int32_t>(card.KeyValue(), card.start.count);
      out.level = doc.Get<std::int32_t>(card.KeyLevel(), card.start.level);
    } else {
      using Source = PlayerData::Source;
      if (auto copies = player->FindIn(Source::Device, save_keys::SavedNumber, card.name)) {
        // The device keeps the count as a float. It is made finite and clamped before the cast,
        // because converting an out-of-range float to an integer is undefined. The lower limit of
        // -1 lets a negative count still reach Bounded and be logged: -5 becomes -1, then 0.
        const float c = std::isfinite(*copies) ? *copies : 0.f;
        out.count = static_cast<std::int32_t>(std::clamp(c, -1.f, 2.0e9f));
      }
      if (auto level = player->FindIn(Source::Device, save_keys::CardLevel, card.name)) out.level = *level;
    }
  }
  out.count = Bounded(card, "copies", out.count, 0, 1 << 30);
  out.level = Bounded(card, "level", out.level, 0, card.MaxLevel());
  return out;
}

void Write(const CardData& card) {
  auto* player = GameServices::Get().player;
  if (!player) return;
  player->Set(save_keys::CardCopies, card.name, card.data.count);
  // The count is stored a second time as a float because Read's device branch looks it up under
  // this key.
  player->Set(save_keys::SavedNumber, card.name, static_cast<float>(card.data.count));
  player->Set(save_keys::CardLevel, card.name, card.data.level);
}

}  // namespace CardStore
