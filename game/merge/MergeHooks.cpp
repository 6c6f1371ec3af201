#include "game/merge/MergeHooks.h"

#include "engine/core/Log.h"
#include "game/economy/EnergySystem.h"
#include "game/shell/GameManager.h"
#include "game/presentation/SoundController.h"

namespace MergeHooks {

// The merge panel (MergePanel) takes these over: its three views, capacity gauge, shake,
// price tag, kill-reward counter, loading indicator and the opponent view's texts. Until it
// exists the arena keeps the figures itself (see MergeManager::Snapshot).
void PanelShowMain(MergeManager&) {}
void PanelShowSelectWar(MergeManager&) {}
void PanelShowGamePlay(MergeManager&) {}
void PanelSetCapecity(MergeManager&, const std::string&, int) {}
void PanelShowNoCapecity(MergeManager&) {}
void PanelShowMoney(MergeManager&, const BigDouble&) {}
void PanelUpdateValue(MergeManager&) {}
void PanelLoading(MergeManager&, bool) {}
void PanelShowOpponent(MergeManager&, const OpponentTexts&, const OpponentTexts&) {}
// The panel's buttons and the result screen's menu button give these points; until then the
// bottom of the view (where the buttons will be) serves.
engine::Vec3 MakeButtonPosition(MergeManager&) { return {0, -6, 0}; }
engine::Vec3 PlayButtonPosition(MergeManager&) { return {2, -6, 0}; }
engine::Vec3 ChangeEnemyButtonPosition(MergeManager&) { return {0, -5, 0}; }
engine::Vec3 ResultMenuButtonPosition(MergeManager&) { return {0, -4, 0}; }
engine::Vec3 MoneyCounterPosition(MergeManager&) { return {0, 7, 0}; }

// Guide.Show (floating messages) will draw the text at the point; the log keeps it visible.
void GuideShow(const std::string& text, engine::Vec3) { engine::log::Info("Guide: " + text); }
// TutorialManager.Next(step) takes this over with the tutorial.
void TutorialNext(MergeTutorialStep) {}

// The battle's fee goes through the energy meter. A scene without one (tests of the board
// alone) fights for free, and says so.
bool PayBattleFee(int fee) {
  if (auto* energy = GameManager::energySystem) return energy->Use(fee);
  engine::log::Info("Merge: battle fee " + std::to_string(fee) + " not taken: no energy meter");
  return true;
}
void ShowEnergyPanel() {
  if (auto* energy = GameManager::energySystem) energy->ShowPanel();
}

// The Win / GameOver screens show the rewards and call `close` from their button (x2 after the
// rewarded video). Until they exist the result is claimed at once, without the video.
namespace {
ResultScreen& resultScreen() {
  static ResultScreen screen;
  return screen;
}
}  // namespace

ResultScreen SetResultScreen(ResultScreen screen) {
  auto previous = std::move(resultScreen());
  resultScreen() = std::move(screen);
  return previous;
}

void ShowResult(bool win, const std::vector<CurrencyManager::CurrencyNeeded>& rewards, bool videoOffer,
                std::function<void(bool)> close) {
  if (resultScreen()) {
    resultScreen()(win, rewards, videoOffer, std::move(close));
    return;
  }
  if (close) close(false);
}
// The rating prompt (RateUs.Show).
void ShowRatingPrompt() {}
// The lane battle's stain pool (HideAll).
void HideStains() {}

void PlaySound(MergeSound sound) {
  if (SoundController::IsInitialized()) SoundController::instance->Play(static_cast<int>(sound));
}
// The effect list (EffectManager.Show) takes this over.
void ShowEffect(MergeEffect, engine::Vec3) {}
// The reward flight display (RewardShower) flies the icon; until then it lands at once.
void FlyKillReward(int, engine::Vec3, engine::Vec3, std::function<void()> landed) {
  if (landed) landed();
}
// StageItemInfoManager.Show(track).
void ShowNewSoldier(const std::string&) {}

// CardController's process-wide multipliers and the texts its screen shows for them.
BigDouble CardHpMultiplier() { return BigDouble::One; }
BigDouble CardDamageMultiplier() { return BigDouble::One; }
std::string CardHpText() { return merge_save::FormatN2(1); }
std::string CardDamageText() { return merge_save::FormatN2(1); }

// LeaderBord: the player's league title and its bot names. Until the league exists there is
// no league to search and every opponent is a generated one.
std::string GetTitleLeage() { return ""; }
std::string GetRandomname() { return "حریف"; }
namespace {
IOpponentSource*& opponentSource() {
  static IOpponentSource* source = nullptr;
  return source;
}
}  // namespace

IOpponentSource* SetOpponentSource(IOpponentSource* source) {
  auto* previous = opponentSource();
  opponentSource() = source;
  return previous;
}

// Nakama.LeaderBord.GetRandomUser and Storage.FindData, through the registered source. Until the
// game-server client registers one they answer "nothing", as they do when the player is offline.
engine::AsyncResult<std::optional<LeagueUser>> GetRandomUser(const std::string& league) {
  if (auto* s = opponentSource()) return s->GetRandomUser(league);
  engine::AsyncResult<std::optional<LeagueUser>> r;
  r.Resolve(std::nullopt);
  return r;
}
engine::AsyncResult<std::optional<nlohmann::ordered_json>> FindData(const std::string& ownerId, const std::string& key) {
  if (auto* s = opponentSource()) return s->FindData(ownerId, key);
  engine::AsyncResult<std::optional<nlohmann::ordered_json>> r;
  r.Resolve(std::nullopt);
  return r;
}

}  // namespace MergeHooks
