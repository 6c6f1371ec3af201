/*
 * Fills a fixed set of reward lines from a list of amounts and remembers whether the doubling
 * offer was taken. Show clears that mark and stores the amounts and the callback, DoubleCoin sets
 * the mark, and MainMenu hides the screen before passing it on. ShowNotes checks against the
 * stored amounts, so it has to follow Show.
 */
#include "game/battle/ResultScreen.h"

#include "engine/core/Log.h"
#include "engine/render/SpriteAtlas.h"
#include "game/presentation/DefaultTexts.h"

void ResultScreen::Show(const std::vector<CurrencyManager::CurrencyNeeded>& rewards, std::function<void(bool)> close,
                        bool showX2) {
  for (auto* line : reward)
    if (line) line->Hide();
  for (auto* note : notes)
    if (note) note->text.clear();
  mainMenu = std::move(close);
  x2 = false;
  rewardValue = rewards;
  if (root) root->SetActive(true);
  // With five rewards and three lines, the first three are drawn and a warning is logged;
  // rewardValue still holds all five.
  if (rewardValue.size() > reward.size())
    engine::log::Warning(gameObject().name + ": " + std::to_string(rewardValue.size()) + " rewards for " +
                         std::to_string(reward.size()) + " lines; the rest are not shown");
  for (size_t i = 0; i < rewardValue.size() && i < reward.size(); ++i) ShowLine(i);
  if (ad) {
    if (showX2) {
      ad->Init("X2", [this] { DoubleCoin(); });
      // The coin (or whatever the video adds) beside the amount on the button.
      if (adIcon_img)
        if (auto s = engine::render::SpriteAtlas::Shared().Find(ad->reward.GetSprite())) adIcon_img->sprite = *s;
    } else
      ad->Hide();
  }
  if (mainMenu_btn) {
    // The same button serves every Show; without this, each opening would add a listener and one
    // click would run MainMenu several times.
    mainMenu_btn->onClick.RemoveAllListeners();
    mainMenu_btn->onClick.AddListener([this] { MainMenu(); });
  }
}

void ResultScreen::ShowLine(size_t i) {
  if (i < reward.size() && i < rewardValue.size() && reward[i]) reward[i]->Show(rewardValue[i]);
}

void ResultScreen::ShowNotes(const std::vector<std::string>& lineNotes) {
  for (size_t i = 0; i < notes.size(); ++i)
    if (notes[i]) notes[i]->text = i < lineNotes.size() && i < rewardValue.size() ? lineNotes[i] : std::string();
}

void ResultScreen::NoteVideo(size_t i, const CurrencyManager::CurrencyNeeded& paid) {
  if (i >= notes.size() || !notes[i]) return;
  std::string& t = notes[i]->text;
  t += (t.empty() ? "" : " + ") + paid.count.FormatCash() + " " + UiText("Video");
}

void ResultScreen::DoubleCoin() {
  if (root) root->SetActive(true);
  if (ad) ad->Hide();
  x2 = true;
}

void ResultScreen::MainMenu() {
  Hide();
  // The callback may open this screen again; it runs on a copy.
  if (auto close = mainMenu) close(x2);
}

void ResultScreen::Hide() {
  if (root) root->SetActive(false);
}
