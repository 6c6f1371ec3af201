#pragma once
// Every spendable or countable resource is a currency held as a BigDouble. The manager loads
// them (recovering from unreadable or absurd saved amounts with a log line), changes them with
// clamping, saves each change to both stores, notifies displays and reports every change to
// analytics. A reward is credited and saved the moment it is given; its flight only animates
// it: displays are shown the amount without the pieces still flying, and catch up as they land.
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Scene.h"
#include "game/economy/BigDouble.h"
#include "game/economy/NameCurrency.h"

namespace Korvel::system::Currency {

// The reward display that flies pieces of an amount to a currency's counter (`target`, a display
// registered with AddEvent).
class IRewardDelivery {
public:
  virtual ~IRewardDelivery() = default;
  virtual void Deliver(int type, const BigDouble& count, const std::string& category, const std::string& item,
                       engine::Vec3 from, engine::Transform* target, int pieces) = 0;
};

class CurrencyData {
public:
  class Currency {
  public:
    std::string name;
    bool allowNegative = true;
    std::string icon;  // sprite name
    BigDouble firstCount;
    BigDouble nowCount;
    engine::Event<> noCurrency;
    engine::Event<BigDouble> changeValueEvents;
    std::vector<engine::Transform*> showers;
    std::string msg;
    engine::Transform* last = nullptr;
    BigDouble inFlight;  // credited, but its icons have not reached the counter yet

    void Init();
    void Save();
    void AddCurrency(const BigDouble& count, const std::string& category, const std::string& item);
    void UseCurrency(const BigDouble& count, const std::string& category, const std::string& item);
    bool ChekCount(const BigDouble& count, bool /*flag*/ = false) const { return nowCount >= count; }
    BigDouble GetValue() const { return nowCount; }
    BigDouble CountCurrency() const { return nowCount; }
    // What the displays show: the amount without what is still flying to them.
    BigDouble ShownCount() const { return nowCount - inFlight; }
    // A piece of a flight reached its counter.
    void Land(const BigDouble& piece);
    int GetValueInt() const { return nowCount.ToInt(); }
    void SetAllCount();
    void AddShower(const engine::Delegate<void(BigDouble)>& listener, engine::Transform* tr);
    void AddAction(const engine::Delegate<void(BigDouble)>& listener) { changeValueEvents.Add(listener); }
    void RemoveShower(const engine::Delegate<void(BigDouble)>& listener, engine::Transform* tr);
    engine::Transform* LastShower() const;

    std::string MantissaKey() const { return "currencyMantissa_" + name; }
    std::string ExponentKey() const { return "currencyExponen_" + name; }

    // Saved amounts beyond this many decimal digits are taken for damage, not earnings.
    static constexpr std::int64_t kAbsurdExponent = 100;

  private:
    void Change(const BigDouble& count, bool add, const std::string& category, const std::string& item);
    void Reset();
    void Recover(const std::string& kept, const std::string& why, const BigDouble& to);
  };

  std::vector<Currency> currencies;

  // Reads content/currencies.json (strict: unknown keys and wrong types are errors naming the path).
  static CurrencyData Load(const std::string& contentDir);
};

class CurrencyManager : public engine::Component {
public:
  struct CurrencyNeeded {
    int type = 0;
    BigDouble count;
    bool Available() const;
    BigDouble nowValue() const;
    std::string GetSprite() const;
    engine::Transform* GetLastShower() const;
    bool Chek(bool /*_callNoEvent*/ = false) const { return Available(); }
    bool Use(const std::string& category, const std::string& item) const;
  };
  struct CurrencyName {
    int type = 0;
    BigDouble nowValue() const;
    std::string GetSprite() const;
    engine::Transform* GetLastShower() const;
  };

  static inline bool init = false;
  static inline engine::Ref<CurrencyManager> instance;  // null once its object is gone
  CurrencyData data;
  int length = 0;
  bool setShower = false;
  IRewardDelivery* shower = nullptr;
  engine::Transform* cashtr = nullptr;

  CurrencyManager() = default;
  explicit CurrencyManager(CurrencyData d) : data(std::move(d)) {}

  static CurrencyManager* Instance();
  static void ResetStatics() {
    init = false;
    instance = nullptr;
  }

  bool ChekCount(int index, long long count) const;
  bool ChekCount(const std::string& name, long long count) const;
  bool ChekCount(int index, const BigDouble& count, bool _showNoCurrency) const;
  bool ChekCount(const CurrencyNeeded& c, bool _callNoCurrency = false) const;

  void UseCurrency(const CurrencyNeeded& c, const std::string& category, const std::string& item);
  void UseCurrency(int index, const BigDouble& count, const std::string& category, const std::string& item);
  void UseCurrency(const CurrencyName& c, const BigDouble& count, const std::string& category, const std::string& item);
  void UseCurrency(const std::string& name, const BigDouble& count, const std::string& category, const std::string& item);

  void AddCurrency(const CurrencyNeeded& c, const std::string& category, const std::string& item);
  void AddCurrency(int index, long long count, const std::string& category, const std::string& item);
  void AddCurrency(const CurrencyName& c, long long count, const std::string& category, const std::string& item);
  void AddCurrency(const std::string& name, long long count, const std::string& category, const std::string& item);
  void AddCurrency(const std::vector<CurrencyNeeded>& list, const std::string& category, const std::string& item);
  // Credited at once; the reward display's flight (when one is registered) animates it.
  void AddCurrency(const CurrencyNeeded& value, engine::Vec3 start, const std::string& category, const std::string& item,
                   int pieces);
  // The same in two steps, for a reward shown later than it is given (a wheel still turning):
  // credited and saved now, held back from the counters until FlyHeld flies it to them.
  void AddCurrencyHeld(const CurrencyNeeded& value, const std::string& category, const std::string& item);
  void FlyHeld(const CurrencyNeeded& value, engine::Vec3 start, int pieces);
  // A piece of a flight of this currency reached its counter.
  void Land(int index, const BigDouble& piece);

  BigDouble CountCurrency(const std::string& name) const;
  BigDouble CountCurrency(const CurrencyNeeded& c) const { return CountCurrency(c.type); }
  BigDouble CountCurrency(const CurrencyName& c) const { return CountCurrency(c.type); }
  BigDouble CountCurrency(int index) const;
  BigDouble ShownCount(int index) const;

  CurrencyData::Currency* GetCurrency(const std::string& name);
  CurrencyData::Currency* GetCurrency(const CurrencyNeeded& c) { return GetCurrency(c.type); }
  CurrencyData::Currency* GetCurrency(const CurrencyName& c) { return GetCurrency(c.type); }
  CurrencyData::Currency* GetCurrency(int index);

  void AddEvent(int index, const engine::Delegate<void(BigDouble)>& listener, engine::Transform* display);
  void RemoveEvent(int index, const engine::Delegate<void(BigDouble)>& listener, engine::Transform* display);
  void Setshower(IRewardDelivery* s);
  void RemoveShower();

protected:
  void Awake() override { StartUp(); }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }

private:
  void StartUp();
  bool started_ = false;
};

}  // namespace Korvel::system::Currency

using Korvel::system::Currency::CurrencyManager;
