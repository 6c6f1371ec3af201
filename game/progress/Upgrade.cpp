/*
 * Runs the panel with the soldier and evolution tabs, and carries out the two purchases that move
 * the campaign on: to the next stage, or from the last stage to the next era. Init wires the
 * buttons, Show fills the rows and subscribes to the wallet, and wallet changes redraw the evolve
 * line while the panel is open. shown_ links drawing and paying: ShowEvolve stores the amount it
 * displays, and Evolve or NextTimeLine takes that amount if it still covers the stage's price.
 * Each purchase then binds the eras again through TimeLineManager::Init before the panel is
 * redrawn.
 */
#include "game/progress/Upgrade.h"

#include "engine/core/Log.h"
#include "game/economy/PlayerEvents.h"
#include "game/online/Analytics.h"
#include "game/presentation/LanguageKeys.h"
#include "game/progress/StageItemInfoManager.h"
#include "game/progress/TimeLineManager.h"
#include "game/progress/UpgradeHooks.h"
#include "game/base/GameState.h"

using State = GameManagerState;

namespace {
// Without a localizer the text is the id itself, so key 19 reads "19".
std::string Text(const std::function<std::string(int)>& localize, int key) {
  return localize ? localize(key) : std::to_string(key);
}
}  // namespace

void Upgrade::OnDestroy() {
  // The wallet's delegate points at this object and must be gone before the object is.
  Listen(false);
  StateBase::OnDisable();
}

void Upgrade::Init() {
  poolItems.Init();
  poolItems.HideAll();
  Hide();
  SetSoldierTexts();
  auto wire = [this](engine::ui::Button* b, void (Upgrade::*op)()) {
    if (!b) return;
    // Clearing first lets Init run again: with two listeners, one press would call the purchase
    // twice.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([this, op] { (this->*op)(); });
  };
  wire(upgrade_btn, &Upgrade::ShowUpgrade);
  wire(evolation_btn, &Upgrade::ShowEvolation);
  wire(evolve_btn, &Upgrade::Evolve);
  wire(nextTimeline_btn, &Upgrade::NextTimeLine);
  wire(close_btn, &Upgrade::Hide);
  if (showInfo_btn) {
    showInfo_btn->onClick.RemoveAllListeners();
    showInfo_btn->onClick.AddListener([] {});
  }
}

void Upgrade::SetSoldierTexts() {
  if (!setText || !timeLine_ || timeLine_->times.empty()) return;
  StageData* stage = timeLine_->nowStage();
  if (!stage) return;
  using SpecialData::Language::Soldiers;
  const int keys[] = {static_cast<int>(Soldiers::S1), static_cast<int>(Soldiers::S2), static_cast<int>(Soldiers::S3)};
  for (size_t i = 0; i < 3 && i < stage->soldiers.size(); ++i) {
    const auto& s = stage->soldiers[i];
    // A soldier with text id 0 has no record text, and its displayName is used.
    setText(keys[i], s.name ? Text(localize, s.name) : s.displayName);
  }
}

bool Upgrade::ReadyToEvolve() const {
  if (!timeLine_ || timeLine_->times.empty()) return false;
  TimeLine& t = timeLine_->now();
  StageData* stage = t.nowStage();
  if (!stage) return false;
  // At the last stage the price alone is not enough: the era's last wave must have been won in
  // this stage as well.
  if (t.Max()) return t.endWave() == 1 && stage->evolve.Available();
  return stage->evolve.Available();
}

void Upgrade::UpdateAction(State state) {
  switch (state) {
    case State::MainMenu: {
      Hide();
      const bool ready = ReadyToEvolve();
      for (auto* mark : {notifReadyEvolve1, notifReadyEvolve2})
        if (mark) mark->SetActive(ready);
      break;
    }
    case State::Card:
    case State::Upgrade:
    case State::GamePlay:
    case State::Game_Merge:
    case State::LeaderBord:
      Hide();
      break;
    default:
      break;
  }
}

void Upgrade::Listen(bool on) {
  auto* cm = CurrencyManager::Instance();
  if (!cm) return;
  const engine::Delegate<void(BigDouble)> d(this, &Upgrade::WalletChanged);
  // Removal goes by the remembered currency, because the current stage may by now be another one
  // with a different price type.
  if (listened_ >= 0) cm->RemoveEvent(listened_, d, nullptr);
  listened_ = -1;
  if (!on || !timeLine_ || timeLine_->times.empty()) return;
  if (StageData* stage = timeLine_->nowStage()) {
    listened_ = stage->evolve.type;
    cm->AddEvent(listened_, d, nullptr);
  }
}

void Upgrade::WalletChanged(BigDouble /*value*/) {
  // A hidden panel needs no redraw, since ShowEvolation draws the line afresh when its tab is
  // opened.
  if (shown()) ShowEvolve();
}

void Upgrade::Show() {
  if (!timeLine_ || timeLine_->times.empty()) return;
  if (root) root->SetActive(true);
  // Rows of the last showing go back to the pool, so EmptyObject can hand them out again.
  poolItems.HideAll();
  SetSoldierTexts();
  StageData* stage = timeLine_->nowStage();
  if (stage) {
    for (auto& s : stage->soldiers) {
      UnlockItem* row = poolItems.EmptyObject();
      row->localize = localize;
      // The row's object name is also the label that UnlockItem::Unlock passes along with the
      // payment.
      row->gameObject().name = s.unitName;
      // The row keeps this pointer, so the stage's soldier list must not be resized while rows are
      // in use.
      row->Show(&s);
    }
    if (hp) hp->Show(stage->hp);
    if (power) power->Show(stage->power);
  }
  Listen(true);
  ShowUpgrade();
}

void Upgrade::Hide() {
  Listen(false);
  if (root) root->SetActive(false);
}

void Upgrade::SelectTab(engine::ui::Button* selected) {
  for (auto* b : {upgrade_btn, evolation_btn}) {
    if (!b) continue;
    // The open tab's button is switched off, which leaves only the other one to press.
    b->interactable = b != selected;
    if (auto* img = b->GetComponent<engine::ui::Image>()) {
      const auto& look = b == selected ? tabSelectedSprite : tabSprite;
      if (look.valid()) img->sprite = look;
    }
  }
}

void Upgrade::ShowUpgrade() {
  SelectTab(upgrade_btn);
  if (title_txt) title_txt->text = Text(localize, static_cast<int>(SpecialData::Language::Default::Upgrades));
  if (evolationPanel) evolationPanel->SetActive(false);
  if (changeTimeLinePanel) changeTimeLinePanel->SetActive(false);
  if (upgradePanel) upgradePanel->SetActive(true);
  if (aniUpgrade) aniUpgrade->SetBool("Upgrade", true);
}

void Upgrade::ShowEvolation() {
  SelectTab(evolation_btn);
  // This has to come before ShowEvolve, which tells the open tab by whether the upgrade panel is
  // active.
  if (upgradePanel) upgradePanel->SetActive(false);
  if (title_txt && timeLine_) title_txt->text = Text(localize, static_cast<int>(SpecialData::Language::Default::Timeline)) +
                                                " " + std::to_string(timeLine_->EraIndex() + 1);
  ShowEvolve();
  if (aniUpgrade) aniUpgrade->SetBool("Upgrade", false);
}

void Upgrade::ShowEvolve() {
  if (!timeLine_ || timeLine_->times.empty()) return;
  TimeLine& t = timeLine_->now();
  StageData* stage = t.nowStage();
  if (!stage) return;
  // The amount a press takes: the whole wallet when it holds the price, else the price itself.
  shown_ = stage->evolve;
  // With a price of 100, a wallet of 250 shows and takes 250, while a wallet of 60 shows 100 and
  // the button stays off.
  if (stage->evolve.Available()) shown_.count = stage->evolve.nowValue();
  // A wallet change can arrive while the upgrade tab is open. The prices and buttons are then
  // refreshed, but both evolution panels stay hidden.
  const bool onEvolveTab = !upgradePanel || !upgradePanel->activeSelf();
  if (t.Max()) {
    if (changeTimeLinePanel) changeTimeLinePanel->SetActive(onEvolveTab);
    if (evolationPanel) evolationPanel->SetActive(false);
    if (priceNextTimeLine) priceNextTimeLine->Show(shown_);
    if (nextTimeline_btn) nextTimeline_btn->interactable = t.endWave() == 1 && stage->evolve.Available();
    return;
  }
  if (evolationPanel) evolationPanel->SetActive(onEvolveTab);
  if (changeTimeLinePanel) changeTimeLinePanel->SetActive(false);
  StageData* next = t.nextStage();
  if (stage_01) stage_01->Show(Text(localize, stage->title), UpgradeHooks::SpriteOf(stage->icon));
  if (stage_02 && next) stage_02->Show(Text(localize, next->title), UpgradeHooks::SpriteOf(next->icon));
  if (priceEvolve) priceEvolve->Show(shown_);
  if (evolve_btn) evolve_btn->interactable = stage->evolve.Available();
}

void Upgrade::Evolve() {
  if (!timeLine_ || timeLine_->times.empty()) return;
  TimeLine& t = timeLine_->now();
  StageData* stage = t.nowStage();
  // Nothing to evolve into at the last stage; nothing without the price.
  if (!stage || t.Max() || !stage->evolve.Available()) return;
  // The displayed amount counts only if it is in this stage's currency and covers its price; a
  // shown_ left from another stage may not be, and the plain price is taken then.
  const CurrencyManager::CurrencyNeeded take = shown_.type == stage->evolve.type && shown_.count >= stage->evolve.count
                                                   ? shown_
                                                   : stage->evolve;
  // The wallet may have shrunk since the line was drawn: show it again rather than take more.
  if (!take.Available()) {
    // If 250 was shown and the wallet now holds 200, nothing is paid even at a price of 100; the
    // line is redrawn with 200 for another press.
    ShowEvolve();
    return;
  }
  // Unsubscribed before paying, so the payment can't set off a redraw halfway through the
  // purchase. The next Show subscribes again.
  Listen(false);
  take.Use("Evolve", stage->name);
  t.Evolve();
  // The wave index and the tracks are still bound to the old stage until this call; drawing before
  // it would mix the two stages.
  timeLine_->Init();
  ShowEvolve();
  GameState::SetState(State::MainMenu);
  Analytics::Instance().NewDesignEvent("StartStage:" + std::to_string(timeLine_->EraIndex()) + ":" +
                                       std::to_string(timeLine_->now().StageIndex()));
  GameState::SaveData();
  PlayerEvents::Emit(PlayerEvents::Kind::StageEvolved, 1, timeLine_->now().StageIndex());
  ShowStrip();
}

void Upgrade::NextTimeLine() {
  if (!timeLine_ || timeLine_->times.empty()) return;
  TimeLine& t = timeLine_->now();
  // The stage is fetched before the era moves, so the price and the name in the payment are those
  // of the era being left.
  StageData* stage = t.nowStage();
  // Only from the last stage, once its last wave is won, and with the price.
  if (!stage || !t.Max() || t.endWave() != 1 || !stage->evolve.Available()) return;
  const CurrencyManager::CurrencyNeeded take = shown_.type == stage->evolve.type && shown_.count >= stage->evolve.count
                                                   ? shown_
                                                   : stage->evolve;
  if (!take.Available()) {
    ShowEvolve();
    return;
  }
  Listen(false);
  // Read before the index is raised, so the end event carries the finished era; EraAdvanced below
  // reports the new one.
  const int leaving = timeLine_->EraIndex();
  take.Use("NextTimeLine", stage->name);
  Analytics::Instance().NewDesignEvent("EndTimeLine:" + std::to_string(leaving));
  // With three eras, leaving index 2 stores 3. The first era's table is played again (3 % 3 = 0),
  // but under keys that begin with 3, so the old progress isn't read.
  timeLine_->NextTimeLine();
  timeLine_->Init();
  ShowEvolve();
  GameState::SetState(State::MainMenu);
  GameState::SaveData();
  PlayerEvents::Emit(PlayerEvents::Kind::EraAdvanced, 1, timeLine_->EraIndex());
  ShowStrip();
}

void Upgrade::ShowStrip() {
  if (!strip || !timeLine_ || timeLine_->times.empty()) return;
  TimeLine& t = timeLine_->now();
  std::vector<StageItemInfoManager::Entry> entries;
  for (auto& s : t.stages)
    entries.push_back({UpgradeHooks::SpriteOf(s->icon), Text(localize, s->title), Text(localize, s->age), Text(localize, s->detail)});
  // After evolving from stage 1 to 2, entries 0 and 1 stand in colour, 2 is revealed and the rest
  // stay silhouettes. After a change of era the new era's stored stage is the one revealed.
  strip->Show(entries, t.StageIndex());
}
