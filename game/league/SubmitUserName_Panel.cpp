/*
 * Takes a name from the input field, checks it on the device and, when signed in, asks the server
 * before handing it to LeaderBord::AcceptName. A name that fails either check leaves the prompt
 * open with a message. waiting_ spans the server call and blocks a second submission until the
 * answer arrives.
 */
#include "game/league/SubmitUserName_Panel.h"

#include <map>

#include "engine/core/Log.h"
#include "game/base/Services.h"
#include "game/online/PlayerData.h"
#include "game/league/LeaderBord.h"
#include "game/league/UserNameRules.h"
#include "game/online/NakamaController.h"
#include "game/presentation/LanguageController.h"

// An unknown key comes back unchanged, so a missing text shows as its key.
std::string SubmitUserName_Panel::Message(const std::string& key) {
  if (auto* lang = Korvel::system::Language::LanguageController::instance.get()) {
    std::string s = lang->GetUiText(key);
    if (!s.empty() && s != key) return s;
  }
  // Without the language tables (tests of the panel alone).
  static const std::map<std::string, std::string> persian = {
      {"Name_Empty", "نمیتونه خالی باشه"},
      {"Name_Too_Long", "نام بلندتر از ۱۶ حرف نمی‌شود"},
      {"Name_Bad_Characters", "نام نویسه‌ی نادیدنی یا جهت‌دار دارد"},
      {"Name_Taken", "این نام را بازیکن دیگری برداشته است"},
      {"Name_Refused", "سرور این نام را نپذیرفت"},
  };
  auto it = persian.find(key);
  return it == persian.end() ? key : it->second;
}

void SubmitUserName_Panel::Show() {
  if (root) root->SetActive(true);
  if (submit_btn) {
    submit_btn->onClick.RemoveAllListeners();
    submit_btn->onClick.AddListener([this] { Submit(); });
    // Reopening during a server call keeps the button disabled; the answer enables it again.
    submit_btn->interactable = !waiting_;
  }
  if (error_txt) error_txt->text = "";
}

void SubmitUserName_Panel::Hide() {
  if (root) root->SetActive(false);
}

void SubmitUserName_Panel::Submit() {
  if (waiting_ || !userName_If) return;
  const auto checked = user_name::Check(userName_If->text());
  const char* problem = nullptr;
  switch (checked.verdict) {
    case user_name::Verdict::Empty: problem = "Name_Empty"; break;
    case user_name::Verdict::TooLong: problem = "Name_Too_Long"; break;
    case user_name::Verdict::BadCharacter: problem = "Name_Bad_Characters"; break;
    case user_name::Verdict::Ok: break;
  }
  if (problem) {
    if (error_txt) error_txt->text = Message(problem);
    return;
  }
  const std::string name = checked.name;
  // The field shows the name as the check returned it, which is the one sent and stored.
  userName_If->SetTextWithoutNotify(name);
  auto* n = NakamaController::Instance();
  if (!n || !n->signedIn()) {
    // Kept on the device; the server hears of it at the next sign-in.
    if (lb) lb->AcceptName(name);
    Hide();
    return;
  }
  waiting_ = true;
  if (submit_btn) submit_btn->interactable = false;
  if (error_txt) error_txt->text = "";
  // Three outcomes: a refusal keeps the prompt open; success records the name as the server's and
  // accepts it; a call that neither succeeded nor was refused accepts it on the device only,
  // without that record.
  n->Then<NakamaController::RenameResult>(n->ChangeUsername(name), [this, name](NakamaController::RenameResult& r) {
    // Cleared before the branches, since a refusal returns early and the player must be able to
    // submit again.
    waiting_ = false;
    if (submit_btn) submit_btn->interactable = true;
    if (r.refused) {
      Refused(r.message);
      return;
    }
    if (lb) {
      if (r.ok)
        if (auto* player = GameServices::Get().player) player->Set(save_keys::UserNameOnServer, name);
      lb->AcceptName(name);
    }
    Hide();
  });
}

void SubmitUserName_Panel::Refused(const std::string& serverMessage) {
  // The reason is known only from the message text: one containing "in use" means taken, anything
  // else shows the general refusal.
  const bool taken = serverMessage.find("in use") != std::string::npos;
  if (error_txt) error_txt->text = Message(taken ? "Name_Taken" : "Name_Refused");
}

void SubmitUserName_Panel::ShowRefusal(const std::string& name, const std::string& serverMessage) {
  // Show empties the error text, so it has to run before Refused writes the reason.
  Show();
  if (userName_If) userName_If->SetTextWithoutNotify(name);
  Refused(serverMessage);
  if (lb) lb->username.clear();  // no name until one is accepted: the prompt stays up
}
