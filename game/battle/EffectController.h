#pragma once
// One pooled one-shot effect: particles, sprites and an optional floating text under one object.
// In use while its object is active; it hides itself `time` seconds after it was shown.
#include <string>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "game/base/tools/ObjectPool.h"

class EffectController : public engine::Cloneable<EffectController>, public Korvel::Tool::ObjectPoolInterface {
public:
  float time = 3;                           // lifetime, seconds
  engine::ParticleSystem* particle = nullptr;  // may be absent; playing it plays those under it
  engine::ui::TextMesh* txt = nullptr;      // the floating number, may be absent
  float cash = 0;                           // time left

  void Show(engine::Vec2 pos);
  void Show(engine::Vec2 pos, const std::string& text);
  bool GetState() override { return gameObject().activeSelf(); }
  bool InUse() const { return gameObject().activeSelf(); }
  void Hide() override { gameObject().SetActive(false); }

  void RemapReferences(const engine::CloneMap& map) override;

protected:
  void FixedUpdate() override;  // effects age in the physics step
};
