/*
 * Runs a reward wheel whose prize is decided and credited before it turns. A press goes through
 * CallSpin, which spins at once or asks for a video first; Spin draws a slice, adds the prize as
 * held currency and lets Nextstate change and save the state. After that LateUpdate drives the
 * animation through Roolling, and GiveReward sends the held prize to its counter when the turning
 * ends. Init has to run before the wheel is placed or stopped, because it works out the slice
 * angles and loads the saved record; Show, Spin and the menu button call it.
 */
#include "game/economy/Spiner.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/RectTransform.h"
#include "game/base/Content.h"
#include "game/base/PerGame.h"
#include "game/base/Services.h"
#include "game/base/tools/WeightedPick.h"
#include "game/economy/CurrencyContent.h"
#include "game/economy/PlayerEvents.h"
#include "game/economy/RewardShower.h"
#include "game/online/Analytics.h"
#include "game/online/PlayerData.h"
#include "game/presentation/DefaultTexts.h"
#include "game/presentation/SoundController.h"

namespace {
// Both statics outlive a single game, so the reset drops them; otherwise the next game's wheel
// could call a video hook left by the previous one.
const bool registered = PerGame::OnReset([] {
  Spiner::Instance = nullptr;
  Spiner::showVideo = nullptr;
});
}  // namespace

namespace Korvel::system::Spiner {

using Korvel::Tool::Clock;

// ---- one slice ----

void ItemSpiner::Show(const CurrencyManager::CurrencyNeeded& reward) {
  // A sprite the atlas does not have leaves the old picture in place, while the count below is
  // still updated.
  if (icon_img)
    if (auto s = engine::render::SpriteAtlas::Shared().Find(reward.GetSprite())) icon_img->sprite = *s;
  if (txt_shower) txt_shower->text = reward.count.ToString();
}

// ---- content ----

const char* Spiner::StateName(State s) {
  switch (s) {
    case State::Ready: return "Ready";
    case State::SeeFree: return "SeeFree";
    case State::SeeAds: return "SeeAds";
  }
  return "";
}

// The checks here let the wheel do without its own: Spin needs a positive sum of chances to draw
// from, and Roolling needs a curve that ends at full progress.
Spiner::Content Spiner::Content::Load(const std::filesystem::path& contentDir) {
  const std::string file = "wheel.json";
  const auto json = LoadContentFile(contentDir, file);
  ContentNode root(json, file, "");
  Content c;
  c.time = static_cast<float>(root.Required<double>("time"));
  if (!(c.time > 0)) root.Fail("time", "a spin must last some time");
  c.period = root.Required<int>("period");
  if (c.period < 1) root.Fail("period", "the cool-down must be at least one second");
  const int slices = root.Required<int>("slices");
  const auto curve = root.Raw("curveSpeed");
  if (!curve.is_array() || curve.size() < 2) root.Fail("curveSpeed", "expected a list of [time, progress] keys");
  std::vector<engine::Keyframe> keys;
  for (auto& k : curve) {
    if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
      root.Fail("curveSpeed", "every key is [time, progress]");
    keys.push_back({k[0].get<float>(), k[1].get<float>()});
  }
  c.curveSpeed = engine::Curve(keys);
  // Progress at time 1 decides where the wheel stands when it stops. A curve ending at 0.95 would
  // leave a turn of 2415 degrees about 121 degrees short, on a slice that was not paid. The
  // tolerance of 1e-4 costs at most about a third of a degree, less than the margin StopDegree
  // keeps.
  if (std::fabs(c.curveSpeed.Evaluate(1) - 1) > 1e-4f)
    root.Fail("curveSpeed", "must reach 1 at time 1, where the wheel stops on its slice");
  // Summed in 64 bits, so that several large chances cannot overflow an int before the check
  // below.
  std::int64_t total = 0;
  for (auto& n : root.Array("packages")) {
    package p;
    p.name = n.Required<std::string>("name");
    p.reward = ReadCurrencyNeeded(n.Object("reward"));
    p.Chance = n.Required<int>("chance");
    if (p.Chance < 0) n.Fail("chance", "a chance cannot be negative");
    total += p.Chance;
    n.Finish();
    c.packages.push_back(std::move(p));
  }
  if (static_cast<int>(c.packages.size()) != slices)
    root.Fail("packages", "the wheel's picture has " + std::to_string(slices) + " slices: one package for each");
  if (total <= 0) root.Fail("packages", "the chances add up to nothing: no spin could choose a slice");
  root.Finish();
  return c;
}

// ---- the wheel ----

Spiner::Spiner() : Spiner(Content{}) {}

// Takes over the settings only. The slice count and the slice angles stay at zero until Init fills
// them.
Spiner::Spiner(Content content)
    : packages(std::move(content.packages)), time(content.time), curveSpeed(std::move(content.curveSpeed)), period(content.period) {}

// May be called repeatedly: a later call just makes this wheel the Instance again, without loading
// the record or wiring the buttons a second time.
void Spiner::Init() {
  Instance = this;
  if (inited_) return;
  inited_ = true;
  length = static_cast<int>(packages.size());
  // With 8 slices, slice 2 gets -90 degrees: it rests a quarter turn clockwise from the top, and
  // turning the wheel back by that much brings it under the pointer.
  for (int i = 0; i < length; ++i) {
    // Slice i sits i steps clockwise from the pointer at the top.
    packages[static_cast<size_t>(i)].degree = -360.f * static_cast<float>(i) / static_cast<float>(length);
    if (i < static_cast<int>(showers.size()) && showers[static_cast<size_t>(i)])
      showers[static_cast<size_t>(i)]->Show(packages[static_cast<size_t>(i)].reward);
  }
  Load();
  if (spin_btn) {
    spin_btn->onClick.RemoveAllListeners();
    spin_btn->onClick.AddListener([this] { CallSpin(); });
  }
  if (hide_btn) {
    hide_btn->onClick.RemoveAllListeners();
    hide_btn->onClick.AddListener([this] { Hide(); });
  }
  Place(nowDegree);
  SetInformation();
}

// The wheel's one saved record: its state and when the next free spin is due, written together.
void Spiner::Load() {
  // These defaults stand for the early returns below, so a missing or unusable record gives the
  // player a free spin instead of a locked wheel.
  state = State::Ready;
  nextFree = Clock::Now();
  auto* player = GameServices::Get().player;
  if (!player) return;
  const auto j = player->Get(save_keys::WheelState, name());
  if (j.is_object() && j.size() == 1 && j.contains("state") && j["state"] == 0) return;  // never spun
  Clock::TimePoint due{};
  if (!j.is_object() || !j.contains("state") || !j["state"].is_number_integer() || !j.contains("nextFree") ||
      !j["nextFree"].is_string() || !Korvel::Tool::FromJsonDate(j["nextFree"].get<std::string>(), due)) {
    // The unreadable text is put aside before the next Save writes over this key.
    const std::string aside = player->KeepAside(save_keys::WheelState.For(name()), j.dump());
    engine::log::Error("Spiner: the saved wheel is not readable; kept as " + aside + " and a free spin is ready");
    return;
  }
  const int s = j["state"].get<int>();
  if (s < 0 || s > 2) return;
  state = static_cast<State>(s);
  nextFree = due;
  // With a period of 10800 seconds, a saved moment five hours ahead is pulled back to three hours
  // from now.
  const auto now = Clock::Now();
  // A clock set back never makes the wait longer than one cool-down.
  if (nextFree - now > std::chrono::seconds(period)) nextFree = now + std::chrono::seconds(period);
  if (state != State::Ready && now >= nextFree) Ready(1);
}

void Spiner::Save() {
  if (auto* player = GameServices::Get().player)
    player->Set(save_keys::WheelState, name(),
                nlohmann::ordered_json{{"state", static_cast<int>(state)}, {"nextFree", Korvel::Tool::ToJsonDate(nextFree)}});
}

int Spiner::SecondsLeft() const {
  if (state == State::Ready) return 0;
  const auto left = std::chrono::duration_cast<std::chrono::seconds>(nextFree - Clock::Now()).count();
  // The cast drops the fraction, so one second is added: with 0.4 seconds left the text shows 1
  // and not 0. The clamp keeps a fresh cool-down from reading one second more than the period.
  return static_cast<int>(std::clamp<long long>(left + 1, 0, period));
}

std::string Spiner::TimeText() const {
  const int s = SecondsLeft();
  char buf[32];
  // 3725 seconds read 1:02:05, and 125 seconds read 02:05.
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d", s / 3600, (s / 60) % 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%02d:%02d", s / 60, s % 60);
  return buf;
}

void Spiner::SetInformation() {
  if (spinBtn_txt)
    spinBtn_txt->text = state == State::Ready ? UiText("Wheel_ready") : UiText(state == State::SeeFree ? "Wheel_watch" : "Wheel_wait");
  // SeeFree leaves the button on, because a press there starts the video; SeeAds has nothing to
  // offer until the cool-down ends.
  if (spin_btn) spin_btn->interactable = !rolling && !videoPending_ && state != State::SeeAds;
  if (video_img) video_img->SetActive(state == State::SeeFree);
  if (title_txt) title_txt->text = state == State::Ready ? UiText("Wheel_ready_title") : TimeText();
}

// Meant to be called again and again: it notices the end of the cool-down by comparing times, so
// no timer has to survive a pause or a restart.
void Spiner::UpdateInformation() {
  if (state != State::Ready && Clock::Now() >= nextFree) Ready(1);
  if (state != State::Ready && title_txt) title_txt->text = TimeText();
}

// The argument is not used.
void Spiner::Ready(int) {
  state = State::Ready;
  // Not saved: the saved moment of the next free spin already says it (a restart finds it past).
  SetInformation();
}

void Spiner::CallSpin() {
  if (rolling) return;
  if (state == State::Ready) {
    Spin();
    Analytics::Instance().NewDesignEvent("Spiner:Spin");
  } else if (state == State::SeeFree) {
    Analytics::Instance().NewDesignEvent("Spiner:SpinVideo");
    if (videoPending_) return;  // one video at a time
    videoPending_ = true;
    if (spin_btn) spin_btn->interactable = false;
    // The wheel may be gone by the time the video ends; a second answer of the same video does nothing.
    auto alive = lifeToken();
    // The life token is tested before a member is read, since this may point to a wheel that is
    // gone. Clearing videoPending_ makes a second answer, from either callback, return at once.
    auto onReward = [this, alive] {
      if (!*alive || !videoPending_) return;
      videoPending_ = false;
      // A cool-down that ended while the video played made the wheel Ready: the watched video
      // still spins it (as the free spin, so the video spin stays on offer).
      if (state != State::SeeAds) Spin();
    };
    auto onClose = [this, alive] {
      if (!*alive || !videoPending_) return;
      videoPending_ = false;
      OnCancel();
      SetInformation();
    };
    // Without a hook the reward callback runs directly, so it goes through the same checks and
    // clears videoPending_ too.
    if (showVideo)
      showVideo(onReward, onClose);
    else
      onReward();
  }
}

// With chances 10, 30 and 60, r from 0 to 9 gives slice 0, 10 to 39 gives slice 1 and 40 to 99
// gives slice 2. A slice with chance 0 covers no value of r.
int Spiner::PickSlice(std::int64_t r) const {
  std::vector<std::int64_t> weights;
  for (auto& p : packages) weights.push_back(p.Chance);
  return Korvel::Tool::PickWeighted(weights, r);
}

float Spiner::StopDegree(int slice, int turns, float offset) const {
  // The pointer must end inside the slice it pays, however narrow the slice.
  const float half = SliceHalfWidth() - 1.f;
  offset = std::clamp(offset, -half, half);
  return packages[static_cast<size_t>(slice)].degree + offset + static_cast<float>(turns) * 360.f;
}

void Spiner::Spin() {
  if (rolling || packages.empty()) return;
  if (!inited_) Init();
  if (spin_btn) spin_btn->interactable = false;
  engine::log::Info("Spin");
  std::vector<std::int64_t> weights;
  for (auto& p : packages) weights.push_back(p.Chance);
  const std::int64_t total = Korvel::Tool::TotalWeight(weights);
  auto& rnd = scene().random;
  // The distribution includes both ends, so the upper one is total - 1; total itself would lie
  // beyond the last slice.
  const auto r = std::uniform_int_distribution<std::int64_t>(0, total - 1)(rnd.generator());
  index = std::max(0, PickSlice(r));
  // Offsets between -10 and 10 are not drawn, so on slices wide enough for them the pointer stops
  // visibly off the middle.
  const int k = rnd.Range(0, 10);
  const float offset = static_cast<float>(k <= 5 ? rnd.Range(10, 23) : rnd.Range(-23, -10));
  const int turns = rnd.Range(7, 10);
  // Whole turns from earlier spins are dropped without moving the picture. The start then lies
  // from 0 up to 360, well below a target at least seven turns up, so the wheel runs forward.
  startDegree = std::fmod(nowDegree, 360.f);
  if (startDegree < 0) startDegree += 360.f;
  nowDegree = startDegree;
  targetDegree = StopDegree(index, turns, offset);
  cashTime = 0;
  // Half a slice behind the start: with 8 slices the first tick comes after 22.5 degrees and not
  // after a full 45.
  cashDegree = startDegree - SliceHalfWidth();
  // Set before Nextstate, whose SetInformation reads it; otherwise the button would come back on
  // in SeeFree while the wheel turns.
  rolling = true;
  // Paid and saved with the wheel's next state, in this frame's commit, before the wheel turns:
  // the turning only shows it.
  if (auto* cm = CurrencyManager::Instance()) cm->AddCurrencyHeld(packages[static_cast<size_t>(index)].reward, "Spiner", "Reward");
  Nextstate();
  PlayerEvents::Emit(PlayerEvents::Kind::WheelSpun, 1, index);
  engine::log::Info("Spiner: slice " + std::to_string(index) + " paid");
  if (hide_btn) hide_btn->interactable = false;
}

// The moment of the next free spin is set when a free spin is used. The video spin moves SeeFree
// to SeeAds and keeps that moment, so it does not lengthen the wait.
void Spiner::Nextstate() {
  switch (state) {
    case State::Ready:
      state = State::SeeFree;
      nextFree = Clock::Now() + std::chrono::seconds(period);
      break;
    case State::SeeFree: state = State::SeeAds; break;
    case State::SeeAds: state = State::SeeFree; break;
  }
  Save();
  SetInformation();
}

void Spiner::Roolling(float dt) {
  if (!rolling) return;
  cashTime += dt;
  // Progress is a share of the whole way: from 30 to 2445 degrees, 0.5 puts the wheel at 1237.5.
  // The clamp stops a curve with overshoot from carrying it past the target.
  const float p = std::clamp(curveSpeed.Evaluate(time > 0 ? cashTime / time : 1), 0.f, 1.f);
  nowDegree = startDegree + (targetDegree - startDegree) * p;
  Place(nowDegree);
  const float step = 360.f / static_cast<float>(std::max(1, length));
  // Gives at most one tick a frame, even when a fast frame passes several slices.
  if (nowDegree - cashDegree > step) {
    cashDegree = nowDegree;
    pointerKick_ = -28.f;
    if (auto* s = SoundController::Instance()) s->Play(static_cast<int>(SpecialData::Sound::Sfx::Wheel_Tick));
  }
  if (cashTime >= time) {
    // Cleared before GiveReward, whose SetInformation would otherwise leave the spin button off.
    rolling = false;
    GiveReward();
  }
}

// Adds no currency: Spin already credited the prize as held, and FlyHeld only lets it show.
// Without a picture for the slice it flies from the zero point.
void Spiner::GiveReward() {
  const auto& reward = packages[static_cast<size_t>(index)].reward;
  engine::Vec3 from{};
  if (index < static_cast<int>(showers.size()) && showers[static_cast<size_t>(index)])
    from = WorldPointOf(&showers[static_cast<size_t>(index)]->transform());
  if (auto* cm = CurrencyManager::Instance()) cm->FlyHeld(reward, from, 5);
  if (auto* s = SoundController::Instance()) s->Play(static_cast<int>(SpecialData::Sound::Sfx::Reward_Claim));
  if (hide_btn) hide_btn->interactable = true;
  SetInformation();
}

void Spiner::Place(float rotation) {
  if (roter) roter->rotation = rotation;
  auto* wheel = roter ? roter->GetComponent<engine::ui::RectTransform>() : nullptr;
  const engine::Vec2 mid = wheel ? wheel->anchoredPosition : center;
  for (int i = 0; i < static_cast<int>(showers.size()); ++i) {
    auto* rt = showers[static_cast<size_t>(i)] ? showers[static_cast<size_t>(i)]->GetComponent<engine::ui::RectTransform>() : nullptr;
    if (!rt) continue;
    // Slice i keeps its own angle and adds the wheel's. At rotation -90, slice 2 of 8 comes to
    // angle 0, straight above the centre, since y grows downwards here.
    const float a = (360.f * static_cast<float>(i) / static_cast<float>(std::max(1, length)) + rotation) * engine::kDeg2Rad;
    rt->anchoredPosition = {mid.x + radius * std::sin(a), mid.y - radius * std::cos(a)};
  }
}

void Spiner::Show() {
  if (!inited_) Init();
  if (panel) panel->SetActive(true);
  show = true;
  // Checks the time first, so a cool-down that ended while the wheel was closed opens as a free
  // spin.
  UpdateInformation();
  SetInformation();
  Analytics::Instance().NewDesignEvent("Spiner:Show");
}

void Spiner::Hide() {
  if (rolling) return;  // the prize is shown before the wheel closes
  show = false;
  if (panel) panel->SetActive(false);
  Analytics::Instance().NewDesignEvent("Spiner:Hide");
}

void Spiner::LateUpdate() {
  const float dt = scene().time.deltaTime;
  Roolling(dt);
  UpdateInformation();
  if (pointer) {
    // The exponential makes the pointer fall back at the same speed at different frame rates: a
    // kick of -28 is about -8.4 after a tenth of a second.
    pointerKick_ *= std::exp(-12.f * dt);
    pointer->rotation = pointerKick_;
  }
  // The lights blink slowly at rest and fast while the wheel turns.
  blink_ += dt * (rolling ? 8.f : 1.5f);
  const bool a = static_cast<int>(blink_) % 2 == 0;
  if (lightsA) lightsA->SetActive(a);
  if (lightsB) lightsB->SetActive(!a);
}

void Spiner::OnDisable() {
  // Leaving mid-spin still shows the prize (it is paid already).
  if (rolling) {
    // Turned off first, so a later LateUpdate does not finish the same spin again; nowDegree then
    // holds the stop, from which the next spin starts.
    rolling = false;
    nowDegree = targetDegree;
    GiveReward();
  }
}

nlohmann::json Spiner::Snapshot() const {
  return {{"state", StateName(state)},
          {"nextFreeSpin", state == State::Ready ? nlohmann::json() : nlohmann::json(Korvel::Tool::ToJsonDate(nextFree))},
          {"secondsLeft", SecondsLeft()},
          {"rolling", rolling},
          {"videoPending", videoPending_},
          {"lastSlice", index},
          {"shown", shown()}};
}

// ---- the menu button ----

void SpinerBtn::Start() {
  if (spiner_btn) {
    spiner_btn->onClick.RemoveAllListeners();
    spiner_btn->onClick.AddListener([this] { ShowSpiner(); });
  }
  // Loads the saved state before UpdateTimer reads it, even if the wheel has not been opened yet.
  if (spiner) spiner->Init();
  UpdateTimer();
}

void SpinerBtn::ShowSpiner() {
  if (spiner) spiner->Show();
}

void SpinerBtn::UpdateTimer() {
  if (!spiner) return;
  // While the panel is hidden the button does the time check itself, so its dot appears when the
  // cool-down ends.
  if (!spiner->shown()) spiner->UpdateInformation();
  const bool ready = spiner->state == Spiner::State::Ready;
  if (timer_txt) timer_txt->text = ready ? UiText("Wheel_ready") : spiner->TimeText();
  if (notify_obj) notify_obj->SetActive(ready);
}

void SpinerBtn::FixedUpdate() { UpdateTimer(); }

}  // namespace Korvel::system::Spiner
