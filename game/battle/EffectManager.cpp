/*
 * Hands out pooled copies of effects by index: both Show overloads go through Take, which checks
 * the type and makes the pool if needed.
 */
#include "game/battle/EffectManager.h"

#include "engine/core/Log.h"

void EffectManager::Init() {
  for (auto& item : items) item.pool.Init();
}

EffectController* EffectManager::Take(int type) {
  // An item without a template counts as unknown too, so callers must accept null for an index
  // inside the list.
  if (type < 0 || type >= static_cast<int>(items.size()) || !items[type].pool.template_) {
    if (warned_.insert(type).second) engine::log::Warning("EffectManager: no effect of type " + std::to_string(type));
    return nullptr;
  }
  auto& pool = items[type].pool;
  if (!pool.Inited) pool.Init();  // shown before the start-up reached the effects
  return pool.EmptyObject();
}

EffectController* EffectManager::Show(int type, engine::Vec2 pos) {
  EffectController* e = Take(type);
  if (e) e->Show(pos);
  return e;
}

EffectController* EffectManager::Show(int type, engine::Vec2 pos, const std::string& text) {
  EffectController* e = Take(type);
  if (e) e->Show(pos, text);
  return e;
}

void EffectManager::HideAll() {
  // Pools not yet made are skipped.
  for (auto& item : items)
    if (item.pool.Inited) item.pool.HideAll();
}
