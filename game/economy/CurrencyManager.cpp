#include "game/economy/CurrencyManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/base/Content.h"
#include "game/base/GameState.h"
#include "game/base/PerGame.h"
#include "game/online/Analytics.h"
#include "game/online/Data.h"
#include "game/online/Storage.h"

namespace {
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
  if (d.currencies.size() != SpecialData::kCurrencyCount)
    throw ContentError(file + ": /currencies: expected " + std::to_string(SpecialData::kCurrencyCount) + " currencies");
  return d;
}

// ---- one currency ----

void CurrencyData::Currency::Reset() {
  nowCount = firstCount;
  Save();
}

void CurrencyData::Currency::Init() {
  const std::string M = MantissaKey(), E = ExponentKey();
  auto& doc = Storage::main;
  std::string mText, eText;
  if (doc.Has(M)) {
    mText = doc.Get<std::string>(M, "");
    if (mText.empty()) {
      Reset();
      return;
    }
    eText = doc.Get<std::string>(E, "");
  } else {
    mText = Data::GetString(M, "");
    if (mText.empty()) {
      Reset();
      return;
    }
    eText = Data::GetString(E, "");
  }
  auto parsed = BigDouble::FromParts(mText, eText);
  if (!parsed) {
    // Keep what could not be read beside the store, then start this currency afresh.
    Data::SetString(M + ".unreadable", mText + " " + eText);
    engine::log::Error("Currency " + name + ": the saved amount \"" + mText + "\" / \"" + eText +
                       "\" is not a number; it is kept under " + M + ".unreadable and the currency starts from its first count");
    Reset();
    return;
  }
  nowCount = *parsed;
}

void CurrencyData::Currency::Save() {
  const std::string M = MantissaKey(), E = ExponentKey();
  const std::string m = nowCount.MantissaText(), e = nowCount.ExponentText();
  Data::SetString(M, m);
  Data::SetString(E, e);
  Storage::main.Set(M, m);
  Storage::main.Set(E, e);
}

void CurrencyData::Currency::SetAllCount() {
  changeValueEvents.Invoke(nowCount);
  Save();
}

void CurrencyData::Currency::Change(const BigDouble& count, bool add, const std::string& category, const std::string& item) {
  nowCount = add ? nowCount + count : nowCount - count;
  if (!allowNegative && nowCount < BigDouble::Zero) nowCount = BigDouble::Zero;
  SetAllCount();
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
  if (tr) {
    showers.push_back(tr);
    if (showers.size() == 1) last = tr;
  }
  changeValueEvents.Add(listener);
}

void CurrencyData::Currency::RemoveShower(const engine::Delegate<void(BigDouble)>& listener, engine::Transform* tr) {
  auto it = std::find(showers.begin(), showers.end(), tr);
  if (it != showers.end()) showers.erase(it);
  changeValueEvents.Remove(listener);
}

engine::Transform* CurrencyData::Currency::LastShower() const { return showers.empty() ? last : showers.back(); }

// ---- the manager ----

CurrencyManager* CurrencyManager::Instance() {
  // Looked up once, and again only when the one found has gone.
  if (!init || instance.expired()) {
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
  if (started_) return;
  started_ = true;
  instance = this;
  init = true;
  length = static_cast<int>(data.currencies.size());
  for (auto& c : data.currencies) c.Init();
  // The reward display registers itself when the scene has one (see Setshower).
}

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
  if (value.count <= BigDouble::Zero) {
    AddCurrency(value, category, item);
    return;
  }
  if (setShower && shower) {
    auto* cur = GetCurrency(value.type);
    engine::Transform* target = cur ? cur->LastShower() : nullptr;
    cashtr = target;
    if (target) {
      shower->Deliver(value.type, value.count, category, item, start, target, pieces);
      return;
    }
    AddCurrency(value, category, item);
    engine::log::Error("Not Found Shower");
    return;
  }
  AddCurrency(value, category, item);
  engine::log::Error("Not set Shower");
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

CurrencyData::Currency* CurrencyManager::GetCurrency(const std::string& name) {
  for (auto& c : data.currencies)
    if (c.name == name) return &c;
  return nullptr;
}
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
