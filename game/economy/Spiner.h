#pragma once
// The reward wheel: a free spin, then one more for a rewarded video, then a cool-down until the
// next free spin. The winning slice is chosen by weight when the spin starts, and paid and saved
// at that moment together with the wheel's next state and the moment of its next free spin; the
// wheel then turns along its speed curve, ticking past slices, only to show the prize, which flies
// to its counter when the wheel stops.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Curve.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/economy/CurrencyManager.h"
#include "game/base/tools/Clock.h"

namespace Korvel::system::Spiner {

class ItemSpiner : public engine::Cloneable<ItemSpiner> {
public:
  engine::ui::Image* icon_img = nullptr;
  engine::ui::Text* txt_shower = nullptr;
  void Show(const CurrencyManager::CurrencyNeeded& reward);
  void RemapReferences(const engine::CloneMap& map) override {
    icon_img = map.Remap(icon_img);
    txt_shower = map.Remap(txt_shower);
  }
};

class Spiner : public engine::Cloneable<Spiner> {
public:
  enum class State : int { Ready = 0, SeeFree = 1, SeeAds = 2 };
  static const char* StateName(State s);

  struct package {
    std::string name;
    CurrencyManager::CurrencyNeeded reward;
    int Chance = 10;
    float degree = 0;  // the wheel's rotation that brings this slice under the pointer
  };
  struct Content {
    std::vector<package> packages;
    float time = 4;
    int period = 3 * 3600;  // seconds from a free spin to the next
    engine::Curve curveSpeed;
    static Content Load(const std::filesystem::path& contentDir);
  };

  static inline engine::Ref<Spiner> Instance;  // null once its object is gone
  // The video of the video spin: exactly one of the two runs, onReward only for a watched video.
  // The ads set it to their video wrapper; unset, the spin is given at once (onReward).
  static inline std::function<void(std::function<void()> onReward, std::function<void()> onClose)> showVideo;

  bool show = false;
  State state = State::Ready;
  std::vector<ItemSpiner*> showers;
  engine::ui::Button* spin_btn = nullptr;
  engine::ui::Button* hide_btn = nullptr;
  engine::ui::Text* spinBtn_txt = nullptr;
  engine::ui::Text* title_txt = nullptr;
  engine::GameObject* video_img = nullptr;   // the video mark on the spin button in SeeFree
  engine::GameObject* panel = nullptr;
  engine::ui::Image* roter = nullptr;        // the wheel that turns
  engine::ui::Image* pointer = nullptr;      // kicks at every tick
  engine::GameObject* lightsA = nullptr;     // two rings of lights that blink in turn
  engine::GameObject* lightsB = nullptr;
  engine::Vec2 center{540, 900};             // the wheel's centre and the slices' radius, screen pixels
  float radius = 280;
  std::vector<package> packages;
  float time = 4;
  engine::Curve curveSpeed;
  bool rolling = false;
  float targetDegree = 0, nowDegree = 0, startDegree = 0;
  float cashTime = 0;
  int length = 0;
  float cashDegree = 0;
  int index = 0;
  int period = 3 * 3600;
  Korvel::Tool::Clock::TimePoint nextFree{};  // the moment the next free spin is due (SeeFree, SeeAds)

  Spiner();
  explicit Spiner(Content content);

  void Init();
  void Show();
  void Hide();
  void CallSpin();
  // Picks, pays and saves the spin, then starts the wheel turning.
  void Spin();
  void OnCancel() {}
  void Ready(int _value);
  void Nextstate();
  void GiveReward();
  void SetInformation();
  void UpdateInformation();
  void Roolling(float dt);

  // Where the wheel stops for a slice: its degree, plus an offset that stays inside the slice, plus
  // whole turns. Exposed for tests of the stop rule.
  float StopDegree(int slice, int turns, float offset) const;
  float SliceHalfWidth() const { return length > 0 ? 180.f / static_cast<float>(length) : 180.f; }
  // The first slice whose running sum of chances exceeds r.
  int PickSlice(std::int64_t r) const;
  // Seconds until the next free spin (0 in Ready).
  int SecondsLeft() const;
  std::string TimeText() const;
  bool shown() const { return panel && panel->activeSelf(); }
  bool videoPending() const { return videoPending_; }


  nlohmann::json Snapshot() const;

protected:
  void LateUpdate() override;
  void OnDisable() override;

private:
  void Load();
  void Save();
  void Place(float rotation);
  float pointerKick_ = 0;
  float blink_ = 0;
  bool inited_ = false;
  bool videoPending_ = false;  // the video spin's video is out: the button waits for its end
};

// The menu button: opens the wheel and shows when the next free spin comes.
class SpinerBtn : public engine::Cloneable<SpinerBtn> {
public:
  engine::ui::Button* spiner_btn = nullptr;
  engine::ui::Text* timer_txt = nullptr;
  engine::GameObject* notify_obj = nullptr;  // a dot while a spin waits
  engine::Ref<Spiner> spiner;  // null once the wheel is gone: the button then only stands

  void ShowSpiner();
  void UpdateTimer();
  void RemapReferences(const engine::CloneMap& map) override {
    spiner_btn = map.Remap(spiner_btn);
    timer_txt = map.Remap(timer_txt);
    notify_obj = map.Remap(notify_obj);
  }

protected:
  void Start() override;
  void FixedUpdate() override;
};

}  // namespace Korvel::system::Spiner

using Korvel::system::Spiner::Spiner;
using Korvel::system::Spiner::SpinerBtn;
