#pragma once
// Floating messages: a short text that pops in at a screen point (usually the button that was
// pressed), floats and fades, then goes back to its pool. Several can be on screen at once.
//
// `position` is a world point, as the game's screens give the point of the pressed button; it is
// turned into a reference-screen point (1080 x 1920, origin top left, y down) through the main
// camera, or taken as one in a scene without a camera. Show(text, element) takes the centre of a
// UI element's rectangle directly. The edge rules (100 pixels inwards near a side, floating down
// near the top) are worked out on the screen. The message is then drawn beside that point, not
// over it: above it (below it near the top), clear of the pressed button, and wholly on screen.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/ColorTarget.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/base/tools/ObjectPool.h"
#include "game/base/tools/Singleton.h"

// One floating message. Its animator has the states "Show" (floats up) and "ShowDown" (floats
// down, for points near the top); both end with the animation event "Hide". The clips' colour
// alpha fades the whole message and their localPosition offsets it from its place in pixels
// (y up), since UI objects are laid out by their rectangle, not their position.
class GuideController : public engine::Cloneable<GuideController>,
                        public Korvel::Tool::ObjectPoolInterface,
                        public engine::IAnimationEventReceiver,
                        public engine::IColorTarget {
public:
  static constexpr float kEdgeShift = 100;  // how far a message near a side edge moves inwards
  static constexpr float kButtonClear = 75;  // half the height of a button a bare point belongs to
  static constexpr float kScreenMargin = 16;

  engine::Ref<engine::Animator> ani;
  engine::Ref<engine::ui::Text> txt;
  engine::Ref<engine::ui::RectTransform> rect;
  engine::Ref<engine::ui::CanvasGroup> group;  // the fade

  void Show(const std::string& text, engine::Vec3 position);
  void Show(const std::vector<std::string>& texts, engine::Vec3 position);
  // The same at a reference-screen point; `clear` is how far the element reaches above and below
  // it (half its height), which the message keeps off.
  void ShowAt(const std::string& text, engine::Vec2 screen, float clear = kButtonClear);
  void ShowAnimation();
  void Hide() override;
  bool GetState() override { return gameObject().activeSelf(); }

  // The point the message belongs to, after the edge rules (reference screen).
  engine::Vec2 place() const { return place_; }
  // Where its centre is drawn, before the animation's float: beside place(), inside the screen.
  engine::Vec2 drawnAt() const { return place_ + shown_; }

  void OnAnimationEvent(const std::string& name) override;
  engine::Color GetColor() const override;
  void SetColor(engine::Color c) override;
  void RemapReferences(const engine::CloneMap& map) override;

protected:
  void LateUpdate() override { Apply(); }

private:
  void Apply();
  engine::Vec2 place_;
  engine::Vec2 shown_;  // from place_ to the drawn centre
  float clear_ = kButtonClear;
};

class Guide : public engine::Cloneable<Guide, Korvel::Helper::Singleton::SingletonResurces<Guide>> {
public:
  static constexpr const char* kResourceName = "Guide";
  static constexpr int kPoolSize = 3;

  Korvel::Tool::ObjectPool<GuideController> pool;
  bool init = false;

  static void Show(const std::string& text, engine::Vec3 position);
  static void Show(const std::vector<std::string>& texts, engine::Vec3 position);
  static void Show(const std::string& text, const engine::Transform& element);

  // The reference-screen point of a UI element or world object, and of a world point.
  static engine::Vec2 ScreenPoint(const engine::Transform& element);
  static engine::Vec2 ScreenPoint(engine::Vec3 world);
  // Makes the message template known to Resources under "Guide" (done on first use as well).
  static void RegisterResource();

  void RemapReferences(const engine::CloneMap& map) override;

private:
  GuideController* Take();
  void InitPool();
};
