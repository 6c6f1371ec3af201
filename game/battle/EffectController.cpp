/*
 * Shows an effect at a point with its particles playing and its countdown refilled, then hides it
 * from the fixed step once the countdown drops below zero.
 */
#include "game/battle/EffectController.h"

#include "engine/core/Scene.h"

void EffectController::Show(engine::Vec2 pos) {
  gameObject().SetActive(true);
  if (particle) particle->Play(true);
  transform().SetPosition({pos.x, pos.y, 0});
  cash = time;
}

void EffectController::Show(engine::Vec2 pos, const std::string& text) {
  if (txt) txt->text = text;
  Show(pos);
}

void EffectController::FixedUpdate() {
  cash -= scene().time.fixedDeltaTime;
  if (cash < 0) Hide();
}

void EffectController::RemapReferences(const engine::CloneMap& map) {
  particle = map.Remap(particle);
  txt = map.Remap(txt);
}
