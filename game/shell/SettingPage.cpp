#include "game/shell/SettingPage.h"

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "game/online/PlayerData.h"
#include "game/base/Services.h"
#include "game/presentation/SoundController.h"
#include "game/shell/GameManager.h"

using State = GameManagerState;

namespace {

int ReadSound() {
  auto* player = GameServices::Get().player;
  return player ? player->Get(save_keys::Sound) : 1;
}

void WriteSound(int v) {
  if (auto* player = GameServices::Get().player) player->Set(save_keys::Sound, v);
}

void Master(bool on) {
  auto* sound = SoundController::Instance();
  if (!sound) return;
  if (on)
    sound->UnMuteMasterMixer();
  else
    sound->MuteMasterMixer();
}

}  // namespace

void SettingPage::Start() {
  GameManager::setting = this;
  Hide();
  if (sound_toggle) {
    sound_toggle->SetIsOnWithoutNotify(ReadSound() == 1);
    sound_toggle->onValueChanged.AddListener(this, &SettingPage::SetSound);
    Master(sound_toggle->isOn());
  } else {
    Master(ReadSound() == 1);
  }
  auto wire = [this](engine::ui::Button* b, void (SettingPage::*op)()) {
    if (!b) return;
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([this, op] { (this->*op)(); });
  };
  wire(eitaa_btn, &SettingPage::OpenEitaa);
  wire(tel_btn, &SettingPage::OpenTelegram);
  wire(back_btn, &SettingPage::MainMenu);
}

void SettingPage::OnDestroy() {
  StateBase::OnDisable();
  if (GameManager::setting == this) GameManager::setting = nullptr;
}

void SettingPage::Show() {
  if (root) root->SetActive(true);
}

void SettingPage::Hide() {
  if (root) root->SetActive(false);
}

void SettingPage::MainMenu() { Hide(); }

void SettingPage::SetSound(bool on) {
  if (on) {
    WriteSound(1);
    Master(true);
  } else {
    Master(false);
    WriteSound(0);
  }
}

void SettingPage::Open(const std::string& url, const char* which) {
  auto* device = GameServices::Get().device;
  if (url.empty() || !device) {
    engine::log::Warning(std::string("Setting: no ") + which + " link to open");
    return;
  }
  // The device refuses schemes it does not know and says so in the log.
  if (!device->OpenUrl(url)) engine::log::Warning(std::string("Setting: the ") + which + " link did not open");
}

void SettingPage::OpenEitaa() { Open(eitaa, "Eitaa"); }
void SettingPage::OpenTelegram() { Open(telegram, "Telegram"); }

void SettingPage::UpdateAction(State state) {
  if (state == State::MainMenu)
    Hide();
  else if (state == State::Setting)
    Show();
}
