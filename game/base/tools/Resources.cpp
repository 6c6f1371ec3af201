/*
 * Gives out template objects by name, building each on first request and keeping it for later
 * ones. Load finds the builder, runs it in the current scene, then hides the result and keeps it
 * across scene loads.
 */
#include "game/base/tools/Resources.h"

#include "game/base/PerGame.h"

namespace {
// The templates are objects of the running game; the builders are code and stay.
const bool registered = PerGame::OnReset(&Resources::Reset);
}  // namespace

std::map<std::string, Resources::Builder>& Resources::builders() {
  static std::map<std::string, Builder> m;
  return m;
}
std::map<std::string, engine::Ref<engine::GameObject>>& Resources::templates() {
  static std::map<std::string, engine::Ref<engine::GameObject>> m;
  return m;
}

engine::GameObject* Resources::Load(const std::string& name) {
  auto* scene = engine::Scene::Current();
  if (!scene) return nullptr;
  // This reference stays valid even if the builder loads other names, because inserting into a
  // std::map does not move its entries.
  auto& t = templates()[name];
  // A reference whose object is gone reads as null, so the template is built again.
  if (t) return t.get();
  auto it = builders().find(name);
  if (it == builders().end()) return nullptr;
  engine::GameObject* obj = it->second(*scene);
  if (obj) {
    obj->SetActive(false);
    scene->DontDestroyOnLoad(obj);
  }
  t = engine::Ref<engine::GameObject>(obj);
  return obj;
}
