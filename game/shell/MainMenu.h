#pragma once
// The menu bars that frame both battle modes: the header (title, settings gear, currency slots),
// the main panel (the lane battle's start) and the footer tab bar. Each tab sets its screen state
// and is shown selected (disabled) while the others can be pressed.
#include <string>

#include "engine/render/DrawList.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/base/StateBase.h"

class TimeLineManager;

class MainMenu : public StateBase {
public:
  engine::GameObject* header = nullptr;
  engine::GameObject* main = nullptr;
  engine::GameObject* footer = nullptr;
  engine::ui::Text* title_txt = nullptr;
  engine::ui::Button* start_btn = nullptr;
  // The stage arrows: they move the selected wave of the current era.
  engine::ui::Button* next_btn = nullptr;
  engine::ui::Button* prev_btn = nullptr;
  engine::ui::Text* wave_txt = nullptr;  // the selected wave, between the arrows
  engine::ui::Button* setting_btn = nullptr;
  engine::ui::Button* mainMenu_btn = nullptr;
  engine::ui::Button* upgrade_btn = nullptr;
  engine::ui::Button* card_btn = nullptr;
  engine::ui::Button* merge_btn = nullptr;

  // How a tab looks when it is the current one and when it can be pressed.
  engine::render::Sprite tabSprite, tabSelectedSprite;

  // Fourth in the start-up order: lands on the merge arena (the first Game_Merge broadcast) and
  // wires the buttons.
  void Init();
  void StartGame();
  void ShowSetting();
  void ShowMerge();
  void ShowMainMenu();
  void Upgrade();
  void ShowCard();
  void NextStage();
  void PrevStage();
  // Refreshes the arrows from the current era (and replaces their handlers).
  void UpdateWave();
  void UpdateAction(GameManagerState state) override;
  void SetHeader(const std::string& title);

private:
  // Disables the tab of the current screen and enables the other three.
  void SelectTab(engine::ui::Button* selected);
  void SetTitle(int key);
  TimeLineManager* timeLine() const;
};
