#pragma once
// The material one unit's sprites share, so that its tint ("_Color") and hit flash
// ("_FlashAmount") reach every part of it at once. The template holds the values only; each
// live copy makes its own and binds its sprites to it (the health bar keeps its own material).
#include <map>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/SpriteRenderer.h"

class UnitMaterial {
public:
  void Bind(engine::render::SpriteRenderer* sr) {
    if (!sr) return;
    renderers_.emplace_back(sr);
    for (auto& [k, v] : floats_) sr->SetFloat(k, v);
    for (auto& [k, v] : colors_) sr->SetColor(k, v);
  }
  void SetFloat(const std::string& name, float v) {
    floats_[name] = v;
    for (auto& r : renderers_)
      if (r) r->SetFloat(name, v);
  }
  void SetColor(const std::string& name, engine::Color c) {
    colors_[name] = c;
    for (auto& r : renderers_)
      if (r) r->SetColor(name, c);
  }
  float GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.f : it->second;
  }
  engine::Color GetColor(const std::string& name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? engine::Color::White() : it->second;
  }
  // A copy with the same values and no sprites yet.
  UnitMaterial CopyValues() const {
    UnitMaterial m;
    m.floats_ = floats_;
    m.colors_ = colors_;
    return m;
  }
  size_t rendererCount() const { return renderers_.size(); }

private:
  std::map<std::string, float> floats_;
  std::map<std::string, engine::Color> colors_;
  std::vector<engine::Ref<engine::render::SpriteRenderer>> renderers_;
};
