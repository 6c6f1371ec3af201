/*
 * Drives the main menu's tabs, header and stage picker. Tab buttons set a state on GameManager and
 * then mark themselves as chosen, while UpdateAction maps a state to the visible panels, the title
 * and the chosen tab. The stage arrows and the wave label read the current entry of the timeline.
 * Init has to run before the buttons respond, as it attaches their handlers.
 */
#include "game/shell/MainMenu.h"

#include "game/merge/UnlockMerge.h"
#include "game/presentation/DefaultTexts.h"
#include "game/presentation/LanguageKeys.h"
#include "game/progress/TimeLineManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/Menus.h"
#include "game/shell/SettingPage.h"

using State = GameManagerState;
using SpecialData::Language::Default;

void MainMenu::Init() {
  ShowMainMenu();
  auto wire = [this](engine::ui::Button* b, void (MainMenu::*op)()) {
    if (!b) return;
    // Clearing first keeps a repeated Init from stacking handlers, which would run the action
    // twice per click. It also drops listeners added elsewhere, so add extra ones after Init.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([this, op] { (this->*op)(); });
  };
  wire(start_btn, &MainMenu::StartGame);
  wire(upgrade_btn, &MainMenu::Upgrade);
  wire(mainMenu_btn, &MainMenu::ShowMainMenu);
  wire(card_btn, &MainMenu::ShowCard);
  wire(setting_btn, &MainMenu::ShowSetting);
  wire(merge_btn, &MainMenu::ShowMerge);
  UpdateWave();
}

// Gives null both without a manager and with an empty times list, so callers need one check before
// using now().
TimeLineManager* MainMenu::timeLine() const {
  auto* t = GameManager::timeLine.get();
  return t && !t->times.empty() ? t : nullptr;
}

void MainMenu::UpdateWave() {
  TimeLineManager* t = timeLine();
  auto wire = [this](engine::ui::Button* b, void (MainMenu::*op)()) {
    if (!b) return;
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([this, op] { (this->*op)(); });
  };
  // Without a timeline both arrows are disabled, and the null test must come first because now()
  // is called on t.
  if (next_btn) next_btn->interactable = t && t->now().ChekNext();
  if (prev_btn) prev_btn->interactable = t && t->now().ChekPrev();
  wire(next_btn, &MainMenu::NextStage);
  wire(prev_btn, &MainMenu::PrevStage);
  // The stored index counts from zero: index 0 of 10 waves reads "1 / 10".
  if (wave_txt && t) wave_txt->text = std::to_string(t->now().selecetedWave + 1) + " / " + std::to_string(t->now().waves.size());
}

void MainMenu::NextStage() {
  if (TimeLineManager* t = timeLine()) t->now().NextStage();
}

void MainMenu::PrevStage() {
  if (TimeLineManager* t = timeLine()) t->now().PrevStage();
}

void MainMenu::StartGame() { GameManager::SetState(State::GamePlay); }

void MainMenu::ShowSetting() {
  SettingPage* page = GameManager::setting.get();
  if (!page) page = scene().FindObjectOfType<SettingPage>(true);
  if (page) page->Show();
}

void MainMenu::ShowMerge() {
  GameManager::SetState(State::LeaderBord);
  SelectTab(merge_btn);
}

void MainMenu::ShowMainMenu() {
  GameManager::SetState(State::Game_Merge);
  SelectTab(mainMenu_btn);
}

void MainMenu::Upgrade() {
  GameManager::SetState(State::Upgrade);
  SelectTab(upgrade_btn);
}

void MainMenu::ShowCard() {
  GameManager::SetState(State::Card);
  SelectTab(card_btn);
}

// Passing null matches no button, so every tab gets the plain look and stays clickable unless its
// lock refuses.
void MainMenu::SelectTab(engine::ui::Button* selected) {
  for (auto* b : {mainMenu_btn, upgrade_btn, card_btn, merge_btn}) {
    if (!b) continue;
    const bool current = b == selected;
    // A tab behind a feature lock stays closed until the lock lets the player in.
    const auto* lock = b->GetComponent<UnlockMerge>();
    // The current tab is disabled even when its lock allows entry; a tab without a lock component
    // counts as open.
    b->interactable = !current && (!lock || lock->allowed());
    // The current tab reads as chosen, not as greyed out.
    if (auto* img = b->GetComponent<engine::ui::Image>()) {
      const auto& look = current ? tabSelectedSprite : tabSprite;
      // An unset sprite leaves the button's present image in place.
      if (look.valid()) img->sprite = look;
    }
  }
}

void MainMenu::SetHeader(const std::string& title) {
  if (title_txt) title_txt->text = title;
}

void MainMenu::SetTitle(int key) { SetHeader(DefaultText(key)); }

// Of the states handled here, only MainMenu shows the main panel, and both play states hide the
// footer with its tabs.
void MainMenu::UpdateAction(State state) {
  auto show = [](engine::GameObject* o, bool on) {
    if (o) o->SetActive(on);
  };
  switch (state) {
    case State::MainMenu:
      show(header, true), show(main, true), show(footer, true);
      SetTitle(static_cast<int>(Default::Battle));
      // The lane's menu is no tab of its own: every tab leads away from it.
      SelectTab(nullptr);
      break;
    case State::Card:
      show(header, true), show(main, false), show(footer, true);
      SetTitle(static_cast<int>(Default::Cards));
      SelectTab(card_btn);
      break;
    case State::Upgrade:
      show(header, true), show(main, false), show(footer, true);
      SetTitle(static_cast<int>(Default::Upgrades));
      SelectTab(upgrade_btn);
      break;
    case State::GamePlay:
      show(header, true), show(main, false), show(footer, false);
      SetTitle(static_cast<int>(Default::Battle));
      break;
    // The title and the chosen tab follow every state, whoever set it (a page's own way back
    // lands on the arena as its tab would).
    case State::Game_Merge:
      show(header, true), show(main, false), show(footer, true);
      SetTitle(static_cast<int>(Default::Battle));
      SelectTab(mainMenu_btn);
      break;
    case State::GamePlay_Merge:
      show(header, true), show(main, false), show(footer, false);
      SetTitle(static_cast<int>(Default::Battle));
      break;
    // Other states, such as LeaderBord, keep the panels and title as they were; ShowMerge selects
    // its tab itself.
    default:
      break;
  }
}
