/*
 * Brings the long-lived controllers of a built scene together and reacts to screen changes. Awake
 * publishes the instance and the shared document, looks the controllers up, initialises them, and
 * only then starts analytics; Start enters the merge screen. After that UpdateAction answers state
 * changes, with the save flag remembering that a screen was visited whose changes the next return
 * to the main menu must write. The instance, the document pointer and the controller references
 * are static, so one game's values have to be cleared before the next.
 */
#include "game/shell/GameManager.h"

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "game/base/PerGame.h"
#include "game/base/Services.h"
#include "game/battle/CameraShake.h"
#include "game/battle/EffectManager.h"
#include "game/battle/LevelManager.h"
#include "game/cards/CardController.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/DailyMission.h"
#include "game/economy/EnergySystem.h"
#include "game/merge/MergeManager.h"
#include "game/online/Analytics.h"
#include "game/online/Data.h"
#include "game/online/PlayerData.h"
#include "game/online/Rate.h"
#include "game/presentation/SoundController.h"
#include "game/presentation/TutorialManager.h"
#include "game/progress/Enviroment.h"
#include "game/progress/TimeLineManager.h"
#include "game/progress/Upgrade.h"
#include "game/shell/MainMenu.h"

namespace {
// Nothing reads this value; initialising it is what hands ResetStatics over to PerGame.
const bool registered = PerGame::OnReset(&GameManager::ResetStatics);

// What the player-data list records as the player's gems.
int GemCount() {
  // Zero stands in when there is no currency manager, so a save can go ahead without one.
  auto* cm = Korvel::system::Currency::CurrencyManager::Instance();
  return cm ? cm->CountCurrency("Gem").ToInt() : 0;
}
}  // namespace

// storage points into the player data, which belongs to a single game, so keeping it would leave
// the next game with a dangling pointer.
void GameManager::ResetStatics() {
  GameState::Reset();
  storage = nullptr;
  instance_ = nullptr;
  // ShowLog of one game does not silence the start of the next.
  engine::log::SetEnabled(true);
}

void GameManager::SaveData() {
  if (auto* d = Data::instance()) d->Save(GemCount());
  if (energySystem) energySystem->Save();
}

void GameManager::Awake() {
  instance_ = this;
  // Set before InitControllers, so a controller that reads the shared document in its Init already
  // finds it.
  if (auto* player = GameServices::Get().player) storage = &player->Document("Main");
  if (auto* device = GameServices::Get().device) {
    device->RequestTargetFrameRate(60);
    device->RequestScreenSleepNever(true);
  }
  FindControllers(scene());
  InitControllers();
  // The current era's display: the menu's stage arrows and the lane's bases.
  if (auto* t = timeLine.get(); t && !t->times.empty()) t->now().UpdateShower();
  transform().SetParent(nullptr, true);
  auto& analytics = Analytics::Instance();
  // Added before Initialize, so the result is heard even if initialisation finishes inside that
  // call.
  analytics.onInitialized.Add(engine::Delegate<void(std::string, bool)>([](std::string sender, bool ok) {
    engine::log::Info("--------GAAAAAAAA");
    engine::log::Info(sender + "________" + (ok ? "True" : "False"));
  }));
  analytics.Initialize();
  // Comes last so that the start-up lines above are still logged when ShowLog is off.
  engine::log::SetEnabled(ShowLog);
}

// Each lookup runs once, so the controllers must already be in the scene. enviroment, shake and
// rate are only found here; InitControllers does not touch them.
void GameManager::FindControllers(engine::Scene& scene) {
  // One line per long-lived controller, inactive objects included.
  mainMenu = scene.FindObjectOfType<MainMenu>(true);
  timeLine = scene.FindObjectOfType<TimeLineManager>(true);
  level = scene.FindObjectOfType<LevelManager>(true);
  enviroment = scene.FindObjectOfType<Enviroment>(true);
  upgrade = scene.FindObjectOfType<Upgrade>(true);
  shake = scene.FindObjectOfType<CameraShake>(true);
  effect = scene.FindObjectOfType<EffectManager>(true);
  tutorial = scene.FindObjectOfType<TutorialManager>(true);
  mergeManager = scene.FindObjectOfType<MergeManager>(true);
  card = scene.FindObjectOfType<CardController>(true);
  dailyMission = scene.FindObjectOfType<DailyMission>(true);
  rate = scene.FindObjectOfType<Korvel::Controller::Rate::Rate>(true);
}

void GameManager::InitControllers() {
  // Fixed order: tutorial, timeLine, level, mainMenu, upgrade, effect, dailyMission, mergeManager, card.
  // Later ones rely on earlier ones (the menu reads the current era).
  if (tutorial) tutorial->Init();
  if (timeLine) timeLine->Init();
  if (level) level->Init();
  if (mainMenu) mainMenu->Init();
  if (upgrade) upgrade->Init();
  if (effect) effect->Init();
  if (dailyMission) dailyMission->Init();
  if (mergeManager) mergeManager->Init();
  if (card) card->Init();
}

void GameManager::Start() {
  // Entered here rather than in Awake, so the controllers have been initialised before the state
  // changes.
  SetState(State::Game_Merge);
  engine::log::Info("-------<Load Banner>-----------");
  if (auto* sound = SoundController::Instance()) sound->Play(SpecialData::Sound::Music::Main);
}

void GameManager::OnDestroy() {
  StateBase::OnDisable();
  // If a newer manager has already taken over the instance, destroying this one must not clear it.
  if (instance_ == this) instance_ = nullptr;
}

void GameManager::UpdateAction(State _state) {
  switch (_state) {
    case State::MainMenu:
      // Going Card, then MainMenu writes once; a second MainMenu straight after writes nothing.
      // States in the default branch leave the flag alone, so Card, Game_Merge, MainMenu still
      // saves. Unlike SaveData, this does not write the energy meter.
      if (save) {
        save = false;
        if (auto* d = Data::instance()) d->Save(GemCount());
      }
      engine::log::Info(std::to_string(1080) + "+" + std::to_string(1920));
      if (enviroment) enviroment->Show();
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
