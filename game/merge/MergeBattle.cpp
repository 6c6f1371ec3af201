// The merge battle: searches offered to units and guns, the per-step order, bases, kill
// rewards, the win and loss routines and the claims.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "game/base/GameState.h"
#include "game/battle/Characater.h"
#include "game/battle/Gun.h"
#include "game/battle/Hp.h"
#include "game/battle/TargetSearch.h"
#include "game/economy/PlayerEvents.h"
#include "game/merge/ItemMerge.h"
#include "game/merge/MergeManager.h"
#include "game/presentation/DefaultTexts.h"
#include "game/online/Analytics.h"

// ===================== searches =====================

bool MergeManager::CanUseMergeBase(Hp* base, engine::Vec2 pos, float rangeX, bool forwardRight,
                                   const CanTargetFn& canTarget, engine::Vec2* basePos) const {
  // A base that is missing, fallen or hidden is out, and so is one the caller's filter refuses. No
  // height limit is passed in, so a base can be picked from any row.
  if (!base || base->nowHp <= BigDouble(0) || !base->gameObject().activeInHierarchy()) return false;
  if (canTarget && !canTarget(base)) return false;
  const engine::Vec2 at = base->transform().position().xy();
  if (basePos) *basePos = at;
  // With no range limit the facing is not tested either, so forwardRight matters only together
  // with a finite rangeX.
  if (rangeX == TargetSearch::kInfinity) return true;
  return TargetSearch::InRangeX(pos, at, rangeX, forwardRight);
}

// Settles between the nearest unit, which may be null, and that side's base. The result is null
// only when there is no unit and the base cannot be used.
Hp* MergeManager::FindNearMergeTarget(Characater* soldier, Hp* base, engine::Vec2 pos, float rangeX, bool forwardRight,
                                      const CanTargetFn& canTarget) const {
  engine::Vec2 basePos;
  if (!CanUseMergeBase(base, pos, rangeX, forwardRight, canTarget, &basePos)) return soldier;
  if (!soldier) return base;
  // The base is measured along x alone but the unit in a straight line. Seen from (0, 0), a base
  // at (3, 4) counts as 3 and wins over a unit at (0, 3.5), although it is really 5 away. On a tie
  // the unit is taken.
  const float baseDistance = std::fabs(basePos.x - pos.x);
  const engine::Vec2 p = (soldier->isEnemy ? enemy : friend_).PositionOf(soldier);
  return baseDistance < engine::Vec2::Distance(pos, p) ? base : static_cast<Hp*>(soldier);
}

Hp* MergeManager::FindNearEnemySoldier(engine::Vec2 pos) {
  return FindNearEnemySoldier(pos, TargetSearch::kInfinity, TargetSearch::Unlimited(), true, CanTargetFn());
}
Hp* MergeManager::FindNearEnemySoldier(engine::Vec2 pos, RangeY rangeY) {
  return FindNearEnemySoldier(pos, TargetSearch::kInfinity, rangeY, true, CanTargetFn());
}
Hp* MergeManager::FindNearEnemySoldier(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight) {
  return FindNearEnemySoldier(pos, rangeX, rangeY, forwardRight, CanTargetFn());
}
// The shorter forms above all end here. rangeY narrows the unit search only; the base is then
// weighed against the unit found, with the same rangeX and filter.
Hp* MergeManager::FindNearEnemySoldier(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight,
                                       const CanTargetFn& canTarget) {
  Characater* unit = enemy.FindNear(pos, rangeX, rangeY, forwardRight, canTarget);
  return FindNearMergeTarget(unit, enemyBase, pos, rangeX, forwardRight, canTarget);
}

Hp* MergeManager::FindNearPlayerSoldier(engine::Vec2 pos) {
  return FindNearPlayerSoldier(pos, TargetSearch::kInfinity, TargetSearch::Unlimited(), true, CanTargetFn());
}
Hp* MergeManager::FindNearPlayerSoldier(engine::Vec2 pos, RangeY rangeY) {
  return FindNearPlayerSoldier(pos, TargetSearch::kInfinity, rangeY, true, CanTargetFn());
}
Hp* MergeManager::FindNearPlayerSoldier(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight) {
  return FindNearPlayerSoldier(pos, rangeX, rangeY, forwardRight, CanTargetFn());
}
// Mirror of FindNearEnemySoldier: it looks through the player's units and then weighs the player's
// base.
Hp* MergeManager::FindNearPlayerSoldier(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight,
                                        const CanTargetFn& canTarget) {
  Characater* unit = friend_.FindNear(pos, rangeX, rangeY, forwardRight, canTarget);
  return FindNearMergeTarget(unit, friendBase, pos, rangeX, forwardRight, canTarget);
}

// Asks the side's units only. Unlike the nearest-target searches, it does not add the base, so a
// caller that wants it must take it from Base.
const std::vector<Hp*>& MergeManager::FindTargets(bool isEnemySide, engine::Vec2 pos, float distance) {
  return (isEnemySide ? enemy : friend_).FindTargets(pos, distance);
}

const std::vector<Characater*>& MergeManager::Units(bool isEnemySide) {
  return (isEnemySide ? enemy : friend_).characaters;
}

Hp* MergeManager::Base(bool isEnemySide) { return isEnemySide ? enemyBase : friendBase; }

// The null test comes first because a base may be null too: without it, a null target would equal
// a missing base and pass for one.
bool MergeManager::IsMergeBase(const Hp* target) const {
  return target && (target == friendBase || target == enemyBase);
}

void MergeManager::Add(bool isEnemySide, Characater* unit) { (isEnemySide ? enemy : friend_).Add(unit); }

void MergeManager::Remove(bool isEnemySide, Characater* unit) { (isEnemySide ? enemy : friend_).Remove(unit); }

// ===================== the fight =====================

void MergeManager::StartWar() {
  // A repeated call during a fight must change nothing, or it would refill both bases in the
  // middle of it.
  if (GameState::playing) return;
  // An army sold off in the opponent view has nothing to fight with.
  if (friend_.count <= 0) {
    MergeHooks::GuideShow(UiText("No_soldier"), MergeHooks::PlayButtonPosition(*this));
    return;
  }
  IBattleField::SetCurrent(this);
  // Claim pays only while this is false, so clearing it here is what allows one payout after the
  // coming battle.
  manageSodier = false;
  GameState::merge = true;
  GameState::playing = true;
  // Stays empty for the whole fight and is filled by WinGame or LoseGame, so an empty value means
  // no result yet.
  lastOutcome.clear();
  // Must come before the first target search and the first FixedUpdate. A base still at zero from
  // the last battle would be refused by CanUseMergeBase, and UpdateBasesHp would end the new fight
  // on its first step.
  ResetBasesHp();
  enemy.FindTarget();
  friend_.FindTarget();
  MergeHooks::PanelShowGamePlay(*this);
  GameState::SetState(GameManagerState::GamePlay_Merge);
  MergeHooks::PlaySound(MergeSound::Start_GamePlay);
  Analytics::Instance().NewDesignEvent("Merge:Play");
  Analytics::Instance().NewProgressionEvent(IAnalytics::ProgressionStatus::Start, "Level");
  CancelSellect();
  friend_.StartGame();
  enemy.StartGame();
}

// Full hit points are the first value of the base track's current level, or 1000 when there is no
// track or the level has no values.
void MergeManager::ResetBasesHp() {
  BigDouble full = 1000;
  if (dataBase && !dataBase->nowLevel().values.empty()) full = dataBase->nowLevel().values[0].value;
  if (friendBase) {
    friendBase->hp = full;
    friendBase->ResetHp();
  }
  if (enemyBase) {
    // The opponent's base differs from the player's by a random percentage: with full at 1000, k =
    // -30 gives 700 and k = 15 gives 1150. The draw comes from the scene's random, so it follows
    // the scene's seed.
    const int k = scene().random.Range(-30, 30);
    enemyBase->hp = full * BigDouble(k + 100) / BigDouble(100);
    enemyBase->ResetHp();
  }
}

// The player's base is looked at first, which decides a double fall: LoseGame clears
// GameState::playing, so the WinGame call after it returns at once and the battle is lost. The
// death effect is shown for both.
void MergeManager::UpdateBasesHp() {
  if (friendBase) {
    friendBase->ChekHp();
    if (friendBase->nowHp <= BigDouble(0)) {
      LoseGame();
      MergeHooks::ShowEffect(MergeEffect::Soldier_death, friendBase->transform().position());
    }
  }
  if (enemyBase) {
    enemyBase->ChekHp();
    if (enemyBase->nowHp <= BigDouble(0)) {
      WinGame();
      MergeHooks::ShowEffect(MergeEffect::Soldier_death, enemyBase->transform().position());
    }
  }
}

// One step of the fight. Both sides fire before either side's hit points are settled, and targets
// are chosen last, from what the step has left. When a base falls in this step, the two searches
// still run once more after the result is set.
void MergeManager::FixedUpdate() {
  if (!GameState::playing) return;
  enemy.Fire();
  friend_.Fire();
  enemy.UpdateHp();
  friend_.UpdateHp();
  UpdateBasesHp();
  enemy.FindTarget();
  friend_.FindTarget();
}

// The total grows when the flying reward lands, not at the kill. Rewards still in the air are
// therefore missing from any list BuildReward makes before they arrive.
void MergeManager::AddReward(const BigDouble& amount, engine::Vec2 pos) {
  auto land = [](MergeManager* m, const BigDouble& a) {
    m->totalReward += a;
    MergeHooks::PanelShowMoney(*m, m->totalReward);
  };
  // A kill pays one: a callback that holds only the arena fits in the function without the heap.
  std::function<void()> landed;
  if (amount == BigDouble::One)
    landed = [this, land] { land(this, BigDouble::One); };
  else
    landed = [this, amount, land] { land(this, amount); };
  MergeHooks::FlyKillReward(typeReward.type, engine::Vec3(pos), MergeHooks::MoneyCounterPosition(*this), std::move(landed));
}

// Only the first result of a battle counts: the check on GameState::playing turns away later
// calls, and clearing it stops FixedUpdate. The opponent's units are cleared here, while LoseGame
// leaves both armies standing.
void MergeManager::WinGame() {
  if (!GameState::playing) return;
  Analytics::Instance().NewDesignEvent("Merge:Win");
  Analytics::Instance().NewProgressionEvent(IAnalytics::ProgressionStatus::Complete, "Level");
  GameState::playing = false;
  lastOutcome = "win";
  PlayerEvents::Emit(PlayerEvents::Kind::MergeBattleWon);
  enemy.Clear();
  scene().time.timeScale = 1;
  StartCoroutine(WinRoutine());
  matchFinding = false;
}

void MergeManager::LoseGame() {
  if (!GameState::playing) return;
  GameState::playing = false;
  lastOutcome = "lose";
  PlayerEvents::Emit(PlayerEvents::Kind::MergeBattleLost);
  scene().time.timeScale = 1;
  StartCoroutine(LoseRoutine());
  Analytics::Instance().NewDesignEvent("Merge:GameOver");
  Analytics::Instance().NewProgressionEvent(IAnalytics::ProgressionStatus::Fail, "Level");
  matchFinding = false;
}

// Pays nothing itself. It builds the list after the wait, so rewards that land during resultDelay
// are shown, and hands the result screen a callback that leads to Claim.
engine::Coroutine MergeManager::WinRoutine() {
  co_await engine::WaitForSeconds(resultDelay);
  MergeHooks::PlaySound(MergeSound::Win);
  cashReward = BuildReward(winReward);
  MergeHooks::ShowResult(true, cashReward, true, [this](bool x2) { ClaimRewardWin(x2); });
  scene().time.timeScale = 1;
  MergeHooks::HideStains();
  MergeHooks::ShowRatingPrompt();
  // The steps run from the latest to the earliest because TutorialNext moves on only from the
  // current step. If First_GameOver is current, the first two calls do nothing and the third
  // advances; in rising order one advance could make the next call match as well.
  MergeHooks::TutorialNext(MergeTutorialStep::Three_GameOver);
  MergeHooks::TutorialNext(MergeTutorialStep::Sec_GameOver);
  MergeHooks::TutorialNext(MergeTutorialStep::First_GameOver);
}

// Same course as WinRoutine, with loseReward and without the rating prompt.
engine::Coroutine MergeManager::LoseRoutine() {
  co_await engine::WaitForSeconds(resultDelay);
  MergeHooks::PlaySound(MergeSound::Lose);
  cashReward = BuildReward(loseReward);
  MergeHooks::ShowResult(false, cashReward, true, [this](bool x2) { ClaimRewardLose(x2); });
  MergeHooks::HideStains();
  MergeHooks::TutorialNext(MergeTutorialStep::Three_GameOver);
  MergeHooks::TutorialNext(MergeTutorialStep::Sec_GameOver);
  MergeHooks::TutorialNext(MergeTutorialStep::First_GameOver);
}

// Adds the collected kill rewards to the entries of the typeReward currency: a configured 60 with
// 12 collected becomes 72. Other currencies stay as configured, and a list without that currency
// leaves the collected amount out. It works on a copy, so the configured list is never changed.
std::vector<CurrencyManager::CurrencyNeeded> MergeManager::BuildReward(
    const std::vector<CurrencyManager::CurrencyNeeded>& list) const {
  std::vector<CurrencyManager::CurrencyNeeded> out = list;
  for (auto& e : out)
    if (e.type == typeReward.type) e.count = e.count + totalReward;
  return out;
}

void MergeManager::ClaimRewardWin(bool x2) { Claim(winReward, x2); }
void MergeManager::ClaimRewardLose(bool x2) { Claim(loseReward, x2); }

void MergeManager::Claim(const std::vector<CurrencyManager::CurrencyNeeded>& list, bool x2) {
  // A claim belongs to a finished battle; a second press of the result button pays nothing.
  if (GameState::playing || manageSodier) return;
  Show();
  // Built anew instead of using the list shown on screen, so rewards that landed after the result
  // screen opened are paid too.
  cashReward = BuildReward(list);
  GameState::SetState(GameManagerState::Game_Merge);
  auto* cm = CurrencyManager::Instance();
  const engine::Vec3 from = MergeHooks::ResultMenuButtonPosition(*this);
  // Without a currency manager nothing is credited, but the game still goes back to the merge
  // state and the claim counts as made.
  if (cm)
    for (auto& e : cashReward) cm->AddCurrency(e, from, "Merge", "EndGame", 3);
  MergeHooks::PanelUpdateValue(*this);
  // Despite its name, x2 does not multiply the list: it adds the fixed videoReward on top.
  if (x2) {
    if (cm) cm->AddCurrency(videoReward, from, "Merge", "EndGame", 3);
    Analytics::Instance().NewDesignEvent("Merge:Ads:X2");
  }
  // Closes the claim: later calls stop at the check above until StartWar clears the flag.
  manageSodier = true;
}
