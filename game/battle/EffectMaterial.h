#pragma once
// What particles of the code-built effects are drawn with, and the sprite look-up every effect
// uses: the fx/* sprites when the atlas has them, a plain round sprite until then.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"

// A particle material: the sprite the particles are drawn with (no texture: plain squares).
struct EffectMaterial {
  std::string name;
  engine::render::Sprite sprite;
  bool hideAndDontSave = false;  // made at run time, never written out
};

// The first of `names` the shared atlas holds; an empty sprite (plain squares) when none is there.
engine::render::Sprite FindEffectSprite(const std::vector<std::string>& names);

// The soft round sprite particles use by default: the smoke puff, else the UI circle.
engine::render::Sprite DefaultParticleSprite();

// A material made once and kept for the whole run; made again only when the atlas was
// reloaded since (a second game in the same process loads its own pages).
class CachedEffectMaterial {
public:
  CachedEffectMaterial(std::string name, std::vector<std::string> spriteNames)
      : name_(std::move(name)), spriteNames_(std::move(spriteNames)) {}
  std::shared_ptr<const EffectMaterial> Get();

private:
  std::string name_;
  std::vector<std::string> spriteNames_;
  std::shared_ptr<const EffectMaterial> material_;
  std::string atlasKey_;
};
