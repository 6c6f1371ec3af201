#include "game/shell/GameManager.h"

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "game/base/Services.h"
#include "game/battle/CameraShake.h"
#include "game/battle/EffectManager.h"
#include "game/economy/EnergySystem.h"
#include "game/merge/MergeManager.h"
#include "game/online/Analytics.h"
#include "game/online/Data.h"
#include "game/presentation/SoundController.h"
#include "game/presentation/TutorialManager.h"
#include "game/shell/MainMenu.h"

const std::array<std::string, 12> GameManager::format = {"", "K", "M", "B", "T", "A", "B", "C", "D", "E", "F", "G"};
Storage::StorageData GameManager::storage;

void GameManager::ResetStatics() {
  playing = false;
  action.Clear();
  state = State::MainMenu;
  merge = false;
  energySystem = nullptr;
  mergeManager = nullptr;
  shake = nullptr;
  effect = nullptr;
  tutorial = nullptr;
  mainMenu = nullptr;
  setting = nullptr;
  storage = Storage::StorageData();
  instance_ = nullptr;
}

void GameManager::SetState(State _state) {
  state = _state;
  engine::log::Info(std::string("state _ ") + StateName(_state));
  if (!action.Empty()) action.Invoke(_state);
}

void GameManager::SetStateSilent(State _state) {
  state = _state;
  if (!action.Empty()) action.Invoke(_state);
}

void GameManager::SaveData() {
  if (auto* d = Data::instance()) d->Save();
  if (energySystem) energySystem->Save();
}

void GameManager::Vibrate(int level) {
  auto* device = GameServices::Get().device;
  if (!device) return;
  switch (level) {
    case 0: device->Vibrate(engine::platform::Vibration::Light); break;
    case 1: device->Vibrate(engine::platform::Vibration::Medium); break;
    case 2: device->Vibrate(engine::platform::Vibration::Heavy); break;
    default: break;
  }
}

void GameManager::Awake() {
  instance_ = this;
  storage.Load("Main");
  if (auto* device = GameServices::Get().device) {
    device->RequestTargetFrameRate(60);
    device->RequestScreenSleepNever(true);
  }
  FindControllers(scene());
  InitControllers();
  // The current era's display refresh joins here with the eras.
  transform().SetParent(nullptr, true);
  auto& analytics = Analytics::Instance();
  analytics.onInitialized.Add(engine::Delegate<void(std::string, bool)>([](std::string sender, bool ok) {
    engine::log::Info("--------GAAAAAAAA");
    engine::log::Info(sender + "________" + (ok ? "True" : "False"));
  }));
  analytics.Initialize();
  engine::log::SetEnabled(ShowLog);
}

void GameManager::FindControllers(engine::Scene& scene) {
  // One line per long-lived controller, inactive objects included.
  mainMenu = scene.FindObjectOfType<MainMenu>(true);
  shake = scene.FindObjectOfType<CameraShake>(true);
  effect = scene.FindObjectOfType<EffectManager>(true);
  tutorial = scene.FindObjectOfType<TutorialManager>(true);
  mergeManager = scene.FindObjectOfType<MergeManager>(true);
}

void GameManager::InitControllers() {
  // Fixed order: tutorial, timeLine, level, mainMenu, upgrade, effect, dailyMission, mergeManager, card.
  // Later ones rely on earlier ones (the menu reads the current era).
  if (tutorial) tutorial->Init();
  if (mainMenu) mainMenu->Init();
  if (effect) effect->Init();
  if (mergeManager) mergeManager->Init();
}

void GameManager::Start() {
  SetState(State::Game_Merge);
  engine::log::Info("-------<Load Banner>-----------");
  if (auto* sound = SoundController::Instance()) sound->Play(SpecialData::Sound::Music::Main);
}

void GameManager::OnDestroy() {
  StateBase::OnDisable();
  if (instance_ == this) instance_ = nullptr;
}

void GameManager::UpdateAction(State _state) {
  switch (_state) {
    case State::MainMenu:
      if (save) {
        save = false;
        if (auto* d = Data::instance()) d->Save();
      }
      engine::log::Info(std::to_string(1080) + "+" + std::to_string(1920));
      break;
    case State::Card:
      save = true;
      if (tutorial) tutorial->Next(SpecialData::Tutorial::ShowCard);
      break;
    case State::Upgrade:
      save = true;
      if (tutorial) tutorial->Next(SpecialData::Tutorial::Show_Upgrade);
      break;
    case State::GamePlay:
      save = true;
      break;
    default:
      break;
  }
}
