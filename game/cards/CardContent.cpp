/*
 * Turns cards.json into a catalogue in one pass, and a value that breaks a rule ends the load
 * through Fail. The order of reading matters: the last level comes first because every formula is
 * tested up to it, and the groups come after the cards because they look them up by name. Cards
 * point to the shared levels and groups point to the cards by raw pointer, so the catalogue has to
 * outlive whoever uses them.
 */
#include "game/cards/CardContent.h"

#include <cmath>

#include "game/economy/CurrencyContent.h"
#include "game/presentation/LanguageKeys.h"
#include "game/base/Content.h"

namespace {

using SpecialData::Language::Category;

CardData::Formule ReadFormule(const ContentNode& n) {
  CardData::Formule f;
  f.geometricFormule = n.Optional<bool>("geometric", false);
  f.a = static_cast<float>(n.Required<double>("a"));
  f.b = static_cast<float>(n.Required<double>("b"));
  f.pivotIndex = n.Optional<int>("pivotIndex", -1);
  f.roundUp = n.Optional<bool>("roundUp", false);
  n.Finish();
  return f;
}

// The formula at every level a card can stand on must be a usable number.
void CheckFormule(const ContentNode& parent, const std::string& key, const CardData::Formule& f, int maxLevel,
                  bool positive) {
  // Level 0 is tested too, since a card may start there: a maxLevel of 3 means four values.
  for (int l = 0; l <= maxLevel; ++l) {
    const float v = f.GetValue(l);
    if (!std::isfinite(v) || (positive && v <= 0))
      parent.Fail(key, "gives " + std::to_string(v) + " at level " + std::to_string(l));
  }
}

template <class E>
E ReadEnum(const ContentNode& n, const std::string& key, std::initializer_list<std::pair<const char*, E>> names) {
  const auto text = n.Required<std::string>(key);
  for (auto& [name, value] : names)
    if (text == name) return value;
  // Fail must not return here, as there is no value to give back for an unknown name.
  n.Fail(key, "\"" + text + "\" is not one of the allowed names");
}

// The key is the category's number times 1000 plus the name's position in the Cards list, so the
// name at position 7 gets the category's thousand plus 7.
std::int32_t TitleKey(const ContentNode& n, const std::string& name) {
  const auto names = SpecialData::Language::KeyNames(Category::Cards);
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] != name) continue;
    // The rarity names stand in the same list but are no card titles; leaving the loop leads to
    // the failure below.
    if (name == "Common" || name == "Rare" || name == "Epic" || name == "Legendry") break;
    return static_cast<std::int32_t>(static_cast<int>(Category::Cards) * 1000 + static_cast<int>(i));
  }
  n.Fail("name", "\"" + name + "\" is not a card title of the Cards texts");
}

}  // namespace

CardData* CardContent::Find(const std::string& name) const {
  for (auto& c : cards)
    if (c->name == name) return c.get();
  return nullptr;
}

CardContent CardContent::Load(const std::filesystem::path& contentDir) {
  const std::string file = "cards.json";
  const auto json = LoadContentFile(contentDir, file);
  ContentNode root(json, file, "");
  CardContent c;

  c.levels->maxLevel = root.Required<int>("maxLevel");
  if (c.levels->maxLevel < 1) root.Fail("maxLevel", "must be at least 1");
  c.levels->need = ReadFormule(root.Object("level"));
  CheckFormule(root, "level", c.levels->need, c.levels->maxLevel, true);
  c.price_1 = ReadCurrencyNeeded(root.Object("price_1"));
  c.price_10 = ReadCurrencyNeeded(root.Object("price_10"));

  const auto frames = root.Object("frames");
  // The rarity's number is the slot, so a card finds its frame by its own rarity.
  for (int r = 0; r < 4; ++r) c.frames[static_cast<size_t>(r)] = frames.Required<std::string>(RarityName(static_cast<CardData::Rarity>(r)));
  frames.Finish();

  for (auto& n : root.Array("cards")) {
    auto card = std::make_unique<CardData>();
    card->name = n.Required<std::string>("name");
    // Only earlier cards are in the list at this point. Groups refer to cards by name, so a second
    // card of that name could never be reached.
    if (c.Find(card->name)) n.Fail("name", "\"" + card->name + "\" is listed twice");
    card->title = TitleKey(n, card->name);
    card->rarity = ReadEnum<CardData::Rarity>(n, "rarity",
                                              {{"Common", CardData::Rarity::Common},
                                               {"Rare", CardData::Rarity::Rare},
                                               {"Epic", CardData::Rarity::Epic},
                                               {"Legendry", CardData::Rarity::Legendry}});
    // Relies on the rarity texts following Common in the same order as the Rarity values.
    card->nameRarity = static_cast<std::int32_t>(SpecialData::Language::Cards::Common) + static_cast<std::int32_t>(card->rarity);
    card->ability = ReadEnum<CardData::Ability>(n, "ability", {{"Hp", CardData::Ability::Hp}, {"Damage", CardData::Ability::Damage}});
    card->icon = n.Required<std::string>("icon");
    card->value = ReadFormule(n.Object("value"));
    CheckFormule(n, "value", card->value, c.levels->maxLevel, false);
    if (n.Has("start")) {
      const auto s = n.Object("start");
      card->start.count = s.Required<int>("count");
      card->start.level = s.Required<int>("level");
      if (card->start.count < 0 || card->start.level < 0 || card->start.level > c.levels->maxLevel)
        n.Fail("start", "expected copies of at least 0 and a level within 0..maxLevel");
      s.Finish();
    }
    card->data = card->start;
    // Stays valid when the catalogue is moved, because the levels live on the heap behind the
    // shared pointer.
    card->levels = c.levels.get();
    n.Finish();
    c.cards.push_back(std::move(card));
  }
  if (c.cards.empty()) root.Fail("cards", "must list at least one card");

  const auto groups = root.Array("groups");
  long long total = 0;
  for (auto& n : groups) {
    Group g;
    g.value = static_cast<float>(n.Required<double>("value"));
    // Written as a negated comparison so that NaN, which fails every comparison, is refused as
    // well.
    if (!(g.value >= 0) || !std::isfinite(g.value)) n.Fail("value", "a weight must be a number of at least 0");
    for (const auto& name : n.Required<std::vector<std::string>>("cards")) {
      CardData* card = c.Find(name);
      if (!card) n.Fail("cards", "\"" + name + "\" is not a card of this file");
      g.cards.push_back(card);
    }
    if (g.cards.empty()) n.Fail("cards", "a group needs at least one card");
    // Counts in whole hundredths as the draw does: 12.5 adds 1250, while 0.005 adds nothing.
    total += static_cast<long long>(g.value * 100);
    n.Finish();
    c.groups.push_back(std::move(g));
  }
  if (c.groups.empty()) root.Fail("groups", "must list at least one group");
  if (total <= 0) root.Fail("groups", "the weights add up to nothing: no draw could choose a group");
  // The controller collects its cards from the groups, so a card in none would be absent from the
  // collection as well as from the draws.
  for (auto& card : c.cards) {
    bool drawn = false;
    for (auto& g : c.groups)
      for (auto* x : g.cards) drawn = drawn || x == card.get();
    if (!drawn) root.Fail("cards", "\"" + card->name + "\" is in no group and could never be drawn");
  }
  root.Finish();
  return c;
}
