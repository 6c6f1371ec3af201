// The opponent search: the energy fee, another player's saved army when the league has one,
// otherwise a generated opponent, and the opponent view's figures.
#include <algorithm>

#include "engine/core/Log.h"
#include "game/battle/Characater.h"
#include "game/merge/ItemMerge.h"
#include "game/merge/LevelEnemyEditor.h"
#include "game/merge/MergeManager.h"
#include "game/presentation/DefaultTexts.h"

engine::Coroutine MergeManager::Play() {
  // One search at a time: searching_ covers the run of MakeLevelEnemy, matchFinding the opponent
  // on display and playing the battle, so a repeated tap does not reach the fee.
  if (searching_ || matchFinding || GameState::playing) co_return;
  // No army, no attack: it would be a fight of nothing, paid for with fuel.
  if (friend_.count <= 0) {
    MergeHooks::GuideShow(UiText("No_soldier"), MergeHooks::PlayButtonPosition(*this));
    co_return;
  }
  MergeHooks::TutorialNext(MergeTutorialStep::First_Attack);
  // The fee comes after the army check, and a refusal ends the search before the enemy side is
  // touched.
  if (!MergeHooks::PayBattleFee(startFee)) {
    MergeHooks::ShowEnergyPanel();
    MergeHooks::GuideShow(UiText("Not_enough_energy"), MergeHooks::PlayButtonPosition(*this));
    co_return;
  }
  co_await engine::Run(MakeLevelEnemy());
  MergeHooks::PanelShowSelectWar(*this);
  MergeHooks::TutorialNext(MergeTutorialStep::Wait_Attack);
  matchFinding = true;
  // The running total starts from zero here, so nothing earned in an earlier battle is carried
  // into this one.
  totalReward = 0;
  MergeHooks::PanelShowMoney(*this, totalReward);
}

// Play and SwitchEnemy both run this. It empties the enemy side, waits in turn for a user, that
// user's army and that user's profile, then places either the saved army or a generated one.
// searching_ stays true across the waits and is released on both exits.
engine::Coroutine MergeManager::MakeLevelEnemy() {
  searching_ = true;
  MergeHooks::PanelLoading(*this, true);
  poolItemEnemy.HideAll();
  enemy.Clear();
  // A generated opponent is prepared every time: its multipliers apply to whichever is placed.
  if (level) level->LoadDataEnemy();

  std::optional<LeagueUser> user = co_await engine::Await(MergeHooks::GetRandomUser(MergeHooks::GetTitleLeage()));
  std::vector<SoldierSaveData> army;
  MergeProfileData other;
  if (user) {
    auto savedArmy = co_await engine::Await(MergeHooks::FindData(user->id, merge_save::kArmyKey));
    if (savedArmy) {
      // The player's area mirrored across x = 0: limits of -4 and -0.6 give the enemy x from 0.6
      // to 4, while y stays -3 to 3. Negating swaps the ends, so min and max put them back in
      // order.
      merge_save::EnemyArea area{std::min(-limitXPlayer.x, -limitXPlayer.y), std::max(-limitXPlayer.x, -limitXPlayer.y),
                                 std::min(limitYPlayer.x, limitYPlayer.y), std::max(limitYPlayer.x, limitYPlayer.y)};
      // The army was stored by another player, so it is checked against this catalogue, the
      // mirrored area and the largest capacity before a unit is made from it.
      army = merge_save::SanitizeEnemyArmy(
          *savedArmy, [this](const std::string& name) { return FindChar(name) != nullptr; }, area,
          static_cast<size_t>(MaxCapacity()));
    }
    // Asked for even when no army came back, but its figures are shown only in the saved-army
    // branch; without a profile, other keeps its defaults.
    auto savedProfile = co_await engine::Await(MergeHooks::FindData(user->id, merge_save::kProfileKey));
    if (savedProfile) {
      other = merge_save::SanitizeProfile(*savedProfile);
      MergeHooks::ClampCardMultipliers(other);
    }
  }
  // The search may have outlived a return to another screen; a battle started meanwhile wins.
  if (GameState::playing) {
    searching_ = false;
    co_return;
  }

  // No user, no stored army and an army with nothing left after the checks all end in the
  // generated branch.
  if (!army.empty()) {
    for (const auto& r : army) MakeEnemy({{r.x, r.y}, FindChar(r.name)});
    std::string name = merge_save::PlainName(user->username);
    if (name.empty()) name = MergeHooks::GetRandomname();
    enemyTexts = {name, std::to_string(other.cup), std::to_string(army.size()), merge_save::FormatN2(other.hp),
                  merge_save::FormatN2(other.damage)};
    opponentSource = "player";
  } else {
    bool isFirstEnemy = true;
    if (level) {
      const LevelEnemyEditor::Sol* lists[3] = {&level->sol_01, &level->sol_02, &level->sol_03};
      for (size_t k = 0; k < 3 && k < category.size(); ++k) {
        const auto& items = category[k].items;
        // An empty category must be skipped: the clamp below would get an upper bound of -1 under
        // its lower bound of 0, which std::clamp does not allow.
        if (items.empty()) continue;
        // Levels count from 1 and items from 0: with five items, n = 1 picks index 0, and n = 8
        // gives 7, which is held at 4.
        for (int n : lists[k]->soldiers) {
          // A level past the catalogue's last stays at the last.
          const size_t idx = static_cast<size_t>(std::clamp(n - 1, 0, static_cast<int>(items.size()) - 1));
          MakeEnemy({GetEnemySpawnPosition(isFirstEnemy), items[idx]});
        }
      }
      enemyTexts = {MergeHooks::GetRandomname(), std::to_string(level->cup), std::to_string(level->count),
                    merge_save::FormatN2(level->hp), merge_save::FormatN2(level->damage)};
    }
    opponentSource = "generated";
  }
  auto* cm = CurrencyManager::Instance();
  friendTexts = {UiText("Me"), std::to_string(cm ? cm->CountCurrency(cupCurrency).ToInt() : 0), std::to_string(friend_.count),
                 MergeHooks::CardHpText(), MergeHooks::CardDamageText()};
  MergeHooks::PanelShowOpponent(*this, enemyTexts, friendTexts);
  MergeHooks::PanelLoading(*this, false);
  searching_ = false;
}

void MergeManager::SwitchEnemy() {
  // Checked before the price is used, so a tap during a running search costs nothing.
  if (!matchFinding || searching_) return;
  if (level && level->priceChangeEnemy.Use("Merge", "SwitchEnemy")) {
    StartCoroutine(MakeLevelEnemy());
  } else {
    MergeHooks::GuideShow(UiText("Not_enough_gems"), MergeHooks::ChangeEnemyButtonPosition(*this));
  }
}

// Drops the opponent on display. With matchFinding false again, Play accepts a new search and
// SwitchEnemy does nothing.
void MergeManager::BackToPlay() {
  MergeHooks::PanelShowMain(*this);
  poolItemEnemy.HideAll();
  enemy.Clear();
  matchFinding = false;
}

// Gives a random enemy point, except that the first call takes the y of the player's first unit,
// so one generated enemy starts level with it. MakeLevelEnemy passes the same flag for all three
// lists; it is cleared even when the player has no units.
engine::Vec2 MergeManager::GetEnemySpawnPosition(bool& isFirstEnemy) {
  engine::Vec2 p = GetRandomPosEnemy();
  if (isFirstEnemy) {
    isFirstEnemy = false;
    if (friend_.count > 0 && !friend_.characaters.empty()) p.y = friend_.PositionOf(friend_.characaters.front()).y;
  }
  return p;
}

void MergeManager::MakeEnemy(const MergeDataEnemy::Soldier& soldier) {
  // A soldier that FindChar did not find, or a null catalogue entry, takes no item from the pool.
  if (!soldier.soldier) return;
  ItemMerge* item = poolItemEnemy.EmptyObject();
  item->Born(soldier.pos, soldier.soldier, true);
  if (item->characater) item->characater->ResetHp();
}

nlohmann::json MergeManager::Snapshot() const {
  nlohmann::json j;
  auto army = nlohmann::json::array();
  for (Characater* c : friend_.characaters) {
    if (!c) continue;
    const engine::Vec2 p = friend_.PositionOf(c);
    army.push_back({{"name", c->data ? c->data->name : std::string()}, {"x", p.x}, {"y", p.y}});
  }
  j["army"] = army;
  if (matchFinding || GameState::playing || enemy.count > 0) {
    auto units = nlohmann::json::array();
    for (Characater* c : enemy.characaters) {
      if (!c) continue;
      const engine::Vec2 p = enemy.PositionOf(c);
      units.push_back({{"name", c->data ? c->data->name : std::string()}, {"x", p.x}, {"y", p.y}});
    }
    j["opponent"] = {{"source", opponentSource}, {"name", enemyTexts.name},   {"cup", enemyTexts.cup},
                     {"count", enemyTexts.count}, {"hp", enemyTexts.hp},      {"damage", enemyTexts.damage},
                     {"units", units}};
  } else {
    j["opponent"] = nullptr;
  }
  // GameState::playing alone is not enough to report a battle here; manageSodier must be off too.
  j["battle"] = {{"playing", GameState::playing && !manageSodier},
                 {"outcome", lastOutcome},
                 {"totalReward", totalReward.ToString()}};
  // The upgrade tracks' levels (what the player bought) and the levels already shown.
  auto levels = nlohmann::json::object();
  for (const auto& t : tracks) {
    if (!t) continue;
    (void)t->nowLevel();  // reads the saved level if nothing has yet
    levels[t->name] = {{"index", t->index}, {"shown", t->indexShowed}};
  }
  j["upgrades"] = levels;
  // Which of its price variants each soldier kind follows, and what its next level costs there.
  auto kinds = nlohmann::json::object();
  for (const auto& c : category) {
    if (!c.index) continue;
    const auto& price = c.index->nowLevel().price;
    kinds[c.name] = {{"track", c.index->name},
                     {"price", c.index->max() ? std::string("Max") : price.count.FormatCashInt()}};
  }
  j["soldierTracks"] = kinds;
  return j;
}
