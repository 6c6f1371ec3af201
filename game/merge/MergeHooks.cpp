#include "game/merge/MergeHooks.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/base/GameState.h"
#include "game/base/SceneUi.h"
#include "game/battle/EffectManager.h"
#include "game/battle/GameOver.h"
#include "game/battle/Win.h"
#include "game/cards/CardController.h"
#include "game/economy/EnergySystem.h"
#include "game/economy/RewardShower.h"
#include "game/league/LeaderBord.h"
#include "game/merge/MergeManager.h"
#include "game/merge/MergeNewShower.h"
#include "game/merge/MergePanel.h"
#include "game/online/Rate.h"
#include "game/presentation/DefaultTexts.h"
#include "game/presentation/GuideShow.h"
#include "game/presentation/SoundController.h"
#include "game/presentation/TutorialContent.h"
#include "game/presentation/TutorialNext.h"

namespace MergeHooks {

// The merge panel (MergePanel): its three views, capacity gauge, shake, price tag, kill-reward
// counter, loading indicator and the opponent view's texts. The first call from an arena binds
// the panel to it. Without a panel (tests of the board alone) the arena keeps the figures itself
// (see MergeManager::Snapshot) and the points below fall back to the bottom of the view.
namespace {
MergePanel* Panel(MergeManager& m) {
  MergePanel* p = MergePanel::Instance.get();
  if (p && p->mergeManager != &m) p->Init(&m);
  return p;
}
engine::Vec3 PointOf(MergeManager& m, engine::ui::Button* MergePanel::*control, engine::Vec3 fallback) {
  MergePanel* p = Panel(m);
  return p && p->*control ? MergePanel::WorldPointOf(p->*control) : fallback;
}
}  // namespace

void PanelShowMain(MergeManager& m) { if (auto* p = Panel(m)) p->ShowMain(); }
void PanelShowSelectWar(MergeManager& m) { if (auto* p = Panel(m)) p->ShowSelectWar(); }
void PanelShowGamePlay(MergeManager& m) { if (auto* p = Panel(m)) p->ShowGamePlay(); }
void PanelSetCapecity(MergeManager& m, const std::string& text, int count) {
  if (auto* p = Panel(m)) p->SetCapecity(text, count);
}
void PanelShowNoCapecity(MergeManager& m) { if (auto* p = Panel(m)) p->ShowNoCapecity(); }
void PanelShowMoney(MergeManager& m, const BigDouble& total) { if (auto* p = Panel(m)) p->ShowMoney(total); }
void PanelUpdateValue(MergeManager& m) { if (auto* p = Panel(m)) p->UpdateValue(BigDouble::Zero); }
void PanelLoading(MergeManager& m, bool on) { if (auto* p = Panel(m)) p->Loading(on); }
void PanelShowOpponent(MergeManager& m, const OpponentTexts& enemy, const OpponentTexts& own) {
  if (auto* p = Panel(m)) p->ShowOpponent(enemy, own);
}
engine::Vec3 MakeButtonPosition(MergeManager& m) { return PointOf(m, &MergePanel::make_btn, {0, -6, 0}); }
engine::Vec3 PlayButtonPosition(MergeManager& m) { return PointOf(m, &MergePanel::play_btn, {2, -6, 0}); }
engine::Vec3 ChangeEnemyButtonPosition(MergeManager& m) { return PointOf(m, &MergePanel::change_enemy_btn, {0, -5, 0}); }
engine::Vec3 ResultMenuButtonPosition(MergeManager& m) {
  auto* p = Panel(m);
  return p ? p->ResultButtonPoint() : engine::Vec3{0, -4, 0};
}
engine::Vec3 MoneyCounterPosition(MergeManager& m) {
  auto* p = Panel(m);
  return p && p->reward_txt ? MergePanel::WorldPointOf(p->reward_txt) : engine::Vec3{0, 7, 0};
}

// Guide.Show: the floating message at the point.
void GuideShow(const std::string& text, engine::Vec3 position) { ShowGuideMessage(text, position); }
// TutorialManager.Next(step): advances only when the step is the current one.
void TutorialNext(MergeTutorialStep step) { ::TutorialNext(static_cast<int>(step)); }

// The battle's fee goes through the energy meter. A scene without one (tests of the board
// alone) fights for free, and says so.
bool PayBattleFee(int fee) {
  if (auto* energy = GameState::energySystem.get()) return energy->Use(fee);
  engine::log::Info("Merge: battle fee " + std::to_string(fee) + " not taken: no energy meter");
  return true;
}
void ShowEnergyPanel() {
  if (auto* energy = GameState::energySystem.get()) energy->ShowPanel();
}

// The Win / GameOver screens show the rewards and call `close` from their button (x2 after the
// rewarded video).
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
  // The game's own Win and GameOver screens; a scene without them claims at once.
  ::ResultScreen* screen = nullptr;
  if (auto* scene = engine::Scene::Current())
    screen = win ? static_cast<::ResultScreen*>(scene->FindObjectOfType<Win>(true))
                 : static_cast<::ResultScreen*>(scene->FindObjectOfType<GameOver>(true));
  if (screen) {
    // The doubling offer shows what the video pays in this arena.
    auto* arena = MergeManager::Instance.get();
    if (screen->ad && arena) screen->ad->reward = arena->videoReward;
    screen->Show(rewards, std::move(close), videoOffer);
    // What the kill rewards' line is made of: the battle's own reward and the coins collected.
    if (arena) {
      const auto& list = win ? arena->winReward : arena->loseReward;
      std::vector<std::string> notes;
      for (const auto& line : rewards) {
        std::string note;
        if (line.type == arena->typeReward.type && arena->totalReward > BigDouble::Zero) {
          BigDouble base = BigDouble::Zero;
          for (const auto& e : list)
            if (e.type == line.type) base += e.count;
          // Each part its name first: a line that opens with a word reads right to left, each
          // number after its name («جایزهٔ پیروزی ۶۰ + سکه‌های جمع‌شده ۱»).
          note = UiText(win ? "Victory_reward" : "Defeat_reward") + " " + base.FormatCash() + " + " +
                 DefaultText(SpecialData::Language::Default::Coins_collected) + " " + arena->totalReward.FormatCash();
        }
        notes.push_back(note);
      }
      screen->ShowNotes(notes);
    }
    return;
  }
  if (close) close(false);
}
// The rating prompt, after every win.
void ShowRatingPrompt() {
  if (auto* rate = GameState::rate.get()) rate->Show();
}
// The lane battle's stain pool (HideAll).
void HideStains() {}

void PlaySound(MergeSound sound) {
  if (SoundController::IsInitialized()) SoundController::instance->Play(static_cast<int>(sound));
}
void ShowEffect(MergeEffect effect, engine::Vec3 position) {
  if (auto* e = GameState::effect.get()) e->Show(static_cast<int>(effect), position.xy());
}
// The field flight display flies the currency's icon; a scene without one (tests of the board
// alone) lands it at once.
void FlyKillReward(int currencyType, engine::Vec3 from, engine::Vec3 to, std::function<void()> landed) {
  auto* shower = RewardShower::Instance();
  if (!shower) {
    if (landed) landed();
    return;
  }
  auto* cm = CurrencyManager::instance.get();
  auto* currency = cm ? cm->GetCurrency(currencyType) : nullptr;
  shower->Show(SceneUi::SpriteOr(currency ? currency->icon : "fx/coin", "fx/coin"), from.xy(), to.xy(), std::move(landed));
}
bool UnderTutorialBubble(const engine::Rect& world) {
  auto* scene = engine::Scene::Current();
  auto* cam = engine::render::Camera::main();
  if (!scene || !cam) return false;
  // The rectangle on the screen (y down): its top-left and bottom-right corners.
  const engine::Vec2 a = cam->WorldToScreenPoint({world.x, world.y + world.h, 0}).xy();
  const engine::Vec2 b = cam->WorldToScreenPoint({world.x + world.w, world.y, 0}).xy();
  const engine::Rect screen{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
  for (auto* p : scene->FindObjectsOfType<TutorialPointer>(false)) {
    if (!p->hintShown() || !p->hint || !p->hint->activeInHierarchy()) continue;
    auto* rt = p->hint->GetComponent<engine::ui::RectTransform>();
    if (!rt) continue;
    const engine::Rect h = rt->GetScreenRect();
    if (screen.x < h.x + h.w && h.x < screen.x + screen.w && screen.y < h.y + h.h && h.y < screen.y + screen.h) return true;
  }
  return false;
}

// The new-soldier banner of the merge screens; without them nothing is shown.
void ShowNewSoldier(const Characater& unit) {
  auto* scene = engine::Scene::Current();
  if (auto* banner = scene ? scene->FindObjectOfType<MergeNewShower>(true) : nullptr) banner->Show(unit);
}

// CardController's process-wide multipliers and the texts its screen shows for them.
BigDouble CardHpMultiplier() { return CardController::hp; }
BigDouble CardDamageMultiplier() { return CardController::damage; }
std::string CardHpText() { return CardController::MultiplierText(CardController::hp); }
std::string CardDamageText() { return CardController::MultiplierText(CardController::damage); }

void ClampCardMultipliers(MergeProfileData& profile) {
  CardController::Bounds b;
  if (auto* c = CardController::Instance.get()) b = c->bounds();
  auto hold = [](float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; };
  profile.hp = hold(profile.hp, b.hpMin, b.hpMax);
  profile.damage = hold(profile.damage, b.damageMin, b.damageMax);
}

// LeaderBord: the player's league title and its bot names. A scene without the league (tests
// of the arena alone) has no league to search and names every opponent with the table's word for one.
std::string GetTitleLeage() {
  auto* lb = LeaderBord::Instance();
  return lb ? lb->GetTitleLeage() : std::string();
}
std::string GetRandomname() {
  auto* lb = LeaderBord::Instance();
  return lb ? lb->GetRandomname() : UiText("Opponent");
}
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

// Nakama.LeaderBord.GetRandomUser and Storage.FindData, through the registered source (the game
// registers ServerOpponents). With none they answer "nothing", as they do when the player is offline.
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
