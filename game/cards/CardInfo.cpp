/*
 * Fills the detail panel from one card and runs its upgrade. Show rewrites the panel from the
 * card's current state and binds both buttons, so it serves for opening as well as for refreshing.
 * A click on upgrade spends the copies through CardData::Upgrade, then the controller recomputes
 * the multipliers, the panel and the card screen are shown anew, and the controller saves. Hide
 * only switches the root off; data keeps pointing at the last card.
 */
#include "game/cards/CardInfo.h"

#include <cmath>
#include <cstdio>

#include "engine/render/SpriteAtlas.h"
#include "game/cards/CardController.h"
#include "game/cards/CardShower.h"
#include "game/economy/PlayerEvents.h"
#include "game/presentation/DefaultTexts.h"
#include "game/presentation/LanguageController.h"
#include "game/presentation/SoundController.h"

namespace {
// A value as the panel shows it: up to three decimals, no trailing zeros ("1.05").
std::string ValueText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // The decimal point stops the loop above, so 10.000 has become "10." here and loses the point
  // too, while 1.050 has already ended as "1.05".
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Every caption from the language table.
std::string Ui(const std::string& key) { return UiText(key); }
}  // namespace

std::string ValueChangeText(float nowValue, float nextValue) {
  // Three decimals, a half going to the even neighbour.
  const double change = std::nearbyint((static_cast<double>(nextValue) - nowValue) * 1000.0) / 1000.0;
  std::string s = ValueText(static_cast<float>(change));
  return change >= 0 ? "+" + s : s;
}

void CardInfo::Show(CardData* _data) {
  if (!_data) return;
  if (root) root->SetActive(true);
  data = _data;
  if (icon_img) icon_img->sprite = engine::render::SpriteAtlas::Shared().Find(data->icon).value_or(engine::render::Sprite{});
  const bool top = data->max();
  if (upgrade_btn) {
    // Show runs again for another card and after each upgrade; without this removal the listeners
    // would pile up and one click would upgrade several times.
    upgrade_btn->onClick.RemoveAllListeners();
    upgrade_btn->onClick.AddListener([this] { Upgrade(); });
    upgrade_btn->interactable = data->avalible();
  }
  if (upgrade_txt) upgrade_txt->text = top ? Ui("Max_level") : Ui("Upgrade_card");
  if (close_btn) {
    close_btn->onClick.RemoveAllListeners();
    close_btn->onClick.AddListener([this] { Hide(); });
  }
  if (title_txt) title_txt->text = CardTitle(*data);
  if (rarity_txt) rarity_txt->text = CardRarityName(*data);
  if (level_txt) level_txt->text = CardLevelText(*data);
  const float now = data->nowValue(), next = data->nextValue();
  if (nowValue_txt) nowValue_txt->text = "x" + ValueText(now);
  if (nextValue_txt) nextValue_txt->text = top ? std::string() : "x" + ValueText(next);
  if (ValueChange_txt) ValueChange_txt->text = top ? std::string() : ValueChangeText(now, next);
  const int held = data->count(), need = data->needed();
  if (progesbar_txt) progesbar_txt->text = top ? std::string("MAX") : std::to_string(held) + "/" + std::to_string(need);
  if (progesbar_img) {
    // NeededAt gives at least 1, so the division holds. Copies may exceed the need: 7 of 5 gives
    // 1.4, cut to a full bar below, while the text still reads 7/5.
    const float fill = top ? 1.f : static_cast<float>(held) / static_cast<float>(need);
    progesbar_img->fillAmount = fill > 1 ? 1 : fill;
    progesbar_img->color = data->avalible() ? engine::Color::FromHex("#f5b82e") : engine::Color::FromHex("#4cd1a0");
  }
  const bool isDamage = data->ability == CardData::Ability::Damage;
  for (auto* o : {damage_obj, damage2_obj})
    if (o) o->SetActive(isDamage);
  for (auto* o : {hp_obj, hp2_obj})
    if (o) o->SetActive(!isDamage);
  if (nowValueGlobal_txt)
    nowValueGlobal_txt->text = CardController::MultiplierText(isDamage ? CardController::damage : CardController::hp);
  if (card_img) {
    const engine::render::Sprite* frame = &CommonCard;
    if (data->rarity == CardData::Rarity::Rare) frame = &RareCard;
    if (data->rarity == CardData::Rarity::Epic) frame = &EpicCard;
    if (data->rarity == CardData::Rarity::Legendry) frame = &LegendryCard;
    // A frame that was never set leaves the picture as it was.
    if (frame->valid()) card_img->sprite = *frame;
  }
}

void CardInfo::Upgrade() {
  if (!data || !data->Upgrade()) return;
  // The multipliers are recomputed before Show, which prints the global one; the other way round
  // the panel would keep the old number.
  if (controller) controller->CalculateParam();
  Show(data);
  if (controller) controller->Show();
  if (effectAni) effectAni->Play("Show");
  if (auto* s = SoundController::Instance()) s->Play(static_cast<int>(SpecialData::Sound::Sfx::Card_Upgrade));
  if (controller) controller->Save();
  PlayerEvents::Emit(PlayerEvents::Kind::CardUpgraded, 1, data->level());
}

void CardInfo::Hide() {
  if (root) root->SetActive(false);
}
