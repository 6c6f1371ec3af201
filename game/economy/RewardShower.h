#pragma once
// Rewards are credited when they are given; their display follows: icons fly from where a reward
// was earned to the counter of its currency, the counter catches up as each one lands, and
// counters roll.
#include <functional>
#include <list>
#include <string>

#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/base/tools/ObjectPool.h"
#include "game/economy/CurrencyManager.h"

// Screen point (reference pixels) of a display: UI objects by their rectangle, world objects
// through the main camera.
engine::Vec2 ScreenPointOf(const engine::Transform* t);
// The world point under a display (where a reward flight starts from a button).
engine::Vec3 WorldPointOf(const engine::Transform* t);

namespace Korvel::system::Currency {

// One flying icon of a delivery (screen space).
class ItemRewardShower : public engine::Cloneable<ItemRewardShower>, public Korvel::Tool::ObjectPoolInterface {
public:
  float time1 = 1;
  float time2 = 5;
  engine::Vec2 zarib{-0.5f, -0.05f};
  engine::ui::Text* count_txt = nullptr;
  engine::ui::Image* icon_img = nullptr;
  CurrencyManager::CurrencyNeeded reward;
  engine::Vec2 target1, target2;
  std::string category, item;
  bool firstTarget = false;
  float timeCash = 0;
  engine::Vec3 cashPos;

  void Show(const CurrencyManager::CurrencyNeeded& _currency, const std::string& _category, const std::string& _item,
            engine::Vec2 _startPos, engine::Vec2 _target);
  void Move();
  void Hide() override { gameObject().SetActive(false); }
  bool GetState() override { return gameObject().activeSelf(); }
  void RemapReferences(const engine::CloneMap& map) override {
    count_txt = map.Remap(count_txt);
    icon_img = map.Remap(icon_img);
  }

protected:
  void LateUpdate() override { Move(); }
  // A piece taken off the screen before it arrived lands on its counter at once.
  void OnDisable() override;

private:
  void Place(engine::Vec2 screen);
  void Arrive();
  bool flying_ = false;
};

// The delivery display: splits an amount into pieces that fly to the counter.
class RewardShower : public engine::Component, public IRewardDelivery {
public:
  bool ui = false;  // start positions are screen points already
  Korvel::Tool::ObjectPool<ItemRewardShower> pool;

  void Show(const CurrencyManager::CurrencyNeeded& _value, const std::string& _category, const std::string& _item,
            engine::Vec3 _startPos, engine::Vec2 _position, int _count);
  engine::Coroutine DelayCall(CurrencyManager::CurrencyNeeded _value, std::string _category, std::string _item,
                              engine::Vec3 _startPos, engine::Vec2 _position, int _count);
  void Deliver(int type, const BigDouble& count, const std::string& category, const std::string& item,
               engine::Vec3 from, engine::Transform* target, int pieces) override;

protected:
  void Start() override;
  void OnEnable() override;
  // The pieces of a delivery not yet launched land on their counter at once.
  void OnDisable() override;

private:
  struct Waiting {
    CurrencyManager::CurrencyNeeded piece;
    std::string category, item;
    int left = 0;
  };
  std::list<Waiting> waiting_;
};

}  // namespace Korvel::system::Currency

// One world-space sprite flight (coins dropped on the battle field).
class RewardShowerItem : public engine::Cloneable<RewardShowerItem>, public Korvel::Tool::ObjectPoolInterface {
public:
  int state = 0;
  engine::render::SpriteRenderer* sr = nullptr;
  std::function<float(float)> wayX1, wayY1, way2;
  float time1 = 1, time2 = 2, delay = 2;
  engine::Vec2 startPos, target1, target2;
  engine::Vec2 range{-0.5f, 0.5f};
  float cash = 0;
  engine::Vec2 cashPos;
  std::function<void()> action;
  int start_sfx = 0, end_sfx = 0;
  bool playsound = false;

  void Show(const engine::render::Sprite& sprite, engine::Vec2 start, engine::Vec2 waypoint, engine::Vec2 target,
            std::function<void()> endAction);
  void Move();
  void Hide() override { gameObject().SetActive(false); }
  bool GetState() override { return gameObject().activeSelf(); }
  void RemapReferences(const engine::CloneMap& map) override { sr = map.Remap(sr); }

protected:
  void LateUpdate() override { Move(); }
};

class RewardShower : public engine::Component {
public:
  Korvel::Tool::ObjectPool<RewardShowerItem> pool;
  engine::Vec2 pivot_01{-1.0f, 1.6f}, pivot_02{1.0f, 1.4f};
  CurrencyManager::CurrencyNeeded testValue;

  void Show(const engine::render::Sprite& _sprite, engine::Vec2 _startPos, engine::Vec2 _target,
            std::function<void()> _endAction);
  static RewardShower* Instance();
  static void ResetStatics() { instance_ = nullptr; }

protected:
  void Start() override;
  void OnDestroy() override {
    if (instance_ == this) instance_ = nullptr;
  }

private:
  static inline engine::Ref<RewardShower> instance_;
};

// A rolling counter of one currency.
class CurrencyShowerController : public engine::Cloneable<CurrencyShowerController> {
public:
  CurrencyShowerController() = default;
  explicit CurrencyShowerController(int type, engine::ui::Text* text = nullptr) : shower_Txt(text) { currency.type = type; }

  bool set = false;
  BigDouble nowCount, targetCount;
  float time = 2;
  BigDouble speed;
  CurrencyManager::CurrencyName currency;
  engine::ui::Text* shower_Txt = nullptr;

  void Init(const BigDouble& _value);
  void UpdateValue(BigDouble _value);
  void RemapReferences(const engine::CloneMap& map) override { shower_Txt = map.Remap(shower_Txt); }

protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

private:
  bool subscribed_ = false;
};

// Amount lists (prices and rewards with icons).
class CurrencyGroupShower_Item : public engine::Cloneable<CurrencyGroupShower_Item>,
                                 public Korvel::Tool::ObjectPoolInterface {
public:
  engine::ui::Image* icon_img = nullptr;
  engine::ui::Text* count_Txt = nullptr;
  // Optional: a "+" before a gained amount (a reward line reads «+۶۰»; a loss keeps its own minus).
  engine::ui::Text* sign_Txt = nullptr;
  void Show(const CurrencyManager::CurrencyNeeded& _value);
  void Show(const std::string& _var);
  void Show(const std::string& _title, const engine::render::Sprite& _icon);
  void Hide() override { gameObject().SetActive(false); }
  bool GetState() override { return gameObject().activeSelf(); }
  void RemapReferences(const engine::CloneMap& map) override {
    icon_img = map.Remap(icon_img);
    count_Txt = map.Remap(count_Txt);
    sign_Txt = map.Remap(sign_Txt);
  }
};

class CurrencyGroupShower : public engine::Component {
public:
  Korvel::Tool::ObjectPool<CurrencyGroupShower_Item> pool;
  void Init() { pool.Init(); }
  void Show(const std::vector<CurrencyManager::CurrencyNeeded>& list);
  void Show(const CurrencyManager::CurrencyNeeded& one);
};

// Builders: the delivery display on the overlay canvas, the field flights, a rolling counter in a
// header slot, and an amount list under a parent.
void BuildRewardDisplays(engine::Scene& scene);
CurrencyShowerController* BuildCurrencyCounter(engine::Scene& scene, engine::Transform* slot, int currency);
// The size a counter slot was made with (its rectangle's fixed size).
engine::Vec2 CounterSlotSize(const engine::Transform& slot);
CurrencyGroupShower* BuildCurrencyGroup(engine::Scene& scene, engine::Transform* parent, int capacity, float itemWidth);
