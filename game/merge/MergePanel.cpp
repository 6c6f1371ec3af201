/*
 * Drives the arena's on-screen controls: it switches between the board, opponent and battle views,
 * turns button taps into MergeManager calls and writes the figures it is handed into text fields.
 * Init ties it to a manager, wires the buttons and listens to currency changes; Start tries the
 * listening again if no currency manager existed at that time. Changes in gems or in the price's
 * currency arrive at UpdateValue, which repaints the price tag.
 */
#include "game/merge/MergePanel.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteAtlas.h"
#include "game/base/PerGame.h"
#include "game/battle/ResultScreen.h"
#include "game/economy/NameCurrency.h"
#include "game/economy/RewardShower.h"
#include "game/merge/LevelEnemyEditor.h"
#include "game/merge/MergeManager.h"
#include "game/merge/MergeSave.h"
#include "game/merge/MergeUpgradePanel.h"
#include "game/presentation/SoundController.h"

namespace {
// The initialiser registers the callback when the program loads; a reset then clears the static
// pointer, so it does not outlast the panel it named.
const bool registered = PerGame::OnReset([] { MergePanel::Instance = nullptr; });
}  // namespace

namespace {

const engine::Color kAffordable = engine::Color::White();
const engine::Color kTooDear = engine::Color::FromHex("#ff6b5b");
const engine::Color kGaugeFill = engine::Color::FromHex("#4cd137");
const engine::Color kGaugeFull = engine::Color::FromHex("#ff8a3d");

engine::render::Sprite IconOf(const CurrencyManager::CurrencyNeeded& c) {
  // Without a currency manager, or when the atlas lacks the icon, the caller gets an empty sprite
  // and the amount is still shown.
  if (!CurrencyManager::Instance()) return {};
  if (auto s = engine::render::SpriteAtlas::Shared().Find(c.GetSprite())) return *s;
  return {};
}

void ClickSound() {
  if (SoundController::IsInitialized()) SoundController::instance->Play(SpecialData::Sound::Sfx::Button);
}

void SetText(engine::ui::Text* t, const std::string& value) {
  if (t) t->text = value;
}

void SetActive(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

// A price tag: the amount as a whole number with its currency's icon, tinted when the wallet
// cannot pay it.
void ShowPrice(CurrencyGroupShower_Item* tag, const CurrencyManager::CurrencyNeeded& price) {
  if (!tag) return;
  tag->Show(price.count.FormatCashInt(), IconOf(price));
  if (tag->count_Txt) tag->count_Txt->color = price.Available() ? engine::Color::FromHex("#3a2a1a") : kTooDear;
}

}  // namespace

void MergePanel::Awake() { Instance = this; }

void MergePanel::Start() {
  // The currency manager may have come after Init.
  if (mergeManager && !listening_) ListenToCurrencies();
}

void MergePanel::OnDestroy() {
  // The currency listeners hold a pointer to this panel, so they must go before it does.
  StopListening();
  StateBase::OnDisable();
  // Another panel may have taken Instance in its own Awake; only this panel's entry is cleared.
  if (Instance == this) Instance = nullptr;
}

void MergePanel::Wire(engine::ui::Button* button, void (MergePanel::*reaction)()) {
  if (!button) return;
  // Replaces earlier listeners, so a second Init does not make one tap buy or start twice.
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener([this, reaction] {
    ClickSound();
    (this->*reaction)();
  });
}

void MergePanel::Init(MergeManager* manager) {
  mergeManager = manager;
  Wire(make_btn, &MergePanel::MakeItem);
  Wire(play_btn, &MergePanel::Play);
  Wire(upgrade_btn, &MergePanel::ShowUpgrade);
  Wire(startFigth_btn, &MergePanel::StartWar);
  Wire(change_enemy_btn, &MergePanel::ChangeEnemy);
  Wire(back_btn, &MergePanel::BackToMerge);
  if (mergeManager && mergeManager->level && priceChangeEnemy) {
    const auto& price = mergeManager->level->priceChangeEnemy;
    priceChangeEnemy->Show(price.count.FormatCash(), IconOf(price));
  }
  if (fee_txt && mergeManager) fee_txt->text = std::to_string(mergeManager->startFee);
  // Stopping first keeps a repeated Init from registering twice. mergeManager is already set by
  // now, which ListenToCurrencies needs to read the price's currency.
  StopListening();
  ListenToCurrencies();
  UpdateValue(BigDouble::Zero);
}

void MergePanel::ListenToCurrencies() {
  auto* cm = CurrencyManager::Instance();
  if (!cm || !mergeManager) return;
  const engine::Delegate<void(BigDouble)> listener(this, &MergePanel::UpdateValue);
  // Gems refresh the tag; so does the price's own currency, which decides the tag's tint.
  if (auto* gem = cm->GetCurrency(static_cast<int>(SpecialData::NameCurrency::Gem))) gem->AddAction(listener);
  // Remembers which currency is listened to besides gems, with -1 for none. StopListening uses
  // this value and not the current price, whose type may have changed since. A price in gems adds
  // no second listener, as gems are already covered.
  listenedPriceType_ = -1;
  if (mergeManager->price.type != static_cast<int>(SpecialData::NameCurrency::Gem))
    if (auto* own = cm->GetCurrency(mergeManager->price.type)) {
      own->AddAction(listener);
      listenedPriceType_ = mergeManager->price.type;
    }
  listening_ = true;
}

void MergePanel::StopListening() {
  if (!listening_) return;
  listening_ = false;
  auto* cm = CurrencyManager::instance.get();
  if (!cm) return;
  // Built from the same object and method as in ListenToCurrencies, so that it matches the
  // listener added there.
  const engine::Delegate<void(BigDouble)> listener(this, &MergePanel::UpdateValue);
  if (auto* gem = cm->GetCurrency(static_cast<int>(SpecialData::NameCurrency::Gem))) gem->changeValueEvents.Remove(listener);
  if (listenedPriceType_ >= 0)
    if (auto* own = cm->GetCurrency(listenedPriceType_)) own->changeValueEvents.Remove(listener);
}

void MergePanel::UpdateAction(GameManagerState state) {
  switch (state) {
    case GameManagerState::MainMenu:
    case GameManagerState::Card:
    case GameManagerState::Upgrade:
    case GameManagerState::GamePlay:
      Hide();
      break;
    case GameManagerState::Game_Merge:
      ShowMain();
      break;
    // Other states leave the views as they are.
    default:
      break;
  }
}

// ---- views ----

void MergePanel::MenuBar(bool on) {
  if (!mainMenuObj) return;
  if (!on) {
    // Set only if the bar was visible, and not cleared by a second hide. ShowSelectWar followed by
    // ShowGamePlay hides twice: the second finds the bar already off, the flag stays true, and
    // ShowMain can bring the bar back.
    if (mainMenuObj->activeSelf()) hidMenuBar_ = true;
    mainMenuObj->SetActive(false);
  } else if (hidMenuBar_) {
    // Only what the panel hid: the menus hide the bar themselves during a lane battle.
    hidMenuBar_ = false;
    mainMenuObj->SetActive(true);
  }
}

void MergePanel::ShowMain() {
  SetActive(root, true);
  SetActive(fincMactchObj, false);
  MenuBar(true);
  SetActive(reward_obj, false);
  UpdateValue(BigDouble::Zero);
  // The arena takes its fee from the energy meter when it initialises, after the panel's Init.
  if (fee_txt && mergeManager) fee_txt->text = std::to_string(mergeManager->startFee);
}

void MergePanel::ShowSelectWar() {
  SetActive(root, false);
  SetActive(fincMactchObj, true);
  MenuBar(false);
  SetActive(reward_obj, false);
}

void MergePanel::ShowGamePlay() {
  SetActive(root, false);
  SetActive(fincMactchObj, false);
  MenuBar(false);
  SetActive(reward_obj, true);
}

void MergePanel::Hide() {
  SetActive(root, false);
  SetActive(fincMactchObj, false);
  MenuBar(true);
}

// ---- button reactions ----

void MergePanel::MakeItem() {
  if (!mergeManager) return;
  mergeManager->MakeItem();
  // Repaints the tag after the purchase even if no currency event came, so a changed price is
  // shown.
  UpdateValue(BigDouble::Zero);
  MergeHooks::TutorialNext(MergeTutorialStep::Make_First_Soldier);
}

void MergePanel::Play() {
  if (mergeManager) mergeManager->StartPlay();
}

void MergePanel::ShowUpgrade() {
  if (upgradePanel) upgradePanel->Show();
}

void MergePanel::StartWar() {
  if (!mergeManager) return;
  mergeManager->StartWar();
  MergeHooks::TutorialNext(MergeTutorialStep::Submit_first_Attack);
}

void MergePanel::ChangeEnemy() {
  if (mergeManager) mergeManager->SwitchEnemy();
}

void MergePanel::BackToMerge() {
  if (mergeManager) mergeManager->BackToPlay();
}

// ---- displays ----

void MergePanel::UpdateValue(BigDouble) {
  // The amount passed in is ignored: ShowPrice asks the price itself whether it can be paid, which
  // is why callers may pass Zero.
  if (mergeManager) ShowPrice(priceShower, mergeManager->price);
}

void MergePanel::SetCapecity(const std::string& text, int count) {
  SetText(capecity_txt, text);
  if (!progesbar_img) return;
  const int capacity = mergeManager ? mergeManager->Capacity() : 0;
  // 5 soldiers of 20 fill 0.25 of the bar; 12 of 10 gives 1.2, clamped to 1 below. A capacity of 0
  // is not divided by: the bar is then full with any soldier and empty with none.
  float fill = capacity > 0 ? static_cast<float>(count) / static_cast<float>(capacity) : (count > 0 ? 1.f : 0.f);
  progesbar_img->fillAmount = std::clamp(fill, 0.f, 1.f);
  progesbar_img->color = capacity > 0 && count >= capacity ? kGaugeFull : kGaugeFill;
}

void MergePanel::ShowNoCapecity() {
  if (capecityani) capecityani->Play("Shake");
}

void MergePanel::ShowMoney(const BigDouble& total) { SetText(reward_txt, total.ToString()); }

void MergePanel::SetHeader(const std::string& title) { SetText(title_txt, title); }

bool MergePanel::Loading() const { return loading_; }

void MergePanel::Loading(bool on) {
  loading_ = on;
  SetActive(loading_obj, on);
  // Nothing to fight or to pay for while the opponent is still being placed.
  if (startFigth_btn) startFigth_btn->interactable = !on;
  if (change_enemy_btn) change_enemy_btn->interactable = !on;
}

void MergePanel::ShowOpponent(const OpponentTexts& enemy, const OpponentTexts& own) {
  // Both names are cut to the display length here; the other figures are shown as they come.
  auto name = [](const std::string& n) { return merge_save::PlainName(n, kShownNameLength); };
  SetText(nameEnemy_txt, name(enemy.name));
  SetText(cupEnemy_txt, enemy.cup);
  SetText(countEnemy_txt, enemy.count);
  SetText(hpEnemy_txt, enemy.hp);
  SetText(damageEnemy_txt, enemy.damage);
  SetText(nameFriend_txt, name(own.name));
  SetText(cupFriend_txt, own.cup);
  SetText(countFriend_txt, own.count);
  SetText(hpFriend_txt, own.hp);
  SetText(damageFriend_txt, own.damage);
}

engine::Vec3 MergePanel::ResultButtonPoint() const {
  // The game-over screen is considered only when there is no win screen. If the chosen screen has
  // no menu button, the fixed point below is returned.
  const ResultScreen* s = winScreen ? winScreen : gameOverScreen;
  if (s && s->mainMenu_btn) return WorldPointOf(s->mainMenu_btn);
  return {0, -4, 0};
}

// Goes from the control's transform to a screen point, then through the main camera to the world.
// A null control gives the origin; without a camera the screen coordinates are returned
// unconverted.
engine::Vec3 MergePanel::WorldPointOf(const engine::Component* control) {
  if (!control) return {};
  const engine::Vec2 screen = ScreenPointOf(&control->transform());
  if (auto* cam = engine::render::Camera::main()) return cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  return {screen.x, screen.y, 0};
}
