#pragma once
// Lets an effect's animation clip fade a world text (its colour curves reach the text through
// this), and spreads stacked numbers sideways a little so that quick hits stay readable.
#include "engine/anim/ColorTarget.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

class EffectText : public engine::Cloneable<EffectText>, public engine::IColorTarget {
public:
  float jitter = 0;  // each showing moves the text up to this far left or right of its place

  engine::Color GetColor() const override;
  void SetColor(engine::Color c) override;

protected:
  void Awake() override;
  void OnEnable() override;

private:
  engine::ui::TextMesh* mesh() const { return GetComponent<engine::ui::TextMesh>(); }
  float baseX_ = 0;
};
