#pragma once
// The energy meter: battles of the merge arena cost energy, one unit comes back every period up to
// the capacity, time away from the game counts, and a page sells an immediate refill. The meter
// saves its time and countdown whenever it changes, at quit and on focus loss, so a relaunch
// counts exactly the time away; stored times and countdowns out of range are clamped.
#include <filesystem>
#include <string>

#include "engine/core/Delegate.h"
#include "engine/core/Scene.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/economy/CurrencyManager.h"

class EnergyPage;

class EnergySystem : public engine::Component {
public:
  struct Config {
    int capecity = 5;
    float timeFillHeart = 20;
    int startFee = 5;
    CurrencyManager::CurrencyNeeded priceEnergy{static_cast<int>(SpecialData::NameCurrency::Gem), BigDouble(20)};
    static Config Load(const std::filesystem::path& contentDir);  // content/energy.json
  };

  CurrencyManager::CurrencyName type{static_cast<int>(SpecialData::NameCurrency::Energy)};
  bool full = false;
  int capecity = 5;
  engine::Event<> endAction;
  float timeFillHeart = 20;
  float timeCash = 0;
  static inline engine::Event<> UpdateShowerAction;
  EnergyPage* panel = nullptr;
  engine::ui::Button* openPanel = nullptr;
  int startFee = 5;  // the merge battle's fee

  EnergySystem() = default;
  explicit EnergySystem(const Config& c) : capecity(c.capecity), timeFillHeart(c.timeFillHeart), startFee(c.startFee) {}

  int nowHp() const;
  void setNowHp(int v);
  bool allow() const { return nowHp() > 0; }

  bool Use(int _value);
  void AddHp(int _value, bool _clamp);
  void UseHp(const BigDouble& _value);
  void Full();
  void Init();
  void Save();
  void ShowPanel();
  void UpdateShower();

  static void ResetStatics() { UpdateShowerAction.Clear(); }

protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool focus) override;
  void OnApplicationQuit() override { Save(); }

private:
  void CatchUp();
  void OnEnergyChanged(BigDouble) {
    full = nowHp() >= capecity;
    Save();
  }
  bool subscribed_ = false;
};

// The refill page.
class EnergyPage : public engine::Component {
public:
  engine::GameObject* root = nullptr;
  bool show = false;
  EnergySystem* energy = nullptr;
  engine::GameObject* showerPrice = nullptr;  // icon and amount of the price
  engine::ui::Text* priceText = nullptr;
  CurrencyManager::CurrencyNeeded priceEnergy;
  engine::ui::Button* fill_btn = nullptr;
  engine::ui::Button* back_btn = nullptr;
  engine::ui::Text* fill_txt = nullptr;

  void Show();
  void Hide();
  void Fillenergy();

protected:
  void Start() override;
};

// The countdown to the next unit ("پر" while full).
class EnergySystemTimer : public engine::Component {
public:
  engine::ui::Text* timer_txt = nullptr;
  EnergySystem* energySystem = nullptr;

protected:
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

private:
  void Ignore(BigDouble) {}
  bool registered_ = false;
};

// Builds the meter, its page on the popups canvas and the header counter in the "EnergySlot" if the
// header has one.
EnergySystem* BuildEnergy(engine::Scene& scene, const std::filesystem::path& contentDir);
