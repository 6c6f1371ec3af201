/*
 * Looks up sprites by name in the shared atlas and keeps a material built from the result for as
 * long as the atlas stays the same.
 */
#include "game/battle/EffectMaterial.h"

#include "engine/render/SpriteAtlas.h"

engine::render::Sprite FindEffectSprite(const std::vector<std::string>& names) {
  auto& atlas = engine::render::SpriteAtlas::Shared();
  for (const auto& n : names)
    if (atlas.Has(n)) return atlas.Get(n);
  return {};
}

engine::render::Sprite DefaultParticleSprite() { return FindEffectSprite({"fx/smoke_puff", "ui/circle"}); }

namespace {
// Identifies the atlas as loaded now: its folder, sprite count and page textures.
std::string AtlasKey() {
  auto& atlas = engine::render::SpriteAtlas::Shared();
  std::string key = atlas.dir() + "|" + std::to_string(atlas.size());
  for (auto page : atlas.pages()) key += "|" + std::to_string(page);
  return key;
}
}  // namespace

std::shared_ptr<const EffectMaterial> CachedEffectMaterial::Get() {
  const std::string key = AtlasKey();
  // The key is rebuilt on each call, so a reload is noticed at the next Get. A new object replaces
  // the old one instead of changing it, so whoever still holds the old material keeps it intact.
  if (!material_ || key != atlasKey_) {
    auto m = std::make_shared<EffectMaterial>();
    m->name = name_;
    m->sprite = FindEffectSprite(spriteNames_);
    m->hideAndDontSave = true;
    material_ = std::move(m);
    atlasKey_ = key;
  }
  return material_;
}
