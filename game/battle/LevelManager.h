#pragma once
// The lane battle's flow: the start, the 0.5 s damage tick (where units and bases die), the base
// hits that pay coins, win and loss with their delays, the result screens and their doubling
// offer, pause and the way back to the menu.
//
// What a battle pays is worked out once, when it ends, shown on its result screen and credited
// at that moment; a watched doubling video credits the same amount again. Closing the screen only
// sends the coins flying (and, after a win, moves the era on), and only its first press counts.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Coroutine.h"
#include "game/ads/AdsUnit.h"
#include "game/battle/EnemyManager.h"
#include "game/battle/FriendManager.h"
#include "game/battle/LaneBattleField.h"
#include "game/battle/LaneCampaign.h"
#include "game/economy/CurrencyManager.h"
#include "game/base/StateBase.h"
#include "game/base/tools/ObjectPool.h"

class LevelManager : public StateBase {
public:
  // A result screen as the battle opens it: the amount shown, what the doubling offer shows,
  // `doubled` when the video was watched, `close(x2)` when the screen's button is pressed.
  using ResultScreen = std::function<void(bool win, const CurrencyManager::CurrencyNeeded& shown,
                                          const CurrencyManager::CurrencyNeeded& offer, std::function<void()> doubled,
                                          std::function<void(bool x2)> close)>;

  FriendManager* friend_ = nullptr;
  EnemyManager* enemy = nullptr;
  ILaneHud* HUD = nullptr;
  ILaneProgress* progress = nullptr;
  ResultScreen showResult;
  CurrencyManager::CurrencyName typeReward;
  BigDouble totalReward;
  float timeDamage = 0.5f;
  float cashDamage = 0;
  Korvel::Tool::ObjectPool<Korvel::Tool::PooledObjectDefault> stainPool;
  int start_sfx = 0, win_sfx = 0, lose_sfx = 0;
  float timeScaleCash = 1;
  int countAddFood = 0;
  // The two video offers of the battle, armed at its start: more food, and a faster battle. While
  // one's video is out the battle holds still (the video covers it).
  AdsUnit* extraFood_ads = nullptr;
  AdsUnit* timeUp_ads = nullptr;
  static constexpr float kTimesUpScale = 1.5f;
  engine::GameObject* root = nullptr;  // the lane's world: scenery and both sides

  // ---- timings and amounts (content) ----
  float winDelay = 3;
  float loseDelay = 3;    // the base fell
  float leaveDelay = 0.5f;  // the player left through the pause menu
  BigDouble lossFloor = 9;  // a lost battle that took nothing still pays this
  // Reward coins fly from the base to the money counter, or from the result button home.
  std::function<void(engine::Vec2 from, engine::Vec3 to, std::function<void()> landed)> flyCoin;
  std::function<engine::Vec3()> resultButtonPoint;
  std::function<engine::Vec3()> walletPoint;
  std::function<void(int sfx)> playSound;

  // ---- what the last battle came to (the snapshot reads these) ----
  std::string lastOutcome;  // "", "win" or "lose"
  BigDouble shownReward;    // on its result screen, before any video
  BigDouble paidReward;     // credited so far for it
  bool paused() const { return paused_; }
  bool heldForVideo() const { return held_; }
  bool resultOpen() const { return resultOpen_; }

  LevelManager();
  ~LevelManager() override;

  void Init();
  void StartGame();
  void UpdateBase();
  void UpdateAction(GameManagerState state) override;
  void Win();
  void Lose(bool delay);
  void MainMenu(bool x2);
  void Pause();
  void Continue();
  void AddReward(const BigDouble& value, engine::Vec2 startPos);
  void Damage();
  void InitAds();
  void AddExtraFood();
  void TimesUp();
  void ShowStain(engine::Vec2 pos);

  LaneBattleField* field() { return field_.get(); }

protected:
  void Update() override { Damage(); }
  void OnApplicationQuit() override;
  void OnDestroy() override;

private:
  engine::Coroutine WinSequence();
  engine::Coroutine LoseSequence(float wait);
  void ShowResultScreen(bool win);
  void Credit(const BigDouble& amount, const std::string& item);
  void Doubled();
  void StopAmbient();
  void HoldForVideo(bool on);

  std::unique_ptr<LaneBattleField> field_;
  bool paused_ = false;
  bool held_ = false;  // a video offer of this battle is out
  bool resultOpen_ = false;
  bool doubled_ = false;
  int battle_ = 0;          // bumps every start: a coin still flying from an earlier battle counts nothing here
  BigDouble shownMoney_;    // what the HUD counter shows (it catches up as coins land)
};
