/*
 * Gives world objects their sprites by atlas name; AddAtlasSprite creates the renderer and leaves
 * the lookup to SetAtlasSprite.
 */
#include "game/base/WorldSprite.h"

#include "engine/core/Log.h"
#include "engine/render/SpriteAtlas.h"

void SetAtlasSprite(engine::render::SpriteRenderer& sr, const std::string& name, engine::Vec2 size,
                    const std::string& who) {
  auto& atlas = engine::render::SpriteAtlas::Shared();
  if (atlas.Has(name))
    sr.sprite = atlas.Get(name);
  else if (atlas.size() > 0)
    engine::log::Warning(who + ": no sprite named " + name);
  // Written after the lookup, because assigning a sprite replaces the whole value. The renderer
  // thus carries the requested name even when the atlas lacks it.
  sr.sprite.name = name;
  sr.size = size;
}

engine::render::SpriteRenderer* AddAtlasSprite(engine::GameObject* obj, const std::string& name, engine::Vec2 size,
                                               int order, const std::string& who) {
  auto* sr = obj->AddComponent<engine::render::SpriteRenderer>();
  SetAtlasSprite(*sr, name, size, who);
  sr->sortingOrder = order;
  return sr;
}
