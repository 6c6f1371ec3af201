#pragma once
// The real game, headless, with the merge arena and its screens on the board. Buttons are
// pressed the way a finger does: a touch at the middle of their rectangle on the reference screen.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "DeviceRows.h"
#include "TempDir.h"
#include "engine/core/Input.h"
#include "engine/platform/PrefsStore.h"
#include "engine/ui/RectTransform.h"
#include "game/base/Services.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/EnergySystem.h"
#include "game/economy/NameCurrency.h"
#include "game/economy/RewardShower.h"
#include "game/merge/ItemMerge.h"
#include "game/merge/MergeArena.h"
#include "game/merge/MergeHooks.h"
#include "game/merge/MergeManager.h"
#include "game/merge/MergeNewShower.h"
#include "game/merge/MergePanel.h"
#include "game/merge/MergeScreens.h"
#include "game/presentation/TutorialContent.h"
#include "game/presentation/TutorialManager.h"
#include "game/shell/Game.h"
#include "game/shell/GameManager.h"

namespace mergeui_test {

using SpecialData::NameCurrency;
inline int Idx(NameCurrency n) { return static_cast<int>(n); }

class ScreensRun {
public:
  explicit ScreensRun(bool offscreen = false) : offscreen_(offscreen) { Boot(); }
  ~ScreensRun() {
    if (game_) game_->Quit();
    game_.reset();
    MergeManager::ResetStatics();
  }

  Game& game() { return *game_; }
  engine::Scene& scene() { return game_->scene(); }
  MergeManager& m() { return *m_; }
  MergePanel& panel() { return *panel_; }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) game_->Frame(1.f / 60.f);
  }
  void Advance(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }

  // A finger on the middle of the widget's rectangle; false when the widget is not on screen. The
  // new-soldier banner is modal, so a player taps it away first, as this finger does.
  bool Tap(const engine::Component* widget) {
    CloseBanner();
    return TapThrough(widget);
  }
  // The same with whatever is on screen in the way (the banner included).
  bool TapThrough(const engine::Component* widget) {
    if (!widget || !widget->gameObject().activeInHierarchy()) return false;
    auto* rt = widget->GetComponent<engine::ui::RectTransform>();
    if (!rt) return false;
    const engine::Vec2 at = rt->GetScreenRect().Center();
    scene().input.Queue({engine::InputEvent::Kind::TouchDown, at});
    scene().input.Queue({engine::InputEvent::Kind::TouchUp, at});
    Frames(2);
    return true;
  }

  void CloseBanner() {
    auto* banner = scene().FindObjectOfType<MergeNewShower>(true);
    if (!banner || !banner->Shown() || !banner->modal_btn) return;
    Frames(20);                     // it pops in first: a tap straddling that lands on two widgets
    TapThrough(banner->modal_btn);  // anywhere: the banner, or the backdrop around it
    Frames(12);                     // the banner's animation takes it away
  }

  CurrencyManager* cm() { return CurrencyManager::Instance(); }
  BigDouble Amount(NameCurrency c) { return cm()->CountCurrency(Idx(c)); }
  // Sets a currency to an exact amount.
  void Set(NameCurrency c, long long amount) {
    const BigDouble now = Amount(c);
    if (now > BigDouble::Zero) cm()->UseCurrency(Idx(c), now, "", "");
    if (amount > 0) cm()->AddCurrency(Idx(c), amount, "", "");
  }
  // The meter at an exact amount, a whole period from its next unit.
  void SetEnergy(int amount) {
    Set(NameCurrency::Energy, amount);
    if (auto* e = GameManager::energySystem.get()) e->timeCash = e->timeFillHeart;
  }
  DeviceRows prefs() { return RunningRows(); }

  // One soldier of the catalogue at a world point, as a purchase would place it.
  void Place(const std::string& record, engine::Vec2 at) {
    m_->poolItemFriend.EmptyObject()->Born(at, m_->FindChar(record), false);
  }

private:
  void Boot() {
    GameOptions o;
    o.dataDir = dir_.path();
    o.args = {"--set", "server.online=false"};
    o.contentDir = LASHKAR_SOURCE_DIR "/content";
    o.assetDir = LASHKAR_BINARY_DIR;
    o.offscreen = offscreen_;
    game_ = std::make_unique<Game>(o);
    if (!game_->Boot()) throw std::runtime_error("the game did not boot");
    // The shell may already hold the arena and its screens; a shell without them gets them here.
    m_ = scene().FindObjectOfType<MergeManager>(true);
    if (!m_) m_ = BuildMergeArena(scene(), MergeArenaContent::Load(LASHKAR_SOURCE_DIR "/content"));
    panel_ = scene().FindObjectOfType<MergePanel>(true);
    if (!panel_) panel_ = BuildMergeScreens(scene(), *m_);
    if (!panel_) throw std::runtime_error("the merge screens were not built");
    // The tutorial points at the panel's buttons, so it comes after them.
    if (!TutorialManager::Get()) BuildTutorial(scene(), LASHKAR_SOURCE_DIR "/content");
    // The first frame starts the game manager, which lands on Game_Merge.
    Frames(1);
    GameManager::SetState(GameManagerState::Game_Merge);
    // A player past the tutorial, unless a test puts it back: nothing is blocked or pointed at.
    SetTutorialStep(static_cast<int>(TutorialManager::Get()->tutorials.size()) - 1);
    Frames(1);
  }

public:
  void SetTutorialStep(int step) {
    auto* t = TutorialManager::Get();
    t->state = step;
    t->CallUpdateAction();
  }
  int TutorialStep() { return TutorialManager::Get()->state; }

private:

  bool offscreen_ = false;
  TempDir dir_;
  std::unique_ptr<Game> game_;
  MergeManager* m_ = nullptr;
  MergePanel* panel_ = nullptr;
};

}  // namespace mergeui_test
