#pragma once
// The settings page: the sound switch (music and effects together, through the master level)
// and the two community channels. The sound choice is kept in the device preferences as "Sound".
#include <string>

#include "engine/ui/Selectable.h"
#include "game/base/StateBase.h"

class SettingPage : public StateBase {
public:
  static constexpr const char* kSoundKey = "Sound";

  engine::GameObject* root = nullptr;
  engine::ui::Toggle* sound_toggle = nullptr;
  engine::ui::Button* back_btn = nullptr;
  std::string eitaa;     // link of the Eitaa channel (settings "links.eitaa")
  std::string telegram;  // link of the Telegram channel (settings "links.telegram")
  engine::ui::Button* tel_btn = nullptr;
  engine::ui::Button* eitaa_btn = nullptr;

  void Show();
  void Hide();
  void MainMenu();  // back
  void SetSound(bool on);
  void OpenEitaa();
  void OpenTelegram();
  void UpdateAction(GameManagerState state) override;

protected:
  void Start() override;
  void OnDestroy() override;

private:
  static void Open(const std::string& url, const char* which);
};
