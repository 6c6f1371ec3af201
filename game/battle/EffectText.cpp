/*
 * Passes colour through to the text mesh and shifts the text sideways whenever it is enabled.
 */
#include "game/battle/EffectText.h"

#include "engine/core/Scene.h"

engine::Color EffectText::GetColor() const {
  auto* m = mesh();
  return m ? m->color : engine::Color::White();
}

void EffectText::SetColor(engine::Color c) {
  if (auto* m = mesh()) m->color = c;
}

void EffectText::Awake() { baseX_ = transform().localPosition.x; }

void EffectText::OnEnable() {
  // Measured from the stored baseX_, so shifts never add up: base 1 with jitter 0.2 stays within
  // 0.8 to 1.2.
  if (jitter > 0) transform().localPosition.x = baseX_ + scene().random.Range(-jitter, jitter);
}
