#pragma once
// Screen-space bars: ProgresBar (a filled image with a number, the lane battle's food meter) and
// AnimatedProgressbar (a raw image whose texture scrolls while it fills).
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class ProgresBar : public engine::Cloneable<ProgresBar> {
public:
  engine::ui::Image* progesBar = nullptr;  // a filled image
  engine::ui::Text* value_txt = nullptr;

  // Fill = value / capecity; the text reads capecity "/" value.
  void Show(float value, float capecity);
  // Fill = value (a fraction); the text is the number as given.
  void ShowJustValue(float value, const std::string& number);

  void RemapReferences(const engine::CloneMap& map) override {
    progesBar = map.Remap(progesBar);
    value_txt = map.Remap(value_txt);
  }
};

class AnimatedProgressbar : public engine::Cloneable<AnimatedProgressbar> {
public:
  engine::ui::RawImage* m_barUI = nullptr;
  float m_speed = 0;  // texture-window units per frame
  float m_fillAmount = 0;
  float m_initUvRectWidth = 1;
  bool m_isInit = false;

  float FillAmount() const { return m_fillAmount; }
  // Clamped to 0..1: the image's horizontal scale and its texture-window width follow it.
  void FillAmount(float fill);
  // Remembers the texture-window width the fill scales (once).
  void Init();

  void RemapReferences(const engine::CloneMap& map) override { m_barUI = map.Remap(m_barUI); }

protected:
  void Awake() override { Init(); }
  void Update() override;
};

// Shortest decimal text of a number: 10 -> "10", 2.5 -> "2.5".
std::string BarNumberText(float v);
