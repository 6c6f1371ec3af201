#pragma once
// Sprites of the world (soldiers, bases, scenery) taken from the shared atlas by name.
#include <string>

#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"

// Sets the renderer's sprite and size. Headless runs may have no atlas: the object then works
// undrawn; a drawn game missing the name logs it, prefixed with who asked.
void SetAtlasSprite(engine::render::SpriteRenderer& sr, const std::string& name, engine::Vec2 size,
                    const std::string& who);

// A new sprite renderer on the object, drawn at the order given.
engine::render::SpriteRenderer* AddAtlasSprite(engine::GameObject* obj, const std::string& name, engine::Vec2 size,
                                               int order, const std::string& who);
