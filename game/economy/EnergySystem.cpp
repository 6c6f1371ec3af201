/*
 * Keeps the energy meter running, sells its refill and builds its interface. The amount itself
 * lives in CurrencyManager; the meter holds just the countdown to the next unit and a flag for
 * being full. While the game runs, LateUpdate counts down and credits a unit per period; after
 * time away, CatchUp works out the same from the saved time and countdown. Init joins the steps in
 * a fixed order: catch up, save, then notify. The page pays first and then calls Full, and the
 * timer label reads the meter's state each frame.
 */
#include "game/economy/EnergySystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Builder.h"
#include "game/base/Content.h"
#include "game/base/GameState.h"
#include "game/base/PerGame.h"
#include "game/base/SceneUi.h"
#include "game/base/Services.h"
#include "game/base/tools/Clock.h"
#include "game/base/tools/TimeHelper.h"
#include "game/economy/RewardShower.h"
#include "game/online/PlayerData.h"
#include "game/presentation/DefaultTexts.h"
#include "game/presentation/GuideShow.h"

namespace {
// UpdateShowerAction is static and outlives any one meter, so its listeners are cleared through
// the per-game reset instead of by a destructor.
const bool registered = PerGame::OnReset(&EnergySystem::ResetStatics);
}  // namespace

using Korvel::Tool::Clock;

namespace {
// Time away beyond this counts as this much: the meter is full long before.
constexpr double kLongestAway = 10.0 * 365 * 24 * 3600;
// A saved moment further ahead than this is a wrong clock, not a clock set back a little.
constexpr double kFurthestAhead = 24.0 * 3600;
}  // namespace

EnergySystem::Config EnergySystem::Config::Load(const std::filesystem::path& contentDir) {
  const std::string file = "energy.json";
  auto json = LoadContentFile(contentDir, file);
  ContentNode root(json, file, "");
  Config c;
  c.capecity = root.Required<int>("capecity");
  c.timeFillHeart = root.Required<float>("timeFillHeart");
  c.startFee = root.Required<int>("startFee");
  auto price = root.Object("priceEnergy");
  c.priceEnergy.type = price.Required<int>("type");
  c.priceEnergy.count = BigDouble(price.Required<double>("count"));
  price.Finish();
  root.Finish();
  if (c.capecity < 1) root.Fail("capecity", "must be at least 1");
  // The period is a divisor in CatchUp, so zero cannot be let in. Written as a negated comparison,
  // the test also rejects NaN.
  if (!(c.timeFillHeart > 0)) root.Fail("timeFillHeart", "must be above 0");
  if (c.startFee < 0) root.Fail("startFee", "must not be negative");
  return c;
}

// Reads the balance afresh on each call, so there is no second copy to keep in step. Without a
// manager or an energy currency it reports 0.
int EnergySystem::nowHp() const {
  auto* m = CurrencyManager::Instance();
  auto* c = m ? m->GetCurrency(type.type) : nullptr;
  return c ? c->GetValueInt() : 0;
}

// Adds v to the balance; it does not replace it. Full relies on this by passing the missing units,
// not the target amount. There is no clamp to the capacity here.
void EnergySystem::setNowHp(int v) {
  if (v == 0) return;
  auto* m = CurrencyManager::Instance();
  if (!m) return;
  m->AddCurrency(CurrencyManager::CurrencyNeeded{type.type, BigDouble(v)}, engine::Vec3{}, "Energy", "Add", 1);
}

// Publishes the meter globally and catches up before Start subscribes to currency changes; Init
// does its own save, so it does not depend on that subscription.
void EnergySystem::Awake() {
  GameState::energySystem = this;
  Init();
}

void EnergySystem::Start() {
  if (openPanel && panel) openPanel->onClick.AddListener([this] { panel->Show(); });
  if (auto* m = CurrencyManager::Instance()) {
    m->AddEvent(type.type, engine::Delegate<void(BigDouble)>(this, &EnergySystem::OnEnergyChanged), &transform());
    subscribed_ = true;
  }
}

// Removes the same delegate and owner that Start registered. The global pointer is cleared only
// while it still names this meter, so a newer one that has taken its place stays published.
void EnergySystem::OnDestroy() {
  if (subscribed_)
    if (auto* m = CurrencyManager::Instance())
      m->RemoveEvent(type.type, engine::Delegate<void(BigDouble)>(this, &EnergySystem::OnEnergyChanged), &transform());
  if (GameState::energySystem == this) GameState::energySystem = nullptr;
}

// Runs on Awake, on regained focus and after a refill. CatchUp must come before Save: Save stamps
// the present moment, and stamping first would wipe out the time away that is still to be counted.
void EnergySystem::Init() {
  CatchUp();
  // From here the store says what the meter shows.
  Save();
  UpdateShower();
}

void EnergySystem::CatchUp() {
  // A full meter has no time to make up, so the saved values are not read and timeCash stays as it
  // is.
  if (nowHp() >= capecity) {
    full = true;
    return;
  }
  using namespace save_keys;
  auto* player = GameServices::Get().player;
  // The time and the countdown come from where the time is: the document when it holds one.
  const auto from = player ? player->Where(EnergyTime) : PlayerData::Source::None;
  // With no stored time the text is empty and the start moment stays at now, so a first run gains
  // nothing and begins with a whole period.
  const std::string text = from == PlayerData::Source::None ? std::string() : player->FindIn(from, EnergyTime).value_or("");
  const auto countdownFrom = from == PlayerData::Source::Document ? from : PlayerData::Source::Device;
  const std::optional<float> storedCountdown = player ? player->FindIn(countdownFrom, EnergyCountdown) : std::nullopt;

  const auto now = Clock::Now();
  Clock::TimePoint then = now;
  if (!text.empty() && !Korvel::Tool::FromJsonDate(text, then)) {
    const std::string aside = player->KeepAside(EnergyTime.name, text);
    engine::log::Error("Energy: the saved time is not a date: " + text + "; kept as " + aside + ", counted as now");
    then = now;
  }
  double e = std::chrono::duration<double>(now - then).count();
  if (e > kLongestAway) e = kLongestAway;
  if (e < -kFurthestAhead) {
    engine::log::Warning("Energy: the saved time " + text + " lies " + std::to_string(static_cast<long long>(-e)) +
                         " s ahead of the clock; counted as no time away");
    e = 0;
  }
  // Counts the whole periods that passed: 50 s away with a 20 s period gives 2 units. The clamp
  // turns a slightly negative time into 0 and keeps the number small before it becomes an int.
  double gain = std::trunc(e / timeFillHeart);
  gain = std::clamp(gain, 0.0, static_cast<double>(capecity));
  AddHp(static_cast<int>(gain), true);

  float saved = storedCountdown.value_or(timeFillHeart);
  // The finite test comes first because NaN would slip through both comparisons. With a 20 s
  // period, a saved 35 counts as 20, -3 as 0, and NaN as a whole period.
  if (!std::isfinite(saved) || saved < 0 || saved > timeFillHeart) {
    const float kept = std::isfinite(saved) ? std::clamp(saved, 0.f, timeFillHeart) : timeFillHeart;
    engine::log::Warning("Energy: the saved countdown " + std::to_string(saved) + " s is outside 0.." +
                         std::to_string(timeFillHeart) + " s; it counts as " + std::to_string(kept) + " s");
    saved = kept;
  }
  // Takes off the part of a period left over from the units above. Away 50 s with 15 s saved and a
  // 20 s period: the remainder is 10, so 5 s are left. With 8 s saved the result is -2, so the
  // branch below credits one more unit, if there is room, and starts a whole period.
  timeCash = saved - static_cast<float>(std::fmod(e, static_cast<double>(timeFillHeart)));
  if (timeCash < 0) {
    if (nowHp() < capecity) AddHp(1, true);
    timeCash = timeFillHeart;
  }
  // A clock set back lengthens the countdown, by at most one period.
  timeCash = std::min(timeCash, timeFillHeart);
}

// The flag is recomputed before the event fires, so listeners that read it see the current state.
void EnergySystem::UpdateShower() {
  full = nowHp() >= capecity;
  UpdateShowerAction.Invoke();
}

void EnergySystem::LateUpdate() {
  // While full the countdown stands still; it resumes once spending has cleared the flag.
  if (full) return;
  // Real seconds, whatever the frame rate: the countdown is a clock the player reads.
  timeCash -= scene().time.unscaledDeltaTime;
  UpdateShowerAction.Invoke();
  if (timeCash <= 0) {
    AddHp(1, true);
    timeCash = timeFillHeart;
    // Saved after the reset, so the record holds the new period and not the one just used up.
    Save();
    UpdateShower();
  }
}

void EnergySystem::AddHp(int _value, bool _clamp) {
  auto* m = CurrencyManager::Instance();
  if (!m || _value <= 0) return;
  int add = _value;
  const int amount = nowHp();
  // Clamped additions stop at the capacity: at 4 of 5, adding 3 credits 1. A meter already above
  // its capacity gets 0 and loses nothing.
  if (_clamp && _value + amount >= capecity) add = std::max(0, capecity - amount);
  if (add > 0) m->AddCurrency(type.type, add, "Energy", "Add");
}

// Spends without checking the balance, which is Use's task. A countdown of exactly 0 gets a whole
// period, so the next frame does not hand out a unit at once.
void EnergySystem::UseHp(const BigDouble& _value) {
  if (auto* m = CurrencyManager::Instance()) m->UseCurrency(type.type, _value, "Energy", "StartGame");
  if (timeCash == 0) timeCash = timeFillHeart;
}

// Returns whether the amount could be paid, judged by the balance before spending. endAction fires
// when the payment is refused and also when it empties the meter: at 5 units a fee of 5 is paid,
// the event fires and the result is still true.
bool EnergySystem::Use(int _value) {
  const int n = nowHp();
  if (n - _value >= 0) {
    UseHp(BigDouble(_value));
    // Landing one below the capacity starts a whole period, so the first unit to come back takes
    // the full time.
    if (nowHp() == capecity - 1) timeCash = timeFillHeart;
    Save();
    UpdateShower();
    if (nowHp() != 0) return true;
  }
  endAction.Invoke();
  return n - _value >= 0;
}

void EnergySystem::Full() {
  // A refill fills the meter to its capacity, exactly: the units are credited at once (their
  // flight only animates them), so the recount finds the meter full whatever the stored time.
  const int missing = capecity - nowHp();
  if (missing > 0) setNowHp(missing);
  // With the meter full, CatchUp returns early, and Save then replaces the old time with the
  // present.
  Init();
}

// Time and countdown are written as a pair, since CatchUp subtracts the time elapsed since the one
// from the other. Without a player record nothing is stored.
void EnergySystem::Save() {
  auto* player = GameServices::Get().player;
  if (!player) return;
  player->Set(save_keys::EnergyTime, Korvel::Tool::ToJsonDate(Clock::Now()));
  player->Set(save_keys::EnergyCountdown, timeCash);
}

void EnergySystem::ShowPanel() {
  if (panel) panel->Show();
}

void EnergySystem::OnApplicationFocus(bool focus) {
  if (focus)
    Init();
  else
    Save();
}

// ---- the refill page ----

void EnergyPage::Start() {
  if (fill_btn) {
    // Clearing first leaves a single handler, so one press pays once.
    fill_btn->onClick.RemoveAllListeners();
    fill_btn->onClick.AddListener([this] { Fillenergy(); });
  }
  if (back_btn) {
    back_btn->onClick.RemoveAllListeners();
    back_btn->onClick.AddListener([this] { Hide(); });
  }
  if (!energy) energy = scene().FindObjectOfType<EnergySystem>(true);
  if (priceText) priceText->text = priceEnergy.count.FormatCashInt();
}

void EnergyPage::Show() {
  if (root) root->SetActive(true);
  // Fullness is sampled as the page opens: a full meter disables buying and swaps the price for
  // the full text. Without a meter it counts as not full.
  const bool isFull = energy && energy->full;
  show = !isFull;
  if (fill_btn) fill_btn->interactable = !isFull;
  if (showerPrice) showerPrice->SetActive(!isFull);
  if (fill_txt) fill_txt->gameObject().SetActive(isFull);
}

void EnergyPage::Hide() {
  if (root) root->SetActive(false);
}

void EnergyPage::Fillenergy() {
  // The price is checked before it is taken, and the refill follows the payment. Too small a
  // balance changes nothing and leaves the page open with a message.
  if (priceEnergy.Available()) {
    priceEnergy.Use("Energy", "BuyFull");
    if (energy) energy->Full();
    Hide();
  } else {
    if (fill_btn)
      ShowGuideMessage(UiText("Not_enough_coins"), fill_btn->transform());
    else
      ShowGuideMessage(UiText("Not_enough_coins"), engine::Vec3{});
  }
}

// ---- the countdown ----

void EnergySystemTimer::Start() {
  if (!energySystem) energySystem = scene().FindObjectOfType<EnergySystem>(true);
  if (auto* m = CurrencyManager::Instance()) {
    m->AddEvent(static_cast<int>(SpecialData::NameCurrency::Energy),
                engine::Delegate<void(BigDouble)>(this, &EnergySystemTimer::Ignore), &transform());
    registered_ = true;
  }
}

void EnergySystemTimer::OnDestroy() {
  if (registered_)
    if (auto* m = CurrencyManager::Instance())
      m->RemoveEvent(static_cast<int>(SpecialData::NameCurrency::Energy),
                     engine::Delegate<void(BigDouble)>(this, &EnergySystemTimer::Ignore), &transform());
}

void EnergySystemTimer::LateUpdate() {
  if (!timer_txt || !energySystem) return;
  timer_txt->text = energySystem->full ? UiText("Meter_full") : Korvel::Tool::TimeHelper::ConvertIntToTime(energySystem->timeCash);
}

// ---- scene ----

EnergySystem* BuildEnergy(engine::Scene& scene, const std::filesystem::path& contentDir) {
  using namespace engine;
  using engine::ui::Place;
  const auto config = EnergySystem::Config::Load(contentDir);
  auto* obj = scene.CreateObject("EnergySystem");
  // Kept inactive while the page and button are assigned, because Start links them only when both
  // are set.
  obj->SetActive(false);
  auto* energy = obj->AddComponent<EnergySystem>(config);

  auto& layers = SceneUi::Get();
  auto b = layers.builder(scene);
  auto& atlas = render::SpriteAtlas::Shared();
  auto sprite = [&](const char* name, const char* fallback) {
    auto s = atlas.Find(name);
    if (!s) s = atlas.Find(fallback);
    return s ? *s : render::Sprite{};
  };

  // The refill page.
  GameObject* pageRoot = nullptr;
  EnergyPage* page = nullptr;
  // Without a popups layer there is no page and panel stays null, which Start and ShowPanel both
  // allow for.
  if (layers.popups) {
    pageRoot = b.Object(layers.popups, "EnergyPage");
    b.Image(pageRoot, Place::Fill(), render::Sprite{}, Color{0, 0, 0, 0.6f}, "Dim");
    auto* panel = b.Panel(pageRoot, Place::Center({860, 760}), sprite("hud/result_panel", "ui/panel_rounded"), "Panel");
    b.Image(panel, Place::At({0.5f, 0.22f}, {180, 180}), sprite("ui/energy", "ui/circle"));
    ShowTableText(b.Label(panel, Place::At({0.5f, 0.42f}, {760, 90}), "", 56), SpecialData::Language::Default::Fill_Energy);
    auto* fill = b.Button(panel, "", Place::At({0.5f, 0.66f}, {520, 150}), {}, "FillButton");
    auto* priceRow = b.Object(fill, "Price", Place::Fill());
    b.Image(priceRow, Place::At({0.72f, 0.5f}, {90, 90}), sprite("ui/gem", "ui/circle"));
    auto* priceText = b.Label(priceRow, Place::At({0.4f, 0.5f}, {260, 100}), "", 56);
    auto* fullText = b.Label(fill, Place::Fill(), "", 52);
    ShowTableText(fullText, SpecialData::Language::Default::Full);
    auto* back = b.Button(panel, UiText("Back"), Place::At({0.5f, 0.88f}, {360, 110}), {}, "BackButton");
    if (auto* t = back->gameObject().transform.Find("Text")) ShowUiText(t->gameObject().GetComponent<engine::ui::Text>(), "Back");
    page = pageRoot->AddComponent<EnergyPage>();
    page->root = pageRoot;
    page->energy = energy;
    page->showerPrice = priceRow;
    page->priceText = priceText;
    page->priceEnergy = config.priceEnergy;
    page->fill_btn = fill;
    page->back_btn = back;
    page->fill_txt = fullText;
    energy->panel = page;
  }

  // The header counter: icon, amount and countdown each in a box of its own (the amount never
  // runs into the icon or the countdown), the whole slot a button that opens the page.
  Transform* slot = layers.Find("EnergySlot");
  if (slot) {
    const Vec2 size = CounterSlotSize(*slot);
    auto* open = b.Button(&slot->gameObject(), "", Place::Fill(), {}, "OpenEnergy");
    if (auto* look = open->GetComponent<engine::ui::Image>()) {
      look->sprite = sprite("ui/panel_rounded", "ui/white_square");
      look->color = Color::FromHex("#0b141c8c");
    }
    const float icon = std::min(76.f, size.y - 8);
    auto* iconImg = b.Image(open, Place::Pixels({size.x - icon - 6, (size.y - icon) / 2, icon, icon}),
                            sprite("ui/energy", "ui/circle"), Color::White(), "Icon");
    iconImg->preserveAspect = true;
    iconImg->raycastTarget = false;
    // The boxes are placed from the right edge. In a slot 300 wide and 84 high the icon is 76 and
    // starts at 218, the count spans 134 to 212, the rule starts at 128, and the countdown runs
    // from 8 to 122.
    const float countWidth = 78;
    auto* countObj = b.Object(open, "EnergyCount", Place::Pixels({size.x - icon - 12 - countWidth, 4, countWidth, size.y - 8}));
    auto* countText = b.Label(countObj, Place::Fill(), "", 42, engine::ui::TextAnchor::MiddleCenter, "Count");
    countText->bestFit = true;
    countText->wrap = false;
    countText->bold = true;
    countText->minSize = 20;
    countObj->AddComponent<CurrencyShowerController>(static_cast<int>(SpecialData::NameCurrency::Energy), countText);
    // The countdown in its own box at the slot's left end, behind a thin rule.
    const float timerRight = size.x - icon - 18 - countWidth;
    auto* rule = b.Image(open, Place::Pixels({timerRight, 14, 3, size.y - 28}), sprite("ui/white_square", "ui/white_square"),
                         Color{1, 1, 1, 0.35f}, "Rule");
    rule->raycastTarget = false;
    auto* timerText = b.Label(open, Place::Pixels({8, 6, timerRight - 14, size.y - 12}), "", 32,
                              engine::ui::TextAnchor::MiddleCenter, "Countdown");
    timerText->bestFit = true;
    timerText->wrap = false;
    timerText->minSize = 18;
    timerText->color = Color::FromHex("#ffe27a");
    auto* timer = open->gameObject().AddComponent<EnergySystemTimer>();
    timer->timer_txt = timerText;
    timer->energySystem = energy;
    energy->openPanel = open;
  }
  obj->SetActive(true);
  if (pageRoot) pageRoot->SetActive(false);
  return energy;
}
