/*
 * Connects the settings page's switches to the stored choices, the sound mixers and the vibration
 * flag. Start reads each stored choice, sets the switch and applies the effect, and only then can
 * the player's changes reach the setters, which both store and apply. The page registers itself in
 * GameManager::setting and is shown or hidden by game state. SwitchLook works apart from this: it
 * redraws a switch from its toggle alone.
 */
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
  // Without player data the sound counts as on; WriteSound then drops the choice.
  auto* player = GameServices::Get().player;
  return player ? player->Get(save_keys::Sound) : 1;
}

void WriteSound(int v) {
  if (auto* player = GameServices::Get().player) player->Set(save_keys::Sound, v);
}

int Read(const IntKey& key) {
  auto* player = GameServices::Get().player;
  // The same fallback for the other switches: no player data means on.
  return player ? player->Get(key) : 1;
}

void Write(const IntKey& key, int v) {
  if (auto* player = GameServices::Get().player) player->Set(key, v);
}

// One sound category's own level: 0 effects, 1 music.
void Category(int category, bool on) {
  // Without a sound controller there is nothing to mute, but the setters still store the choice.
  auto* sound = SoundController::Instance();
  if (!sound) return;
  if (on)
    sound->UnMuteCategoryMixer(category);
  else
    sound->MuteCategoryMixer(category);
}

constexpr int kEffects = static_cast<int>(SpecialData::Sound::Category::Sfx);
constexpr int kMusic = static_cast<int>(SpecialData::Sound::Category::Music);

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
    // Set without notifying, and before the listener is added, so SetSound does not run and store
    // during start. Only a stored 1 counts as on.
    sound_toggle->SetIsOnWithoutNotify(ReadSound() == 1);
    sound_toggle->onValueChanged.AddListener(this, &SettingPage::SetSound);
    Master(sound_toggle->isOn());
  } else {
    // A page without this switch still has to apply the stored choice.
    Master(ReadSound() == 1);
  }
  // The other switches: each starts from its stored choice and is applied at once.
  struct Switch {
    engine::ui::Toggle* toggle;
    const IntKey* key;
    void (SettingPage::*set)(bool);
  };
  // A toggle may be null here: its choice is still read and applied, just not shown.
  const Switch switches[] = {{music_toggle, &save_keys::Music, &SettingPage::SetMusic},
                             {effects_toggle, &save_keys::Effects, &SettingPage::SetEffects},
                             {vibration_toggle, &save_keys::VibrationOn, &SettingPage::SetVibration}};
  for (const auto& sw : switches) {
    const bool on = Read(*sw.key) == 1;
    if (sw.toggle) {
      sw.toggle->SetIsOnWithoutNotify(on);
      sw.toggle->onValueChanged.AddListener(this, sw.set);
    }
    // Applied without storing: starting never rewrites a choice.
    if (sw.set == &SettingPage::SetMusic) Category(kMusic, on);
    if (sw.set == &SettingPage::SetEffects) Category(kEffects, on);
    if (sw.set == &SettingPage::SetVibration) GameManager::vibration = on;
  }
  auto wire = [this](engine::ui::Button* b, void (SettingPage::*op)()) {
    // Clearing the old listeners first means one click runs one action.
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
  // Only this page's own registration is cleared; if another page has taken the slot, it stays.
  if (GameManager::setting == this) GameManager::setting = nullptr;
}

void SettingPage::Show() {
  if (root) root->SetActive(true);
}

void SettingPage::Hide() {
  if (root) root->SetActive(false);
}

void SettingPage::MainMenu() { Hide(); }

// Works on the master level only, so the separate music and effects choices are kept and count
// again when the sound returns.
void SettingPage::SetSound(bool on) {
  if (on) {
    WriteSound(1);
    Master(true);
  } else {
    Master(false);
    WriteSound(0);
  }
}

void SettingPage::SetMusic(bool on) {
  Write(save_keys::Music, on ? 1 : 0);
  Category(kMusic, on);
}

void SettingPage::SetEffects(bool on) {
  Write(save_keys::Effects, on ? 1 : 0);
  Category(kEffects, on);
}

void SettingPage::SetVibration(bool on) {
  Write(save_keys::VibrationOn, on ? 1 : 0);
  // Set before the buzz below, so that call already finds the new value.
  GameManager::vibration = on;
  // A short buzz says the vibration is back.
  if (on) GameManager::Vibrate(0);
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

// Runs on every LateUpdate, so the look also follows changes made without notifying listeners.
// Each part may be absent.
void SwitchLook::Refresh() {
  auto* t = toggle.get();
  if (!t) return;
  const bool on = t->isOn();
  if (auto* tr = track.get()) tr->color = on ? engine::Color::FromHex("#4cd137") : engine::Color::FromHex("#6b7480");
  if (auto* k = knob.get()) {
    // The knob sits at the track's right end when on, at its left end when off.
    k->anchorMin = k->anchorMax = k->pivot = {on ? 1.f : 0.f, 0.5f};
    // Anchors and pivot share one point, so the offset is a gap of 6 from the chosen end: -6 moves
    // the knob inward from the right, 6 from the left.
    k->anchoredPosition = {on ? -6.f : 6.f, 0};
  }
  if (auto* s = state_txt.get()) s->text = on ? onText : offText;
}

// Any other state leaves the page as it is.
void SettingPage::UpdateAction(State state) {
  if (state == State::MainMenu)
    Hide();
  else if (state == State::Setting)
    Show();
}
