#pragma once
// Where the cards keep their pairs (the keys CardCopies and CardLevel of SaveKeys.h): the card
// document "CardController", mirrored to the cloud, and the parameter list on the device. Writes go
// through the player data and land with the rest of their frame (a draw's cards with its price).
#include "game/cards/CardData.h"

namespace CardStore {

// The saved pair of a card, bounded to what a card can hold. The document is read when it was
// found among the saved objects; otherwise the device list. Nothing is copied across on reading:
// a document that failed to arrive must not be overwritten by the device's values.
CardData::SaveData Read(const CardData& card);
void Write(const CardData& card);

}  // namespace CardStore
