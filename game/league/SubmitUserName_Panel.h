#pragma once
// The name prompt: at the first start (the tutorial's naming step), and over the league screen of
// a player who has no name yet (LeaderBord shows it). A name must
// pass user_name::Check; then, when the game server can be asked, it decides: a name another
// player holds is refused with its message shown and the prompt stays, the submit button
// waiting while the question is out. Without a connection the name is kept on the device and
// the server is asked at the next sign-in (LeaderBord).
#include <string>

#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class LeaderBord;

class SubmitUserName_Panel : public engine::Component {
public:
  engine::GameObject* root = nullptr;
  engine::ui::Text* error_txt = nullptr;
  engine::ui::InputField* userName_If = nullptr;
  engine::ui::Button* submit_btn = nullptr;
  LeaderBord* lb = nullptr;

  void Show();
  void Submit();
  void Hide();
  bool shown() const { return root && root->activeSelf(); }
  bool waiting() const { return waiting_; }
  // The server refused a name chosen earlier (offline): the prompt again, with why.
  void ShowRefusal(const std::string& name, const std::string& serverMessage);

  // The player's words for a verdict or a refusal (from the language table, ui.*).
  static std::string Message(const std::string& key);

private:
  void Refused(const std::string& serverMessage);
  bool waiting_ = false;
};
