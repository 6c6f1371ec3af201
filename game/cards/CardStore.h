#pragma once
// Where the cards keep their pairs, in one place: the card document (named after the card
// screen's object, mirrored to the cloud) and the player-data parameter list on the device, keyed
// N_Value (copies held) and N_Level. A write goes to both and is committed to the device at once,
// unless a batch is open (a draw of ten), which commits once when it closes.
#include <string>

#include "game/cards/CardData.h"
#include "game/online/Storage.h"

namespace CardStore {

// Loads the card document of that name (filled from the player's saved object when one exists).
void Open(const std::string& documentName);
Storage::StorageData& Document();

// The saved pair of a card, bounded to what a card can hold. The document is read when it was
// found among the saved objects; otherwise the device list. Nothing is copied across on reading:
// a document that failed to arrive must not be overwritten by the device's values.
CardData::SaveData Read(const CardData& card);
void Write(const CardData& card);
// Commits the device list now.
void Commit();

class Batch {
public:
  Batch();
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
};

void Reset();

}  // namespace CardStore
