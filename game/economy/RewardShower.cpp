/*
 * Animates currency and coins on their way to a target. Screen-space icons carry a share of a
 * reward already credited, and each arrival calls CurrencyManager::Land so that the shown amount
 * catches up. World-space flights carry no amount and run a callback on arrival instead. Both
 * kinds take their objects from pools and advance in LateUpdate. Counters subscribe to a currency
 * and roll towards each new value, and the builders at the end create the templates, pools and
 * curves.
 */
#include "game/economy/RewardShower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Builder.h"
#include "engine/ui/RectTransform.h"
#include "game/base/GameState.h"
#include "game/base/PerGame.h"
#include "game/base/SceneUi.h"
#include "game/presentation/SoundController.h"

namespace {
// Registered during static initialisation. The leading :: names the world-space RewardShower, the
// one with a cached instance, not its namesake in Korvel::system::Currency.
const bool registered = PerGame::OnReset(&::RewardShower::ResetStatics);
}  // namespace

using engine::Vec2;
using engine::Vec3;

namespace {
// Gives an empty sprite when there is no manager, no such currency or no such icon in the atlas.
engine::render::Sprite IconOf(int currency) {
  auto* m = CurrencyManager::Instance();
  auto* c = m ? m->GetCurrency(currency) : nullptr;
  if (!c) return {};
  auto s = engine::render::SpriteAtlas::Shared().Find(c->icon);
  return s ? *s : engine::render::Sprite{};
}
// Fast start, slow end: halfway through the time, 0.75 of the way is done. EaseIn is the reverse,
// with 0.25 done at that moment.
float EaseOut(float t) { return 1 - (1 - t) * (1 - t); }
float EaseIn(float t) { return t * t; }
}  // namespace

// The rectangle is tried first, because a UI object also has a transform that the camera would
// project wrongly. Without a camera the world x and y pass through unchanged.
Vec2 ScreenPointOf(const engine::Transform* t) {
  if (!t) return {};
  if (auto* rt = t->gameObject().GetComponent<engine::ui::RectTransform>()) return rt->GetScreenRect().Center();
  if (auto* cam = engine::render::Camera::main()) return cam->WorldToScreenPoint(t->position()).xy();
  return t->position().xy();
}

Vec3 WorldPointOf(const engine::Transform* t) {
  const Vec2 screen = ScreenPointOf(t);
  if (auto* cam = engine::render::Camera::main()) return cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  return {screen.x, screen.y, 0};
}

namespace Korvel::system::Currency {

// ---- one flying icon ----

void ItemRewardShower::Place(Vec2 screen) {
  if (auto* rt = gameObject().GetComponent<engine::ui::RectTransform>()) rt->SetScreenPosition(screen);
}

void ItemRewardShower::Show(const CurrencyManager::CurrencyNeeded& _currency, const std::string& _category,
                            const std::string& _item, Vec2 _startPos, Vec2 _target) {
  gameObject().SetActive(true);
  Place(_startPos);
  reward = _currency;
  category = _category;
  item = _item;
  cashPos = Vec3(_startPos.x, _startPos.y, 0);
  if (icon_img) icon_img->sprite = IconOf(_currency.type);
  if (count_txt) count_txt->text = _currency.count.ToString();
  target2 = _target;
  flying_ = true;
  auto& rnd = scene().random;
  // The default range is negative, so the first target lies behind the start, away from the
  // counter: from x 100 to x 500, a factor of -0.5 gives -100. The icon backs off before it flies
  // in. The two axes draw separate factors, so the waypoint is usually off the straight line.
  const float rx = rnd.Range(zarib.x, zarib.y), ry = rnd.Range(zarib.x, zarib.y);
  target1 = {_startPos.x + (target2.x - _startPos.x) * rx, _startPos.y + (target2.y - _startPos.y) * ry};
  firstTarget = true;
  timeCash = 0;
}

// Flies two straight legs, start to target1 and target1 to target2, with cashPos as the starting
// point of the current leg. Time is added at the end, so the first call draws the icon exactly at
// its start.
void ItemRewardShower::Move() {
  if (firstTarget) {
    // A leg of zero duration counts as finished at once, which also avoids the division by zero.
    const float f = engine::Clamp01(time1 > 0 ? timeCash / time1 : 1);
    Place(Vec2::Lerp(cashPos.xy(), target1, f));
    if (timeCash >= time1) {
      firstTarget = false;
      cashPos = Vec3(target1.x, target1.y, 0);
      timeCash = 0;
    }
  } else {
    const float f = engine::Clamp01(time2 > 0 ? timeCash / time2 : 1);
    Place(Vec2::Lerp(cashPos.xy(), target2, f));
    if (timeCash >= time2) {
      // Arrive comes first and clears flying_. Hide then deactivates the object, OnDisable calls
      // Arrive again, and that second call does nothing, so the amount lands once.
      Arrive();
      Hide();
      timeCash = 0;
      GameState::Vibrate(1);
      return;
    }
  }
  timeCash += scene().time.deltaTime;
}

// ---- the delivery display ----

void RewardShower::Start() {
  // A delivery may already be flying (a reward given before the first frame).
  if (!pool.Inited) {
    pool.Init();
    pool.HideAll();
  }
}

void RewardShower::OnEnable() {
  if (auto* m = CurrencyManager::Instance()) m->Setshower(this);
}

// The target's screen point is read once, here. A counter that moves afterwards doesn't redirect
// pieces of this delivery.
void RewardShower::Deliver(int type, const BigDouble& count, const std::string& category, const std::string& item,
                           Vec3 from, engine::Transform* target, int pieces) {
  Show(CurrencyManager::CurrencyNeeded{type, count}, category, item, from, ScreenPointOf(target), pieces);
}

void RewardShower::Show(const CurrencyManager::CurrencyNeeded& _value, const std::string& _category,
                        const std::string& _item, Vec3 _startPos, Vec2 _position, int _count) {
  StartCoroutine(DelayCall(_value, _category, _item, _startPos, _position, _count));
}

// The parameters are taken by value because the coroutine runs on after Show has returned, when
// references to the caller's arguments could dangle.
engine::Coroutine RewardShower::DelayCall(CurrencyManager::CurrencyNeeded _value, std::string _category, std::string _item,
                                          Vec3 _startPos, Vec2 _position, int _count) {
  if (!pool.Inited) pool.Init();
  // Each piece carries an equal share: 100 in 8 pieces is 12.5 each. A count of zero or less skips
  // the division, and the loop below then launches nothing.
  CurrencyManager::CurrencyNeeded piece{_value.type, _count > 0 ? _value.count / BigDouble(_count) : BigDouble::Zero};
  // Records the pieces still to launch, for OnDisable. Several deliveries can overlap, and a
  // std::list keeps this iterator valid while the others add and erase their entries.
  auto waiting = waiting_.insert(waiting_.end(), Waiting{piece, _category, _item, _count});
  for (int i = 0; i < _count; ++i) {
    Vec2 start = _startPos.xy();
    // With ui false the start is a world point. It is projected anew for each piece, so later
    // pieces follow a camera that moves during the delivery.
    if (!ui)
      if (auto* cam = engine::render::Camera::main()) start = cam->WorldToScreenPoint(_startPos).xy();
    pool.EmptyObject()->Show(piece, _category, _item, start, _position);
    // Counted down before the wait, so a piece in flight is never also counted as waiting. After 3
    // launches out of 10, OnDisable has 7 left to land.
    --waiting->left;
    // Spaces the launches: the last of 10 pieces leaves about 0.45 seconds after the first.
    co_await engine::WaitForSeconds(0.05f);
  }
  waiting_.erase(waiting);
}

void RewardShower::OnDisable() {
  // Withdraws only its own registration; a display that has since replaced this one stays in
  // place.
  if (auto* m = CurrencyManager::Instance())
    if (m->shower == this) m->RemoveShower();
  // Pieces that will never be launched now: their counter catches up at once.
  auto* m = CurrencyManager::Instance();
  // Counting left down to zero keeps the same pieces from landing again if this runs twice.
  for (auto& w : waiting_)
    for (; w.left > 0; --w.left)
      if (m) m->Land(w.piece.type, w.piece.count);
}

void ItemRewardShower::Arrive() {
  // Limits Land to one call per Show, since both Move and OnDisable end up here.
  if (!flying_) return;
  flying_ = false;
  // The amount was credited when the reward was given; the counter only catches up.
  if (auto* m = CurrencyManager::Instance()) m->Land(reward.type, reward.count);
}

void ItemRewardShower::OnDisable() { Arrive(); }

}  // namespace Korvel::system::Currency

// ---- field flights ----

void RewardShowerItem::Show(const engine::render::Sprite& sprite, Vec2 start, Vec2 waypoint, Vec2 target,
                            std::function<void()> endAction) {
  transform().SetPosition(Vec3(start.x, start.y, 0));
  startPos = start;
  cashPos = start;
  // Only x is scattered, by up to half a unit either way with the default range, so coins dropped
  // from one spot spread sideways.
  target1 = {waypoint.x + scene().random.Range(range.x, range.y), waypoint.y};
  target2 = target;
  action = std::move(endAction);
  gameObject().SetActive(true);
  if (sr) sr->sprite = sprite;
  cash = 0;
  state = 0;
  playsound = true;
}

// Runs three states: 0 eases from startPos to target1, 1 rests there for delay seconds, 2 flies on
// to target2. The elapsed time in cash restarts at each change of state.
void RewardShowerItem::Move() {
  cash += scene().time.deltaTime;
  // An unset curve means linear motion.
  auto curve = [](const std::function<float(float)>& c, float t) { return c ? c(t) : t; };
  if (state == 0) {
    const float t = engine::Clamp01(time1 > 0 ? cash / time1 : 1);
    cashPos = {startPos.x + (target1.x - startPos.x) * curve(wayX1, t), startPos.y + (target1.y - startPos.y) * curve(wayY1, t)};
    // The drop sound plays once, halfway through the first leg: at about 0.23 seconds for a time1
    // of 0.45.
    if (playsound && cash >= time1 / 2) {
      playsound = false;
      if (auto* s = SoundController::Instance()) s->Play(start_sfx);
    }
    if (cash >= time1) {
      cash = 0;
      state = 1;
    }
  } else if (state == 1) {
    if (cash > delay) {
      state = 2;
      cash = 0;
    }
  } else {
    const float t = engine::Clamp01(time2 > 0 ? cash / time2 : 1);
    // x moves evenly while y follows way2, which bends the path. With EaseIn, halfway through the
    // time x has covered half its distance and y a quarter.
    cashPos = {target1.x + (target2.x - target1.x) * t, target1.y + (target2.y - target1.y) * curve(way2, t)};
    if (cash >= time2) {
      transform().SetPosition(Vec3(cashPos.x, cashPos.y, 0));
      // The callback is moved out before Hide because a hidden item is free for reuse. If the
      // callback starts another flight with this item, the new action must not be overwritten or
      // cleared here.
      auto done = std::move(action);
      action = nullptr;
      Hide();
      if (done) done();
      if (auto* s = SoundController::Instance()) s->Play(end_sfx);
      return;
    }
  }
  transform().SetPosition(Vec3(cashPos.x, cashPos.y, 0));
}

// Looks the display up in the current scene when Start hasn't cached it yet, so it can be used
// before the first frame. Null without a scene or a display in it.
RewardShower* RewardShower::Instance() {
  if (!instance_)
    if (auto* s = engine::Scene::Current()) instance_ = s->FindObjectOfType<RewardShower>(true);
  return instance_.get();
}

void RewardShower::Start() {
  instance_ = this;
  // A Show before the first frame has already initialised the pool; HideAll would then cut that
  // flight short.
  if (!pool.Inited) {
    pool.Init();
    pool.HideAll();
  }
}

void RewardShower::Show(const engine::render::Sprite& _sprite, Vec2 _startPos, Vec2 _target, std::function<void()> _endAction) {
  if (!pool.Inited) pool.Init();
  // Chooses between a waypoint up and to the left and one up and to the right, with about even
  // odds.
  const Vec2 pivot = scene().random.Range(0, 100) < 50 ? pivot_01 : pivot_02;
  pool.EmptyObject()->Show(_sprite, _startPos, _startPos + pivot, _target, std::move(_endAction));
}

// ---- rolling counter ----

void CurrencyShowerController::OnEnable() {
  if (auto* m = CurrencyManager::Instance()) {
    m->AddEvent(currency.type, engine::Delegate<void(BigDouble)>(this, &CurrencyShowerController::UpdateValue), &transform());
    subscribed_ = true;
    // Starts at the shown count without rolling, so a counter that is enabled again doesn't run up
    // from an old value.
    Init(m->ShownCount(currency.type));
  }
}

void CurrencyShowerController::OnDisable() {
  // Nothing was subscribed if there was no manager at enable time.
  if (!subscribed_) return;
  if (auto* m = CurrencyManager::Instance())
    m->RemoveEvent(currency.type, engine::Delegate<void(BigDouble)>(this, &CurrencyShowerController::UpdateValue), &transform());
  subscribed_ = false;
}

void CurrencyShowerController::Init(const BigDouble& _value) {
  nowCount = targetCount = _value;
  set = false;
  if (shower_Txt) shower_Txt->text = _value.FormatCashInt();
}

void CurrencyShowerController::UpdateValue(BigDouble _value) {
  // Values below 5 are set at once, as there is hardly anything to roll through.
  if (_value < BigDouble(5)) {
    Init(_value);
    return;
  }
  set = true;
  targetCount = _value;
  // The step per frame, fixed from the current frame's length to last about time seconds. From 100
  // to 220 at 60 frames per second with time 2, it is 120 / 60 / 2 = 1, so 120 frames. It is
  // negative when the value falls. A frame length of zero is replaced by 1/60, since a zero step
  // would never reach the target.
  speed = BigDouble(scene().time.deltaTime > 0 ? scene().time.deltaTime : 1.f / 60.f) * (targetCount - nowCount) /
          BigDouble(time);
}

void CurrencyShowerController::LateUpdate() {
  if (!set) return;
  // Less than one step remains, so snap to the target instead of overshooting it. The absolute
  // values make this work for falling amounts too.
  if (BigDouble::Abs(targetCount - nowCount) < BigDouble::Abs(speed)) {
    nowCount = targetCount;
    set = false;
  } else {
    nowCount += speed;
  }
  if (shower_Txt) shower_Txt->text = nowCount.FormatCashInt();
}

// ---- amount lists ----

void CurrencyGroupShower_Item::Show(const CurrencyManager::CurrencyNeeded& _value) {
  gameObject().SetActive(true);
  if (count_Txt) count_Txt->text = _value.count.FormatCash();
  if (sign_Txt) sign_Txt->text = _value.count > BigDouble::Zero ? "+" : "";
  if (icon_img) {
    icon_img->sprite = IconOf(_value.type);
    // Pooled lines are reused, and the text-only overload may have switched this icon off.
    icon_img->gameObject().SetActive(true);
  }
}

void CurrencyGroupShower_Item::Show(const std::string& _var) {
  if (count_Txt) count_Txt->text = _var;
  if (sign_Txt) sign_Txt->text.clear();
  if (icon_img) icon_img->gameObject().SetActive(false);
}

void CurrencyGroupShower_Item::Show(const std::string& _title, const engine::render::Sprite& _icon) {
  gameObject().SetActive(true);
  if (count_Txt) count_Txt->text = _title;
  if (sign_Txt) sign_Txt->text.clear();
  if (icon_img) {
    icon_img->sprite = _icon;
    icon_img->gameObject().SetActive(true);
  }
}

// Replaces whatever the list showed before. Zero amounts get no line here, whereas the overload
// for a single amount shows a zero as well.
void CurrencyGroupShower::Show(const std::vector<CurrencyManager::CurrencyNeeded>& list) {
  if (!pool.Inited) pool.Init();
  pool.HideAll();
  for (auto& c : list)
    if (c.count != BigDouble::Zero) pool.EmptyObject()->Show(c);
}

void CurrencyGroupShower::Show(const CurrencyManager::CurrencyNeeded& one) {
  if (!pool.Inited) pool.Init();
  pool.HideAll();
  pool.EmptyObject()->Show(one);
}

// ---- builders ----

namespace {
// Tries the fallback when the first name is missing, and gives an empty sprite when both are.
engine::render::Sprite SpriteOr(const char* name, const char* fallback) {
  auto& atlas = engine::render::SpriteAtlas::Shared();
  auto s = atlas.Find(name);
  if (!s) s = atlas.Find(fallback);
  return s ? *s : engine::render::Sprite{};
}
}  // namespace

void BuildRewardDisplays(engine::Scene& scene) {
  using engine::ui::Place;
  auto& layers = SceneUi::Get();
  auto b = layers.builder(scene);
  // Without an overlay canvas only the field flights are built.
  if (layers.overlay) {
    auto* holder = b.Object(layers.overlay, "RewardShower");
    auto* tmplObj = b.Object(holder, "RewardIcon", Place::Center({96, 96}));
    auto* icon = b.Image(tmplObj, Place::Fill(), SpriteOr("fx/coin", "ui/coin"));
    icon->raycastTarget = false;
    auto* text = b.Label(tmplObj, Place::At({0.5f, 1.2f}, {200, 50}), "", 30);
    text->raycastTarget = false;
    auto* item = tmplObj->AddComponent<Korvel::system::Currency::ItemRewardShower>();
    item->icon_img = icon;
    item->count_txt = text;
    text->gameObject().SetActive(false);  // the pieces fly as icons; the amount shows on the counter
    auto* shower = holder->AddComponent<Korvel::system::Currency::RewardShower>();
    // The item built above is the pool's template. RemapReferences makes each clone use its own
    // icon and text instead of the template's.
    shower->pool = Korvel::Tool::ObjectPool<Korvel::system::Currency::ItemRewardShower>(item, &holder->transform, 12, false);
    // Deliveries start at world points, which DelayCall projects to the screen.
    shower->ui = false;
  }
  // Field flights (world space).
  auto* field = scene.CreateObject("FieldRewardShower");
  auto* tmpl = scene.CreateObject("FieldCoin", &field->transform);
  auto* sr = tmpl->AddComponent<engine::render::SpriteRenderer>();
  sr->sprite = SpriteOr("fx/coin", "ui/coin");
  sr->sortingLayer = 5;
  sr->sortingOrder = 1000;
  tmpl->transform.localScale = {0.5f, 0.5f, 1};
  auto* fi = tmpl->AddComponent<RewardShowerItem>();
  fi->sr = sr;
  fi->wayX1 = [](float t) { return EaseOut(t); };
  fi->wayY1 = [](float t) { return std::sin(t * engine::kPi * 0.5f); };
  fi->way2 = [](float t) { return EaseIn(t); };
  // One field flight takes about 0.45 + 0.35 + 0.6 = 1.4 seconds before its callback runs.
  fi->time1 = 0.45f;
  fi->delay = 0.35f;
  fi->time2 = 0.6f;
  fi->start_sfx = static_cast<int>(SpecialData::Sound::Sfx::Coin_Drop);
  fi->end_sfx = static_cast<int>(SpecialData::Sound::Sfx::Coin_Gaint);
  auto* fs = field->AddComponent<RewardShower>();
  fs->pool = Korvel::Tool::ObjectPool<RewardShowerItem>(fi, &field->transform, 10, false);
}

engine::Vec2 CounterSlotSize(const engine::Transform& slot) {
  auto* rt = slot.gameObject().GetComponent<engine::ui::RectTransform>();
  // A rectangle that stretches with its parent can have a zero or negative sizeDelta, which is no
  // usable size, so 200 by 80 stands in.
  return rt && rt->sizeDelta.x > 0 && rt->sizeDelta.y > 0 ? rt->sizeDelta : engine::Vec2{200, 80};
}

CurrencyShowerController* BuildCurrencyCounter(engine::Scene& scene, engine::Transform* slot, int currency) {
  using engine::ui::Place;
  if (!slot) return nullptr;
  auto b = SceneUi::Get().builder(scene);
  auto* m = CurrencyManager::Instance();
  auto* cur = m ? m->GetCurrency(currency) : nullptr;
  // A slot of fixed size: its pill, the icon at the right end and the amount in the box left of
  // the icon. A long amount shrinks inside its box instead of running into the icon.
  const engine::Vec2 size = CounterSlotSize(*slot);
  // For a 200 by 80 slot the icon is min(76, 72) = 72 wide and starts at x 200 - 72 - 6 = 122. The
  // amount's box runs from 12 to 112, which leaves a gap of 10 before the icon.
  const float icon = std::min(76.f, size.y - 8);
  auto* back = b.Image(slot, Place::Fill(), SpriteOr("ui/panel_rounded", "ui/white_square"), engine::Color::FromHex("#0b141c8c"),
                       "Back");
  back->raycastTarget = false;
  auto* img = b.Image(slot, Place::Pixels({size.x - icon - 6, (size.y - icon) / 2, icon, icon}),
                      SpriteOr(cur ? cur->icon.c_str() : "ui/coin", "ui/circle"), engine::Color::White(), "Icon");
  img->preserveAspect = true;
  img->raycastTarget = false;
  auto* text = b.Label(slot, Place::Pixels({12, 4, size.x - icon - 28, size.y - 8}), "0", 42,
                       engine::ui::TextAnchor::MiddleCenter, "Count");
  text->wrap = false;
  text->bestFit = true;
  text->minSize = 20;
  text->bold = true;
  // Configured before it is enabled: enabling subscribes it to its currency.
  return slot->gameObject().AddComponent<CurrencyShowerController>(currency, text);
}

CurrencyGroupShower* BuildCurrencyGroup(engine::Scene& scene, engine::Transform* parent, int capacity, float itemWidth) {
  using engine::ui::Place;
  auto b = SceneUi::Get().builder(scene);
  auto* row = b.Row(parent, Place::Fill(), 16, false, "Rewards");
  auto* tmplObj = b.Object(row, "RewardLine", Place::Center({itemWidth, 110}));
  auto* icon = b.Image(tmplObj, Place::At({0.8f, 0.5f}, {90, 90}), SpriteOr("ui/coin", "ui/circle"));
  auto* text = b.Label(tmplObj, Place::At({0.35f, 0.5f}, {itemWidth * 0.6f, 90}), "", 48);
  auto* item = tmplObj->AddComponent<CurrencyGroupShower_Item>();
  item->icon_img = icon;
  // sign_Txt stays null, so lines built here show no plus sign.
  item->count_Txt = text;
  auto* group = row->gameObject().AddComponent<CurrencyGroupShower>();
  group->pool = Korvel::Tool::ObjectPool<CurrencyGroupShower_Item>(item, &row->transform(), capacity, false);
  group->Init();
  return group;
}
