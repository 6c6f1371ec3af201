// What owned cards give: the two multipliers, the soldiers of the arena born with them, the
// profile other players read, and the tiles and panel that show a card's way to its next level.
#include <gtest/gtest.h>

#include "game/battle/Characater.h"
#include "game/battle/Gun.h"
#include "game/economy/Achievement.h"
#include "game/merge/MergeManager.h"
#include "game/merge/MergeSave.h"
#include "game/online/PlayerData.h"
#include "unit/cards/CardKit.h"

using namespace card_test;

namespace {

struct Multipliers : ::testing::Test {
  CardRun r;
  void Own(const std::string& name, int level, int count = 0) {
    auto& c = r.Card(name);
    c.level(level);
    c.count(count);
  }
};

TEST_F(Multipliers, NoCardsGiveOneAndOwnedCardsAddWhatTheyRaise) {
  r.c().CalculateParam();
  EXPECT_EQ(CardController::hp, BigDouble::One);
  EXPECT_EQ(CardController::damage, BigDouble::One);
  Own("Sword", 1);       // 1.02
  Own("Mega_Sword", 2);  // 1.06 + 0.02
  Own("Castle", 3);      // 1.10 + 0.06
  r.c().CalculateParam();
  EXPECT_NEAR(CardController::damage.ToDouble(), 1.10f, 1e-5f);
  EXPECT_NEAR(CardController::hp.ToDouble(), 1.16f, 1e-5f);
  EXPECT_EQ(r.c().damage_txt->text, "1.1");
  EXPECT_EQ(r.c().hp_txt->text, "1.16");
}

TEST_F(Multipliers, TheArenaBornsSoldiersWithThemAndTheProfileCarriesThemToOthers) {
  Own("Sword", 1);
  Own("Castle", 3);
  r.c().CalculateParam();
  r.c().Save();
  auto* arena = MergeManager::Instance.get();
  ASSERT_NE(arena, nullptr);
  // The profile other players read.
  const auto profile = merge_save::ProfileFromJson(GameServices::Get().player->Document(merge_save::kProfileKey).value());
  EXPECT_NEAR(profile.damage, 1.02f, 1e-5f);
  EXPECT_NEAR(profile.hp, 1.16f, 1e-5f);
  // A soldier bought now is born stronger.
  r.SetCoins(1000);
  arena->MakeItem();
  r.run().Advance(0.1);
  ASSERT_EQ(arena->friend_.count, 1);
  Characater* unit = arena->friend_.characaters[0];
  EXPECT_EQ(unit->hp, unit->data->hp * CardController::hp);
  ASSERT_NE(unit->gun, nullptr);
  EXPECT_EQ(unit->gun->damage, unit->data->damage * CardController::damage);
  // The opponent view shows the player's own multipliers as the card screen does.
  arena->StartPlay();
  r.run().Advance(0.1);
  EXPECT_EQ(arena->friendTexts.hp, "1.16");
  EXPECT_EQ(arena->friendTexts.damage, "1.02");
}

TEST_F(Multipliers, AnotherPlayersProfileIsHeldToWhatCardsCanGive) {
  const auto b = r.c().bounds();
  // Every hit-point card at the top level.
  float most = 1;
  for (auto& card : r.c().content().cards)
    if (card->ability == CardData::Ability::Hp) most += card->value.GetValue(card->MaxLevel()) - 1;
  EXPECT_NEAR(b.hpMax, most, 1e-4f);
  EXPECT_FLOAT_EQ(b.hpMin, 1.f);
  MergeProfileData other;
  other.hp = 900;
  other.damage = -3;
  MergeHooks::ClampCardMultipliers(other);
  EXPECT_FLOAT_EQ(other.hp, b.hpMax);
  EXPECT_FLOAT_EQ(other.damage, 1.f);
}

TEST_F(Multipliers, ATileAndThePanelShowTheWholeCopiesNeededAndTheUpgradeWhenThereAreEnough) {
  Own("Hammer", 1, 1);
  r.c().Show();
  CardShower* tile = nullptr;
  r.c().poolShower.ForEach([&](CardShower* t) {
    if (t->GetState() && t->data == &r.Card("Hammer")) tile = t;
  });
  ASSERT_NE(tile, nullptr);
  const int need = r.Card("Hammer").needed();
  EXPECT_EQ(need, 2);  // 2 x 1.6^0
  EXPECT_EQ(tile->progesbar_txt->text, "2/1");  // needed first on a tile
  EXPECT_FALSE(tile->levelupObj->activeSelf());
  EXPECT_FLOAT_EQ(tile->progesbar_img->fillAmount, 0.5f);

  tile->btn->onClick.Invoke();
  CardInfo& info = *r.c().cardInfo;
  ASSERT_TRUE(info.shown());
  EXPECT_EQ(info.data, &r.Card("Hammer"));
  EXPECT_EQ(info.progesbar_txt->text, "1/2");  // held first on the panel
  EXPECT_FALSE(info.upgrade_btn->interactable);
  EXPECT_EQ(info.ValueChange_txt->text, "+0.01");

  r.Card("Hammer").Add();
  r.c().Show();
  EXPECT_TRUE(tile->levelupObj->activeSelf());
  info.Show(&r.Card("Hammer"));
  ASSERT_TRUE(info.upgrade_btn->interactable);
  const BigDouble before = CardController::damage;
  const int upgradedBefore = Achievement::Instance()->achivments[static_cast<size_t>(SpecialData::Achivment::Upgrade_Card)].now;
  info.upgrade_btn->onClick.Invoke();
  EXPECT_EQ(r.Card("Hammer").level(), 2);
  EXPECT_EQ(r.Card("Hammer").count(), 0);
  EXPECT_NEAR((CardController::damage - before).ToDouble(), 0.01f, 1e-5f);
  EXPECT_EQ(info.level_txt->text.find("2") != std::string::npos, true);
  EXPECT_EQ(r.c().damage_txt->text, CardController::MultiplierText(CardController::damage));
  EXPECT_EQ(Achievement::Instance()->achivments[static_cast<size_t>(SpecialData::Achivment::Upgrade_Card)].now,
            upgradedBefore + 1);
  // Nothing left to spend.
  EXPECT_FALSE(info.upgrade_btn->interactable);
}

TEST(CardValueChange, IsRoundedToThreeDecimalsWithHalvesToTheEvenNeighbour) {
  EXPECT_EQ(ValueChangeText(1.0f, 1.01f), "+0.01");
  EXPECT_EQ(ValueChangeText(1.0f, 1.0625f), "+0.062");  // 62.5 thousandths (exact in binary): to the even 62
  EXPECT_EQ(ValueChangeText(1.0f, 1.1875f), "+0.188");  // 187.5: to the even 188
  EXPECT_EQ(ValueChangeText(2.0f, 1.5f), "-0.5");
}

}  // namespace
