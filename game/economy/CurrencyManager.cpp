/*
 * Keeps currency balances, from checking the saved amount to changing, saving and showing it.
 * Manager calls that add or spend find a currency by index or name and end in Currency::Change,
 * which updates nowCount, tells the listeners and saves. Two numbers drive the displays: nowCount
 * is what the player owns, and inFlight is the part still hidden from the counters, which Land
 * releases. StartUp must run before lookups by index work, because it sets length and restores the
 * saved amounts. Prices and rewards reach the manager through Instance and answer with zero,
 * false, empty or null when there is none.
 */
#include "game/economy/CurrencyManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/base/Content.h"
#include "game/base/GameState.h"
#include "game/base/PerGame.h"
#include "game/base/Services.h"
#include "game/online/Analytics.h"
#include "game/online/PlayerData.h"

namespace {
// Registered during static initialization, so that a game reset clears init and instance and
// Instance can search the new scene.
const bool registered = PerGame::OnReset(&Korvel::system::Currency::CurrencyManager::ResetStatics);
}  // namespace

namespace Korvel::system::Currency {

// ---- the asset ----

CurrencyData CurrencyData::Load(const std::string& contentDir) {
  const std::string file = "currencies.json";
  auto json = LoadContentFile(contentDir, file);
  ContentNode root(json, file, "");
  CurrencyData d;
  auto list = root.Array("currencies");
  for (size_t i = 0; i < list.size(); ++i) {
    auto& n = list[i];
    Currency c;
    c.name = n.Required<std::string>("name");
    // The position in the list is the index that callers pass to the manager, so entry i must
    // carry NameOf(i). Two swapped entries would otherwise hand one currency's amount to callers
    // asking for the other.
    if (c.name != SpecialData::NameOf(static_cast<int>(i)))
      n.Fail("name", "must be " + SpecialData::NameOf(static_cast<int>(i)) + " (the list follows the currency order)");
    c.allowNegative = n.Optional<bool>("allowNegative", true);
    c.icon = n.Required<std::string>("icon");
    c.firstCount = BigDouble(n.Required<double>("firstCount"));
    c.msg = n.Optional<std::string>("msg", "");
    n.Finish();
    d.currencies.push_back(std::move(c));
  }
  root.Finish();
  // The loop accepts a list that stops early as long as its order is right. If kCurrencyCount were
  // 5, four correct names would get through the loop and be rejected here.
  if (d.currencies.size() != SpecialData::kCurrencyCount)
    throw ContentError(file + ": /currencies: expected " + std::to_string(SpecialData::kCurrencyCount) + " currencies");
  return d;
}

// ---- one currency ----

void CurrencyData::Currency::Reset() {
  // Saving at once means the next start finds an amount in the store and no longer takes the
  // player for a new one.
  nowCount = firstCount;
  Save();
}

// The damaged text is put aside before Save, which overwrites both the mantissa and the exponent.
// kept holds both texts when the exponent could be read and the mantissa alone otherwise.
void CurrencyData::Currency::Recover(const std::string& kept, const std::string& why, const BigDouble& to) {
  auto* player = GameServices::Get().player;
  const std::string aside = player ? player->KeepAside(MantissaKey(), kept) : std::string("nowhere");
  engine::log::Error("Currency " + name + ": the saved amount " + why + "; it is kept under " + aside +
                     " and the currency starts from " + to.ToString());
  nowCount = to;
  Save();
}

// Each path sets nowCount: to the saved amount if it passes the checks, to firstCount for a new or
// unreadable one, or to zero for a forbidden negative. A good amount is not written back, and
// listeners are not told. Without a player store nothing is written.
void CurrencyData::Currency::Init() {
  using namespace save_keys;
  auto* player = GameServices::Get().player;
  if (!player) {
    nowCount = firstCount;
    return;
  }
  // Both texts come from where the mantissa is: the document when it holds one, else the device.
  const auto from = player->Where(CurrencyMantissa, name);
  if (from == PlayerData::Source::None) {  // a new player
    Reset();
    return;
  }
  const auto m = player->FindIn(from, CurrencyMantissa, name);
  if (!m) {  // kept aside and logged by the store
    Reset();
    return;
  }
  if (m->empty()) {
    Reset();
    return;
  }
  const auto e = player->FindIn(from, CurrencyExponent, name);
  if (!e) {
    Recover(*m, "\"" + *m + "\" has no readable exponent", firstCount);
    return;
  }
  const auto parsed = BigDouble::FromParts(*m, *e);
  if (!parsed) {
    Recover(*m + " " + *e, "\"" + *m + "\" / \"" + *e + "\" is not a number", firstCount);
    return;
  }
  const std::string text = *m + " " + *e;
  // An exponent of 100 still loads and 101 does not. A negative amount that is not allowed becomes
  // zero instead of firstCount, so a debt does not turn into a new starting amount.
  if (BigDouble::IsInfinity(*parsed)) {
    Recover(text, "is infinite", firstCount);
  } else if (parsed->exponent() > kAbsurdExponent) {
    Recover(text, "has more than " + std::to_string(kAbsurdExponent) + " digits", firstCount);
  } else if (!allowNegative && *parsed < BigDouble::Zero) {
    Recover(text, "is negative (" + parsed->ToString() + ")", BigDouble::Zero);
  } else {
    nowCount = *parsed;
  }
}

// Writes nowCount alone. inFlight is left out, so a reward whose flight is cut short by a quit is
// still saved in full.
void CurrencyData::Currency::Save() {
  auto* player = GameServices::Get().player;
  if (!player) return;
  // The two texts go in the same frame's transaction, so they land together or not at all.
  player->Set(save_keys::CurrencyMantissa, name, nowCount.MantissaText());
  player->Set(save_keys::CurrencyExponent, name, nowCount.ExponentText());
}

void CurrencyData::Currency::SetAllCount() {
  // Listeners get ShownCount, not nowCount, so that a counter does not run ahead of the pieces
  // still flying to it.
  changeValueEvents.Invoke(ShownCount());
  Save();
}

void CurrencyData::Currency::Land(const BigDouble& piece) {
  // With nowCount 130 and inFlight 30, a piece of 10 leaves 20 in flight and the counter shows
  // 110. Nothing is saved, because nowCount already holds the whole reward.
  inFlight -= piece;
  // Rounding of the pieces must not leave a counter short for good.
  if (inFlight < BigDouble(1e-9)) inFlight = BigDouble::Zero;
  changeValueEvents.Invoke(ShownCount());
}

// Spending does not check the balance: taking 7 from 5 gives -2, or 0 where negatives are not
// allowed. A caller that must refuse an unaffordable price tests it first, as CurrencyNeeded::Use
// does.
void CurrencyData::Currency::Change(const BigDouble& count, bool add, const std::string& category, const std::string& item) {
  nowCount = add ? nowCount + count : nowCount - count;
  if (!allowNegative && nowCount < BigDouble::Zero) nowCount = BigDouble::Zero;
  SetAllCount();
  // An empty category or a count of zero or less keeps the change out of analytics and the log,
  // but by then it has been applied and saved.
  if (count > BigDouble::Zero && !category.empty()) {
    Analytics::Instance().NewResourceEvent(add ? IAnalytics::FlowType::Source : IAnalytics::FlowType::Sink, name, count.ToInt(), category, item);
    engine::log::Info(std::string(add ? "Source" : "Sink") + name + "_" + category + "_" + item);
  }
}

void CurrencyData::Currency::AddCurrency(const BigDouble& count, const std::string& category, const std::string& item) {
  Change(count, true, category, item);
}
void CurrencyData::Currency::UseCurrency(const BigDouble& count, const std::string& category, const std::string& item) {
  Change(count, false, category, item);
}

void CurrencyData::Currency::AddShower(const engine::Delegate<void(BigDouble)>& listener, engine::Transform* tr) {
  // A listener without a transform still hears of changes, but gives the pieces nothing to fly to.
  if (tr) {
    showers.push_back(tr);
    if (showers.size() == 1) last = tr;
  }
  changeValueEvents.Add(listener);
}

void CurrencyData::Currency::RemoveShower(const engine::Delegate<void(BigDouble)>& listener, engine::Transform* tr) {
  auto it = std::find(showers.begin(), showers.end(), tr);
  // One entry goes per call, so a display added twice stays a target until it is removed twice.
  if (it != showers.end()) showers.erase(it);
  changeValueEvents.Remove(listener);
}

engine::Transform* CurrencyData::Currency::LastShower() const { return showers.empty() ? last : showers.back(); }

// ---- the manager ----

CurrencyManager* CurrencyManager::Instance() {
  // A manager that is found before its own Awake is started here, so the caller sees restored
  // amounts. If none is found, init stays false and the next call searches again.
  if (!init) {
    auto* scene = engine::Scene::Current();
    CurrencyManager* found = scene ? scene->FindObjectOfType<CurrencyManager>(true) : nullptr;
    if (found) {
      found->StartUp();
      init = true;
    }
  }
  return instance.get();
}

void CurrencyManager::StartUp() {
  // Awake and Instance can both come here, in either order; the amounts are loaded by whichever is
  // first.
  if (started_) return;
  started_ = true;
  instance = this;
  init = true;
  // While length is 0, each index counts as out of range, so lookups by index fail until this is
  // set.
  length = static_cast<int>(data.currencies.size());
  for (auto& c : data.currencies) c.Init();
  // The reward display registers itself when the scene has one (see Setshower).
}

// Owning exactly the price is enough. An unknown currency gives false even for a price of zero.
bool CurrencyManager::ChekCount(int index, long long count) const {
  if (index < 0 || index >= length) return false;
  return data.currencies[index].nowCount >= BigDouble(static_cast<double>(count));
}
bool CurrencyManager::ChekCount(const std::string& name, long long count) const {
  for (auto& c : data.currencies)
    if (c.name == name) return c.nowCount >= BigDouble(static_cast<double>(count));
  return false;
}
bool CurrencyManager::ChekCount(int index, const BigDouble& count, bool) const {
  if (index < 0 || index >= length) return false;
  return data.currencies[index].nowCount >= count;
}
bool CurrencyManager::ChekCount(const CurrencyNeeded& c, bool) const { return ChekCount(c.type, c.count, false); }

void CurrencyManager::UseCurrency(const CurrencyNeeded& c, const std::string& category, const std::string& item) {
  if (c.type < 0 || c.type >= length) return;
  data.currencies[c.type].UseCurrency(c.count, category, item);
}
void CurrencyManager::UseCurrency(int index, const BigDouble& count, const std::string& category, const std::string& item) {
  if (auto* c = GetCurrency(index)) c->UseCurrency(count, category, item);
}
void CurrencyManager::UseCurrency(const CurrencyName& c, const BigDouble& count, const std::string& category,
                                  const std::string& item) {
  UseCurrency(c.type, count, category, item);
}
void CurrencyManager::UseCurrency(const std::string& name, const BigDouble& count, const std::string& category,
                                  const std::string& item) {
  if (auto* c = GetCurrency(name)) c->UseCurrency(count, category, item);
}

void CurrencyManager::AddCurrency(const CurrencyNeeded& c, const std::string& category, const std::string& item) {
  if (auto* cur = GetCurrency(c.type)) cur->AddCurrency(c.count, category, item);
}
void CurrencyManager::AddCurrency(int index, long long count, const std::string& category, const std::string& item) {
  if (auto* c = GetCurrency(index)) c->AddCurrency(BigDouble(static_cast<double>(count)), category, item);
}
void CurrencyManager::AddCurrency(const CurrencyName& c, long long count, const std::string& category, const std::string& item) {
  AddCurrency(c.type, count, category, item);
}
void CurrencyManager::AddCurrency(const std::string& name, long long count, const std::string& category, const std::string& item) {
  auto* c = GetCurrency(name);
  // An unknown name is logged, while the overloads that take an index ignore an unknown one
  // silently.
  if (!c) {
    engine::log::Error("not Found");
    return;
  }
  c->AddCurrency(BigDouble(static_cast<double>(count)), category, item);
}
void CurrencyManager::AddCurrency(const std::vector<CurrencyNeeded>& list, const std::string& category, const std::string& item) {
  for (auto& c : list) AddCurrency(c, category, item);
}

void CurrencyManager::AddCurrency(const CurrencyNeeded& value, engine::Vec3 start, const std::string& category,
                                  const std::string& item, int pieces) {
  auto* cur = GetCurrency(value.type);
  // There is nothing to fly here: a count of zero or less is applied directly, and for an unknown
  // currency the plain call does nothing.
  if (value.count <= BigDouble::Zero || !cur) {
    AddCurrency(value, category, item);
    return;
  }
  engine::Transform* target = setShower && shower ? cur->LastShower() : nullptr;
  if (setShower && shower) cashtr = target;
  // A missing display costs only the animation: the reward is credited and the counters move at
  // once.
  if (!target) {
    AddCurrency(value, category, item);
    engine::log::Error(setShower && shower ? "Not Found Shower" : "Not set Shower");
    return;
  }
  // Earned now, saved now: a quit or a crash during the flight loses nothing. The counter shows
  // the old amount until the pieces land.
  cur->inFlight += value.count;
  AddCurrency(value, category, item);
  shower->Deliver(value.type, value.count, category, item, start, target, pieces);
}

void CurrencyManager::AddCurrencyHeld(const CurrencyNeeded& value, const std::string& category, const std::string& item) {
  auto* cur = GetCurrency(value.type);
  if (!cur) return;
  // Only a counter a display can fly to is held back: nothing else would ever release it.
  if (value.count > BigDouble::Zero && setShower && shower && cur->LastShower()) cur->inFlight += value.count;
  AddCurrency(value, category, item);
}

void CurrencyManager::FlyHeld(const CurrencyNeeded& value, engine::Vec3 start, int pieces) {
  auto* cur = GetCurrency(value.type);
  // This neither credits nor saves, it only releases a hold. If no display was there when the
  // reward was given, inFlight was not raised and the counters already show it, so there is
  // nothing to do.
  if (!cur || value.count <= BigDouble::Zero || cur->inFlight < value.count) return;
  engine::Transform* target = setShower && shower ? cur->LastShower() : nullptr;
  // Without a target or pieces, the whole hold is released in one step; otherwise the counter
  // would stay short.
  if (target && pieces > 0)
    shower->Deliver(value.type, value.count, "", "", start, target, pieces);
  else
    cur->Land(value.count);
}

void CurrencyManager::Land(int index, const BigDouble& piece) {
  if (auto* c = GetCurrency(index)) c->Land(piece);
}

BigDouble CurrencyManager::CountCurrency(const std::string& name) const {
  for (auto& c : data.currencies)
    if (c.name == name) return c.nowCount;
  return BigDouble::Zero;
}
BigDouble CurrencyManager::CountCurrency(int index) const {
  if (index < 0 || index >= length) return BigDouble::Zero;
  return data.currencies[index].nowCount;
}

BigDouble CurrencyManager::ShownCount(int index) const {
  if (index < 0 || index >= length) return BigDouble::Zero;
  return data.currencies[index].ShownCount();
}

CurrencyData::Currency* CurrencyManager::GetCurrency(const std::string& name) {
  for (auto& c : data.currencies)
    if (c.name == name) return &c;
  return nullptr;
}
// The pointer leads into data.currencies, so it is valid only while that vector is not resized.
CurrencyData::Currency* CurrencyManager::GetCurrency(int index) {
  if (index < 0 || index >= length) return nullptr;
  return &data.currencies[index];
}

void CurrencyManager::AddEvent(int index, const engine::Delegate<void(BigDouble)>& listener, engine::Transform* display) {
  if (auto* c = GetCurrency(index)) c->AddShower(listener, display);
}
void CurrencyManager::RemoveEvent(int index, const engine::Delegate<void(BigDouble)>& listener, engine::Transform* display) {
  if (auto* c = GetCurrency(index)) c->RemoveShower(listener, display);
}

void CurrencyManager::Setshower(IRewardDelivery* s) {
  // The first display to register keeps the place until RemoveShower; later ones are ignored.
  if (setShower || !s) return;
  shower = s;
  setShower = true;
}
void CurrencyManager::RemoveShower() {
  shower = nullptr;
  setShower = false;
}

// ---- prices and rewards ----

bool CurrencyManager::CurrencyNeeded::Available() const {
  auto* m = CurrencyManager::Instance();
  return m && m->ChekCount(type, count, false);
}
BigDouble CurrencyManager::CurrencyNeeded::nowValue() const {
  auto* m = CurrencyManager::Instance();
  return m ? m->CountCurrency(type) : BigDouble::Zero;
}
std::string CurrencyManager::CurrencyNeeded::GetSprite() const {
  auto* m = CurrencyManager::Instance();
  auto* c = m ? m->GetCurrency(type) : nullptr;
  return c ? c->icon : std::string();
}
engine::Transform* CurrencyManager::CurrencyNeeded::GetLastShower() const {
  auto* m = CurrencyManager::Instance();
  auto* c = m ? m->GetCurrency(type) : nullptr;
  return c ? c->LastShower() : nullptr;
}
bool CurrencyManager::CurrencyNeeded::Use(const std::string& category, const std::string& item) const {
  // UseCurrency would not refuse, so the check comes first: with 5 owned and a price of 7 this
  // returns false and takes nothing. A true result also means that Instance returned a manager, so
  // the next line does not test it.
  if (!Available()) return false;
  CurrencyManager::Instance()->UseCurrency(*this, category, item);
  return true;
}

BigDouble CurrencyManager::CurrencyName::nowValue() const {
  auto* m = CurrencyManager::Instance();
  return m ? m->CountCurrency(type) : BigDouble::Zero;
}
std::string CurrencyManager::CurrencyName::GetSprite() const {
  auto* m = CurrencyManager::Instance();
  auto* c = m ? m->GetCurrency(type) : nullptr;
  return c ? c->icon : std::string();
}
engine::Transform* CurrencyManager::CurrencyName::GetLastShower() const {
  auto* m = CurrencyManager::Instance();
  auto* c = m ? m->GetCurrency(type) : nullptr;
  return c ? c->LastShower() : nullptr;
}

}  // namespace Korvel::system::Currency
