#pragma once
// The settings page: the sound switch (music and effects together, through the master level),
// one switch each for the music, the effects and the vibration, and the two community channels.
// Each choice is kept in the device preferences ("Sound", "Music", "Effects", "Vibration").
#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/base/StateBase.h"

// How a switch shows its state: a green track with the knob at its right end and «روشن», or a
// grey one with the knob at its left end and «خاموش».
class SwitchLook : public engine::Cloneable<SwitchLook> {
public:
  engine::Ref<engine::ui::Toggle> toggle;
  engine::Ref<engine::ui::Image> track;
  engine::Ref<engine::ui::RectTransform> knob;
  engine::Ref<engine::ui::Text> state_txt;
  std::string onText, offText;

  void Refresh();
  void RemapReferences(const engine::CloneMap& map) override {
    map.Remap(toggle);
    map.Remap(track);
    map.Remap(knob);
    map.Remap(state_txt);
  }

protected:
  void LateUpdate() override { Refresh(); }
};

class SettingPage : public StateBase {
public:
  static constexpr const char* kSoundKey = "Sound";

  engine::GameObject* root = nullptr;
  engine::ui::Toggle* sound_toggle = nullptr;
  engine::ui::Toggle* music_toggle = nullptr;
  engine::ui::Toggle* effects_toggle = nullptr;
  engine::ui::Toggle* vibration_toggle = nullptr;
  engine::ui::Button* back_btn = nullptr;
  std::string eitaa;     // link of the Eitaa channel (settings "links.eitaa")
  std::string telegram;  // link of the Telegram channel (settings "links.telegram")
  engine::ui::Button* tel_btn = nullptr;
  engine::ui::Button* eitaa_btn = nullptr;

  void Show();
  void Hide();
  void MainMenu();  // back
  void SetSound(bool on);
  void SetMusic(bool on);
  void SetEffects(bool on);
  void SetVibration(bool on);
  void OpenEitaa();
  void OpenTelegram();
  void UpdateAction(GameManagerState state) override;

protected:
  void Start() override;
  void OnDestroy() override;

private:
  static void Open(const std::string& url, const char* which);
};
