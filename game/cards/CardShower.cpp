/*
 * Fills a reusable card tile from a CardData and passes its clicks on to CardController for the
 * detail panel. The free functions build the localised strings, and CardShower::Show copies them
 * into the widgets together with the picture, frame and level progress. The tile keeps the card's
 * pointer but takes its values only when Show runs, so a later change of count or level needs
 * another Show.
 */
#include "game/cards/CardShower.h"

#include "engine/render/SpriteAtlas.h"
#include "game/cards/CardController.h"
#include "game/presentation/DefaultTexts.h"
#include "game/presentation/LanguageController.h"
#include "game/presentation/LanguageKeys.h"

namespace {
// A card's own text by its key, or what names it when the table has none.
std::string Text(std::int32_t key, const char* fallback) {
  // An absent controller and an empty translation both end in the fallback, so a card without a
  // table entry still shows its name.
  if (auto* lang = Korvel::system::Language::LanguageController::instance.get()) {
    std::string s = lang->GetString(key);
    if (!s.empty()) return s;
  }
  return fallback;
}
}  // namespace

std::string CardTitle(const CardData& card) { return Text(card.title, card.name.c_str()); }
std::string CardRarityName(const CardData& card) { return Text(card.nameRarity, RarityName(card.rarity)); }
std::string CardLevelText(const CardData& card) {
  CardData& c = const_cast<CardData&>(card);
  return DefaultText(static_cast<std::int32_t>(SpecialData::Language::Default::Level)) + " " + std::to_string(c.level());
}

// The default case serves common cards as well as a rarity value outside the listed ones.
const engine::render::Sprite& CardShower::Frame(CardData::Rarity r) const {
  switch (r) {
    case CardData::Rarity::Rare: return RareCard;
    case CardData::Rarity::Epic: return EpicCard;
    case CardData::Rarity::Legendry: return LegendryCard;
    default: return CommonCard;
  }
}

void CardShower::Show(CardData* _data, bool _new) {
  gameObject().SetActive(true);
  if (root) root->SetActive(true);
  data = _data;
  // With a null card the tile is already visible and keeps whatever its widgets held before.
  if (!data) return;
  // A missing icon gives an empty sprite, so a reused tile doesn't keep the previous card's
  // picture.
  if (icon_img) icon_img->sprite = engine::render::SpriteAtlas::Shared().Find(data->icon).value_or(engine::render::Sprite{});
  if (title_txt) title_txt->text = CardTitle(*data);
  if (btn) {
    // Show can run many times on one tile; without this each run would add another listener to the
    // same button.
    btn->onClick.RemoveAllListeners();
    if (clickable) btn->onClick.AddListener([this] { ShowDetail(); });
    btn->interactable = clickable;
  }
  if (level_txt) level_txt->text = CardLevelText(*data);
  const int need = data->needed();
  const int held = data->count();
  const bool top = data->max();
  // The needed number comes first: 4 copies held of 10 needed reads "10/4" and fills 0.4 of the
  // bar. At the top level the ratio isn't computed at all.
  if (progesbar_txt) progesbar_txt->text = top ? std::string("MAX") : std::to_string(need) + "/" + std::to_string(held);
  const float fill = top ? 1.f : static_cast<float>(held) / static_cast<float>(need);
  const bool ready = data->avalible();
  if (progesbar_img) {
    // Copies can exceed the need, such as 15 of 10 giving 1.5, so the bar stops at 1.
    progesbar_img->fillAmount = fill > 1 ? 1 : fill;
    const auto& look = ready ? levelupSprite : normalSprite;
    if (look.valid()) progesbar_img->sprite = look;
    // The level-up fill carries its own gold; the plain one is tinted.
    progesbar_img->color = ready ? engine::Color::White() : normalColor;
  }
  if (levelupObj) levelupObj->SetActive(ready);
  if (card_img) {
    const auto& frame = Frame(data->rarity);
    if (frame.valid()) card_img->sprite = frame;
  }
  if (newObj) newObj->SetActive(_new);
  // A new card plays "New" even on a tile that can't be clicked; clickable only decides between
  // the other two.
  if (ani) ani->Play(_new ? "New" : clickable ? "Idle" : "Shown");
}

void CardShower::ShowDetail() {
  if (auto* c = CardController::Instance.get()) c->ShowCard(data);
}

// Points the widget members at the clone's own objects. The data pointer is left as it is, since a
// card isn't part of the tile.
void CardShower::RemapReferences(const engine::CloneMap& map) {
  root = map.Remap(root);
  icon_img = map.Remap(icon_img);
  title_txt = map.Remap(title_txt);
  level_txt = map.Remap(level_txt);
  btn = map.Remap(btn);
  progesbar_txt = map.Remap(progesbar_txt);
  progesbar_img = map.Remap(progesbar_img);
  card_img = map.Remap(card_img);
  levelupObj = map.Remap(levelupObj);
  newObj = map.Remap(newObj);
  ani = map.Remap(ani);
}
