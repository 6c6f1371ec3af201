#pragma once
// The lane battle's HUD: the pause button and its panel (continue, leave), the wave's progress
// and enemy counter, the coins collected, the food meter with its maximum-speed marker, the
// soldier buttons and the two video offers (more food, a faster battle).
#include <functional>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/battle/LaneCampaign.h"
#include "game/shell/CardSelectShower.h"
#include "game/shell/ProgressBarScreen.h"
#include "game/base/StateBase.h"
#include "game/base/tools/ObjectPool.h"

class AdsUnit;
class LevelManager;

class HudController : public StateBase, public ILaneHud {
public:
  engine::GameObject* root = nullptr;
  engine::ui::Button* pause_btn = nullptr;
  engine::ui::Button* continue_btn = nullptr;
  engine::ui::Button* mainMenu_btn = nullptr;
  engine::GameObject* pausePanel = nullptr;
  Korvel::Tool::ObjectPool<CardSelectShower> poolShowers;
  std::vector<CardSelectShower*> showers;
  std::function<void(int)> select;
  ProgresBar* playerEnergy = nullptr;
  bool showMax = true;
  // The maximum-speed marker: chevrons whose own animation runs along the food bar.
  engine::ui::Image* speedMax_img = nullptr;
  engine::ui::Text* countEnemy_txt = nullptr;
  engine::ui::Text* money_txt = nullptr;
  engine::ui::Text* wave_txt = nullptr;
  engine::ui::Image* waveBar_img = nullptr;
  LevelManager* level = nullptr;
  // The battle's video offers (the level manager arms them at each start).
  AdsUnit* extraFood_ads = nullptr;
  AdsUnit* timeUp_ads = nullptr;

  void Init() override;
  void Show() override;
  void Hide() override;
  void InitShower(const std::vector<LaneSoldier>& soldiers, std::function<void(int)> _select) override;
  void UpdateShowers() override;
  void Select(int index);
  void Pause();
  void Continue();
  void MainMenu();
  void ShowPlayerEnergy(float value, int number) override;
  void ShowSpeedMax() override;
  void ShowEnergyEnergy(int count) override;
  void ShowWave(int defeated, int total) override;
  void ShowMoney(const BigDouble& amount) override;
  void ShowPause(bool on) override;
  engine::Vec3 MoneyWorldPoint() const override;
  void UpdateAction(GameManagerState state) override;
};
