#pragma once
// The card catalogue of content/cards.json: the cards (each named after its title key), the
// shared copies-needed formula and last level, the draw groups with their weights, the two draw
// prices and the four rarity frames. Checked at load: an unknown card, an empty group, a negative
// weight or weights that add up to nothing is an error naming the file and the path.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/cards/CardData.h"
#include "game/economy/CurrencyManager.h"

struct CardContent {
  struct Group {
    std::vector<CardData*> cards;
    float value = 1;  // weight; value x 100, truncated, is the group's share of the draws
  };

  std::shared_ptr<CardData::Levels> levels = std::make_shared<CardData::Levels>();
  std::vector<std::unique_ptr<CardData>> cards;  // in file order
  std::vector<Group> groups;
  CurrencyManager::CurrencyNeeded price_1, price_10;
  std::array<std::string, 4> frames;  // by rarity

  static CardContent Load(const std::filesystem::path& contentDir);
  CardData* Find(const std::string& name) const;
};
