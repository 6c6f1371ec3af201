#pragma once
// The merge arena's own screen: the board view (make, play and upgrade buttons, the soldier's
// price and the capacity gauge), the opponent view (both armies' figures with fight, switch and
// back) and the battle view (the kill-reward counter). The arena talks to it through MergeHooks;
// the panel calls the arena back from its buttons.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/base/StateBase.h"
#include "game/economy/BigDouble.h"
#include "game/economy/CurrencyManager.h"
#include "game/merge/MergeHooks.h"

class MergeManager;
class MergeUpgradePanel;
class ResultScreen;
class CurrencyGroupShower_Item;

class MergePanel : public StateBase {
public:
  // Longest name the opponent view shows, in code points (the box is one line).
  static constexpr size_t kShownNameLength = 16;

  MergeManager* mergeManager = nullptr;

  // ---- board view ----
  engine::GameObject* root = nullptr;
  engine::ui::Button* make_btn = nullptr;
  engine::ui::Button* play_btn = nullptr;
  engine::ui::Button* upgrade_btn = nullptr;
  CurrencyGroupShower_Item* priceShower = nullptr;
  engine::ui::Text* capecity_txt = nullptr;
  engine::ui::Image* progesbar_img = nullptr;
  engine::Animator* capecityani = nullptr;
  engine::ui::Text* title_txt = nullptr;
  engine::ui::Text* fee_txt = nullptr;  // the battle's energy fee on the play button

  // ---- opponent view ----
  engine::GameObject* fincMactchObj = nullptr;
  engine::GameObject* mainMenuObj = nullptr;
  engine::ui::Button* startFigth_btn = nullptr;
  engine::ui::Button* change_enemy_btn = nullptr;
  engine::ui::Button* back_btn = nullptr;
  CurrencyGroupShower_Item* priceChangeEnemy = nullptr;
  engine::ui::Text* nameEnemy_txt = nullptr;
  engine::ui::Text* cupEnemy_txt = nullptr;
  engine::ui::Text* countEnemy_txt = nullptr;
  engine::ui::Text* hpEnemy_txt = nullptr;
  engine::ui::Text* damageEnemy_txt = nullptr;
  engine::ui::Text* nameFriend_txt = nullptr;
  engine::ui::Text* cupFriend_txt = nullptr;
  engine::ui::Text* countFriend_txt = nullptr;
  engine::ui::Text* hpFriend_txt = nullptr;
  engine::ui::Text* damageFriend_txt = nullptr;
  engine::GameObject* loading_obj = nullptr;

  // ---- battle view ----
  engine::GameObject* reward_obj = nullptr;
  engine::ui::Text* reward_txt = nullptr;

  // ---- what the buttons open, and the battle's result screens ----
  MergeUpgradePanel* upgradePanel = nullptr;
  ResultScreen* winScreen = nullptr;
  ResultScreen* gameOverScreen = nullptr;

  // The panel the arena's calls reach (the last one created that still exists).
  static inline engine::Ref<MergePanel> Instance;  // null once its object is gone

  // Binds the arena: one reaction per button, the switch price, the price tag's refresh on gem
  // changes. Safe to repeat.
  void Init(MergeManager* manager);
  void UpdateAction(GameManagerState state) override;

  // ---- views ----
  void ShowMain();
  void ShowSelectWar();
  void ShowGamePlay();
  void Hide();

  // ---- button reactions ----
  void MakeItem();
  void Play();
  void ShowUpgrade();
  void StartWar();
  void ChangeEnemy();
  void BackToMerge();

  // ---- displays ----
  void UpdateValue(BigDouble value);  // the argument is not used
  void SetCapecity(const std::string& text, int count);
  void ShowNoCapecity();
  void ShowMoney(const BigDouble& total);
  void SetHeader(const std::string& title);
  bool Loading() const;
  void Loading(bool on);
  // Both columns of the opponent view (names as plain text, cut to kShownNameLength).
  void ShowOpponent(const OpponentTexts& enemy, const OpponentTexts& own);

  // The world point of the result screens' collect button (where claimed rewards fly from; both
  // screens place it alike).
  engine::Vec3 ResultButtonPoint() const;

  // The world point under a UI control's centre (floating messages and flights start there).
  static engine::Vec3 WorldPointOf(const engine::Component* control);

protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

private:
  void Wire(engine::ui::Button* button, void (MergePanel::*reaction)());
  void ListenToCurrencies();
  void StopListening();
  // The panel hides the menu bar in the opponent and battle views and gives back only what it took.
  void MenuBar(bool on);

  bool listening_ = false;
  int listenedPriceType_ = -1;
  bool hidMenuBar_ = false;
  bool loading_ = false;
};
