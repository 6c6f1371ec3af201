/*
 * Decides whether a feature button is open by comparing the player's era and stage with one rule
 * out of a list. Start applies the stored rule index and, while that index is 0, also listens for
 * the remote configuration, which can store another index and apply it again. Both paths end in
 * SetValue, which switches the button, icon, lock and new-feature mark together.
 */
#include "game/merge/UnlockMerge.h"

#include <charconv>

#include "engine/core/Log.h"
#include "game/base/Services.h"
#include "game/merge/MergeScreens.h"
#include "game/online/Analytics.h"
#include "game/online/PlayerData.h"
#include "game/progress/UpgradeData.h"

namespace {

PlayerData* Player() { return GameServices::Get().player; }

// Accepts only text that is a number from start to end: "12" passes, while "12a", " 3", an empty
// text and an overflowing number fail. After a failure out may still have been written ("12a"
// leaves 12), so callers must reset or drop it.
bool ParseInt(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  auto r = std::from_chars(text.data(), end, out);
  return r.ec == std::errc() && r.ptr == end;
}

}  // namespace

bool UnlockMerge::Level::Allow(Progress p) const {
  switch (type) {
    case Type::Stage:
      // With value 3, era 0 stage 2 stays closed, era 0 stage 3 opens, and era 1 stage 0 opens as
      // well.
      return p.era > 0 || p.stage >= value;
    case Type::TimeLine:
      return p.era >= value;
  }
  return false;
}

UnlockMerge::Progress UnlockMerge::CurrentProgress() {
  const std::string text = CurrentEraStageText();
  const auto sep = text.find("__");
  Progress p;
  // "2__5" gives era 2 and stage 5; the + 2 skips both underscores. A failure returns a fresh
  // Progress, because p may already hold the era.
  if (sep == std::string::npos || !ParseInt(text.substr(0, sep), p.era) || !ParseInt(text.substr(sep + 2), p.stage)) {
    engine::log::Warning("UnlockMerge: the era-and-stage text \"" + text + "\" is not readable; era 0, stage 0");
    return {};
  }
  return p;
}

int UnlockMerge::StoredRule() {
  auto* player = Player();
  return player ? player->Get(save_keys::ArenaLockRule) : 0;
}

void UnlockMerge::Start() {
  init = true;
  if (StoredRule() == 0) {
    auto& analytics = Analytics::Instance();
    analytics.onRemoteConfigsUpdated.Add(this, &UnlockMerge::InitGa);
    listening_ = true;
    // The values may have come before this lock started; the event does not repeat.
    if (analytics.IsRemoteConfigsReady()) InitGa();
  }
  Init();
}

void UnlockMerge::OnDestroy() {
  if (listening_) Analytics::Instance().onRemoteConfigsUpdated.Remove(this, &UnlockMerge::InitGa);
  listening_ = false;
}

void UnlockMerge::Init() {
  // InitGa can also lead here, so nothing is applied until Start has set the flag.
  if (!init) return;
  if (allows.empty()) {
    SetValue(true);  // no rule, nothing to keep closed
    return;
  }
  int i = StoredRule();
  if (i < 0 || i >= static_cast<int>(allows.size())) {
    engine::log::Error(std::string(kKey) + " " + std::to_string(i) + " is not a lock rule; the first is used");
    i = 0;
  }
  const Level& rule = allows[static_cast<size_t>(i)];
  if (txt) txt->text = MergeScreens::DefaultText(rule.nameLock);
  SetValue(rule.Allow(Now()));
}

// Index 0 means both "nothing stored yet" and "the first rule", so a remote 0 leaves the choice
// open for a later value, while any other stored index is final.
void UnlockMerge::InitGa() {
  if (StoredRule() != 0) return;
  const std::string text = Analytics::Instance().GetRemoteConfigsValueAsString(kKey, "0");
  int value = 0;
  if (!ParseInt(text, value)) {
    engine::log::Warning(std::string("remote ") + kKey + " is not a whole number: " + text + "; the first rule stays");
    value = 0;
  } else if (value < 0 || value >= static_cast<int>(allows.size())) {
    // Storing it would pin the player to a rule that does not exist.
    engine::log::Warning(std::string("remote ") + kKey + " " + text + " is not a lock rule; the first stays");
    value = 0;
  }
  if (auto* player = Player()) player->Set(save_keys::ArenaLockRule, value);
  Init();
}

void UnlockMerge::SetValue(bool open) {
  allowed_ = open;
  if (btn) btn->interactable = open;
  if (icon) icon->SetEnabled(open);
  if (lockObj) lockObj->SetActive(!open);
  if (notifaction) notifaction->SetActive(open && !Open());
}

std::string UnlockMerge::OpenKey() const { return save_keys::ArenaShown.For(OpenPart()); }
// The seen flag is filed under this object name, so renaming the object makes the feature count as
// new again.
std::string UnlockMerge::OpenPart() const { return lockObj ? lockObj->name : gameObject().name; }

bool UnlockMerge::Open() const {
  auto* player = Player();
  return player && player->Get(save_keys::ArenaShown, OpenPart()) == 1;
}

void UnlockMerge::Open(bool value) {
  if (auto* player = Player()) player->Set(save_keys::ArenaShown, OpenPart(), value ? 1 : 0);
}
