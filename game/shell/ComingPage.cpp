/*
 * Shows one shared page for every state listed in covers and hides it for the others, except the
 * settings state, which leaves it untouched. The list supplies the title, so another state needs
 * only a new entry.
 */
#include "game/shell/ComingPage.h"

#include "game/presentation/DefaultTexts.h"
#include "game/presentation/SoundController.h"
#include "game/shell/GameManager.h"
#include "game/shell/MainMenu.h"

bool ComingPage::Covers(GameManagerState state) const {
  for (const auto& c : covers)
    if (c.state == state) return true;
  return false;
}

void ComingPage::Start() {
  if (back_btn) {
    back_btn->onClick.RemoveAllListeners();
    back_btn->onClick.AddListener([this] {
      if (SoundController::IsInitialized()) SoundController::instance->Play(SpecialData::Sound::Sfx::Button);
      Back();
    });
  }
}

void ComingPage::OnDestroy() { StateBase::OnDisable(); }

void ComingPage::UpdateAction(GameManagerState state) {
  // Popups of their own (the settings page) leave the page as it is.
  if (state == GameManagerState::Setting) return;
  // The first match wins: a state listed twice gets the title of its earlier entry.
  for (const auto& c : covers)
    if (c.state == state) {
      if (title_txt) title_txt->text = DefaultText(c.title);
      if (root) root->SetActive(true);
      return;
    }
  if (root) root->SetActive(false);
}

void ComingPage::Back() {
  // Without a menu the state is set directly, so the button still leads back.
  if (auto* menu = GameManager::mainMenu.get())
    menu->ShowMainMenu();
  else
    GameManager::SetState(GameManagerState::Game_Merge);
}
