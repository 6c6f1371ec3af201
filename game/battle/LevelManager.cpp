#include "game/battle/LevelManager.h"

#include "engine/core/Log.h"
#include "game/battle/Characater.h"
#include "game/economy/PlayerEvents.h"
#include "game/online/Analytics.h"
#include "game/online/Rate.h"
#include "game/base/GameState.h"

using State = GameManagerState;

LevelManager::LevelManager() = default;
LevelManager::~LevelManager() = default;

void LevelManager::OnDestroy() {
  StateBase::OnDisable();
  if (field_ && IBattleField::Current() == field_.get()) IBattleField::SetCurrent(nullptr);
}

void LevelManager::Init() {
  if (HUD) HUD->Init();
  if (friend_ && enemy && !field_) field_ = std::make_unique<LaneBattleField>(friend_, enemy);
  if (friend_) {
    friend_->HUD = HUD;
    friend_->onDead = [this] { Lose(true); };
    friend_->onUnitDied = [this](engine::Vec2 p) { ShowStain(p); };
  }
  if (enemy) {
    enemy->HUD = HUD;
    enemy->onWin = [this] { Win(); };
    enemy->onReward = [this](const BigDouble& v, engine::Vec2 from) { AddReward(v, from); };
    enemy->onUnitDied = [this](engine::Vec2 p) { ShowStain(p); };
  }
  stainPool.Init();
  stainPool.HideAll();
}

void LevelManager::UpdateBase() {
  if (!progress || !friend_ || !enemy) return;
  enemy->data = progress->CurrentWaveSet();
  enemy->eraIndex = progress->EraIndex();
  friend_->SetData(progress->CurrentStage());
  if (friend_->stage.baseLook) friend_->ShowBase(*friend_->stage.baseLook);
  enemy->hp = EnemyManager::BaseHp(enemy->data.hp, enemy->eraIndex);
  if (enemy->data.baseLook) enemy->ShowBase(*enemy->data.baseLook);
}

void LevelManager::StartGame() {
  if (!friend_ || !enemy || !progress) return;
  if (root) root->SetActive(true);
  if (field_) IBattleField::SetCurrent(field_.get());
  ++battle_;
  paused_ = false;
  held_ = false;
  resultOpen_ = false;
  doubled_ = false;
  lastOutcome.clear();
  shownReward = BigDouble::Zero;
  paidReward = BigDouble::Zero;
  if (HUD) {
    HUD->ShowPause(false);
    HUD->Show();
  }
  UpdateBase();
  // The enemy side: its wave set from the first group (InitData also keeps the pools it needs).
  enemy->Restart();
  enemy->SetFinalTarget(enemy);
  enemy->Play();
  friend_->SetData(progress->CurrentStage());
  friend_->Init();
  friend_->Restart();
  friend_->SetFinalTarget(friend_);
  totalReward = BigDouble::Zero;
  shownMoney_ = BigDouble::Zero;
  if (HUD) HUD->ShowMoney(shownMoney_);
  scene().time.timeScale = 1;
  cashDamage = 0;
  GameState::playing = true;
  GameState::merge = false;
  InitAds();
  if (playSound) playSound(start_sfx);
  if (enemy->ambient) enemy->ambient(enemy->data.ambient_sfx, true);
  Analytics::Instance().NewProgressionEvent(IAnalytics::ProgressionStatus::Start, friend_->stage.assetName);
}

void LevelManager::UpdateAction(State state) {
  switch (state) {
    case State::MainMenu:
      if (root) root->SetActive(true);
      UpdateBase();
      if (friend_) friend_->Restart();
      if (enemy) enemy->Restart();
      break;
    case State::GamePlay:
      if (friend_) friend_->gameObject().SetActive(true);
      if (enemy) enemy->gameObject().SetActive(true);
      StartGame();
      break;
    case State::Game_Merge:
      StopAmbient();
      if (enemy) enemy->gameObject().SetActive(false);
      if (friend_) friend_->Hide();
      if (enemy) enemy->Hide();
      if (root) root->SetActive(false);
      break;
    case State::Card:
    case State::Upgrade:
    case State::GamePlay_Merge:
    case State::LeaderBord:
      StopAmbient();
      if (HUD) HUD->Hide();
      if (root) root->SetActive(false);
      break;
    default:
      break;
  }
}

void LevelManager::Damage() {
  if (GameState::merge || !GameState::playing || !friend_ || !enemy) return;
  if (cashDamage <= 0) {
    cashDamage = timeDamage;
    friend_->DamageUnit();
    enemy->DamageUnit();
    friend_->UpdateState();
    enemy->UpdateState();
  }
  cashDamage -= scene().time.deltaTime;
}

void LevelManager::AddReward(const BigDouble& value, engine::Vec2 startPos) {
  if (!GameState::playing) return;
  totalReward += value;
  const int battle = battle_;
  auto landed = [this, battle, value] {
    // A coin of an earlier battle only animates; nothing counts into this one.
    if (battle != battle_) return;
    shownMoney_ += value;
    if (shownMoney_ > totalReward) shownMoney_ = totalReward;
    if (HUD) HUD->ShowMoney(shownMoney_);
  };
  if (flyCoin && HUD)
    flyCoin(startPos, HUD->MoneyWorldPoint(), landed);
  else
    landed();
}

void LevelManager::Credit(const BigDouble& amount, const std::string& item) {
  if (amount <= BigDouble::Zero) return;
  if (auto* cm = CurrencyManager::Instance()) cm->AddCurrency(CurrencyManager::CurrencyNeeded{typeReward.type, amount}, "Level", item);
  paidReward += amount;
}

void LevelManager::StopAmbient() {
  if (enemy && enemy->ambient) enemy->ambient(enemy->data.ambient_sfx, false);
}

void LevelManager::Win() {
  if (!GameState::playing) return;
  if (enemy) enemy->End();
  StopAmbient();
  GameState::playing = false;
  paused_ = false;
  held_ = false;
  scene().time.timeScale = 1;
  if (HUD) HUD->Hide();
  lastOutcome = "win";
  const BigDouble stageReward = friend_ ? friend_->stage.reward.count : BigDouble::Zero;
  // Coins are whole: the sum of many partial hits must not show 399.99.
  shownReward = BigDouble::Round(totalReward + stageReward);
  // Earned now: a quit before the screen is closed loses nothing.
  Credit(shownReward, "Level");
  resultOpen_ = true;
  StartCoroutine(WinSequence());
  PlayerEvents::Emit(PlayerEvents::Kind::LaneWaveWon, 1, progress ? progress->SelectedWave() : 0);
  Analytics::Instance().NewProgressionEvent(IAnalytics::ProgressionStatus::Complete,
                                            friend_ ? friend_->stage.assetName : std::string());
}

void LevelManager::Lose(bool delay) {
  if (!GameState::playing) return;
  if (enemy) enemy->End();
  StopAmbient();
  scene().time.timeScale = 1;
  paused_ = false;
  held_ = false;
  GameState::playing = false;
  if (HUD) {
    HUD->ShowPause(false);
    HUD->Hide();
  }
  lastOutcome = "lose";
  shownReward = BigDouble::Round(totalReward) > BigDouble::Zero ? BigDouble::Round(totalReward) : lossFloor;
  Credit(shownReward, "Level");
  resultOpen_ = true;
  StartCoroutine(LoseSequence(delay ? loseDelay : leaveDelay));
  PlayerEvents::Emit(PlayerEvents::Kind::LaneWaveLost, 1, progress ? progress->SelectedWave() : 0);
  Analytics::Instance().NewProgressionEvent(IAnalytics::ProgressionStatus::Fail,
                                            friend_ ? friend_->stage.assetName : std::string());
}

engine::Coroutine LevelManager::WinSequence() {
  const int battle = battle_;
  co_await engine::WaitForSeconds(winDelay);
  // Closed already (or another battle began): nothing to show.
  if (battle != battle_ || !resultOpen_) co_return;
  if (playSound) playSound(win_sfx);
  ShowResultScreen(true);
  scene().time.timeScale = 1;
  stainPool.HideAll();
}

engine::Coroutine LevelManager::LoseSequence(float wait) {
  const int battle = battle_;
  co_await engine::WaitForSeconds(wait);
  if (battle != battle_ || !resultOpen_) co_return;
  if (playSound) playSound(lose_sfx);
  ShowResultScreen(false);
  scene().time.timeScale = 1;
  stainPool.HideAll();
}

void LevelManager::ShowResultScreen(bool win) {
  const CurrencyManager::CurrencyNeeded shown{typeReward.type, shownReward};
  // The offer doubles: what the video adds is the shown amount once more, and both screens add it
  // to the line (the button says exactly that much).
  const CurrencyManager::CurrencyNeeded offer{typeReward.type, shownReward};
  const int battle = battle_;
  auto doubled = [this, battle] {
    if (battle == battle_) Doubled();
  };
  auto close = [this, battle](bool x2) {
    if (battle == battle_) MainMenu(x2);
  };
  if (showResult)
    showResult(win, shown, offer, doubled, close);
  else
    MainMenu(false);  // a scene without result screens closes at once
}

void LevelManager::Doubled() {
  if (!resultOpen_ || doubled_) return;
  doubled_ = true;
  Credit(shownReward, "Reward");
  Analytics::Instance().NewDesignEvent("Level:Ads:X2");
}

void LevelManager::MainMenu(bool x2) {
  // The first press closes the battle; any later one finds nothing to do.
  if (!resultOpen_) return;
  if (x2) Doubled();
  resultOpen_ = false;
  GameState::playing = false;
  if (flyCoin && resultButtonPoint && walletPoint) {
    const engine::Vec2 from = resultButtonPoint().xy();
    const engine::Vec3 to = walletPoint();
    for (int i = 0; i < 5; ++i) flyCoin(from, to, {});
  }
  // The era moves on (and is stored) before the menu reads it.
  if (lastOutcome == "win" && progress) progress->WinWave();
  GameState::SetState(State::MainMenu);
  // After a won battle's dialog the player may be asked to rate the game.
  if (lastOutcome == "win")
    if (auto* rate = GameState::rate.get()) rate->Show();
}

// Pause and a video's hold share the remembered time scale: the battle runs again at its own
// speed only when neither holds it.
void LevelManager::Pause() {
  if (paused_ || !GameState::playing) return;
  paused_ = true;
  if (!held_) {
    timeScaleCash = scene().time.timeScale;
    scene().time.timeScale = 0;
  }
  if (HUD) HUD->ShowPause(true);
}

void LevelManager::Continue() {
  if (!paused_) return;
  paused_ = false;
  if (!held_) scene().time.timeScale = timeScaleCash;
  if (HUD) HUD->ShowPause(false);
}

void LevelManager::HoldForVideo(bool on) {
  if (on == held_ || (on && !GameState::playing)) return;
  held_ = on;
  if (paused_) return;
  if (on) {
    timeScaleCash = scene().time.timeScale;
    scene().time.timeScale = 0;
  } else {
    scene().time.timeScale = timeScaleCash;
  }
}

void LevelManager::InitAds() {
  countAddFood = progress->PowerLevelIndex() +
                 2 * (friend_->stage.soldiers.empty() ? 0 : friend_->stage.soldiers[0].powerNeeded);
  if (extraFood_ads) {
    // The offer shows the food a watched video adds; food is the battle's own, no currency.
    extraFood_ads->reward = CurrencyManager::CurrencyNeeded{-1, BigDouble(countAddFood)};
    extraFood_ads->onPending = [this](bool on) { HoldForVideo(on); };
    extraFood_ads->Init(std::to_string(countAddFood), [this] { AddExtraFood(); });
  }
  if (timeUp_ads) {
    timeUp_ads->reward = CurrencyManager::CurrencyNeeded{-1, BigDouble::Zero};
    timeUp_ads->onPending = [this](bool on) { HoldForVideo(on); };
    timeUp_ads->Init("X1.5", [this] { TimesUp(); });
    if (timeUp_ads->Shower_txt) timeUp_ads->Shower_txt->text = "X1.5";
  }
}

void LevelManager::AddExtraFood() {
  if (friend_ && GameState::playing) friend_->AddPower(countAddFood);
}

// Faster until the battle ends; during a pause or a video's hold it is the speed the battle
// comes back at.
void LevelManager::TimesUp() {
  if (!GameState::playing) return;
  if (paused_ || held_)
    timeScaleCash = kTimesUpScale;
  else
    scene().time.timeScale = kTimesUpScale;
}

void LevelManager::ShowStain(engine::Vec2 pos) {
  if (!stainPool.template_) return;
  stainPool.EmptyObject()->Show(pos);
}

void LevelManager::OnApplicationQuit() {
  // A battle left by closing the game keeps the coins it collected.
  if (GameState::playing && !GameState::merge && totalReward > BigDouble::Zero) {
    Credit(totalReward, "Quit");
    GameState::playing = false;
  }
}
