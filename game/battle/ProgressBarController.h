#pragma once
// The world-space bar every unit and base carries as its health bar: a fill sprite that follows
// now / full (a radial clip or a sprite whose size follows the value), an optional stepped look
// (one sprite per band of the value), an optional number, and a back sprite that trails behind
// the fill so a hit shows as a slowly closing "damage" band.
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "game/battle/HealthBar.h"
#include "game/economy/BigDouble.h"

class ProgressBarController : public engine::Cloneable<ProgressBarController>, public IHealthBar {
public:
  enum class Type { Fill_360 = 0, Vertical = 1 };

  // How fast the back sprite closes in on the fill, in size units per second.
  static constexpr float kBackSpeed = 0.15f;

  bool showText = false;
  engine::Ref<engine::ui::TextMesh> shower_txt;  // may be absent
  Type type = Type::Fill_360;
  engine::Ref<engine::render::SpriteRenderer> progress;  // the fill
  engine::Ref<engine::render::SpriteRenderer> backSr;    // the trailing back sprite, may be absent
  engine::Vec2 limit{0, 1};                              // size at empty (x) and at full (y)
  float cash = 0;                                        // the current size
  engine::Vec3 defaultScale{1, 1, 1};                    // the fill's target size
  bool x = true, y = true;                               // which axes follow the value
  bool changeSprite = false;
  engine::Ref<engine::render::SpriteRenderer> sr;        // shows the stepped look
  std::vector<engine::render::Sprite> sprites;
  float step = 0;
  int length = -1;  // sprite count, read on first use
  bool isBack = false;
  float cashValue = 0;  // fraction 0..1
  float time = 1;
  float timerBack = 0;  // seconds since the last change
  engine::Vec3 followCash;
  engine::Vec3 startDeeault;
  BigDouble value;  // the last ratio

  void SetValue(const BigDouble& now, const BigDouble& full) override;
  void ResetObj() override;
  void Show() { gameObject().SetActive(true); }
  void Hide() { gameObject().SetActive(false); }

  void RemapReferences(const engine::CloneMap& map) override {
    map.Remap(shower_txt);
    map.Remap(progress);
    map.Remap(backSr);
    map.Remap(sr);
  }

protected:
  void OnEnable() override;
  void Update() override;
};

// How a health bar looks; world units (a soldier is about one unit tall).
struct HealthBarLook {
  engine::Vec2 position{0, 0.9f};  // above the unit's pivot
  engine::Vec2 size{0.75f, 0.125f};  // the drawn bar's size (96 x 16 px at 128 px a unit)
  bool showText = false;           // the hit points as a number above the bar
  int sortingOrder = 1000;         // over the unit's own sprites
};

// A health bar on a new child "ProgesBar" of parent: a Vertical ProgressBarController whose fill
// (green for the player, red for the enemy) shrinks to the left over a trailing back bar.
// Returns the bar's object; its controller is the object's ProgressBarController.
engine::GameObject* BuildHealthBar(engine::Scene& scene, engine::Transform* parent, bool isEnemy,
                                   const HealthBarLook& look = {});
// The fill colour of a side. A unit template serves both sides, so its copies repaint at birth.
void PaintHealthBar(ProgressBarController& bar, bool isEnemy);
