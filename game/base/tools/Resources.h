#pragma once
// Named resource templates ("loading a named resource"): builders registered by name make an
// inactive template object the first time it is asked for.
#include <functional>
#include <map>
#include <string>

#include "engine/core/Scene.h"

class Resources {
public:
  using Builder = std::function<engine::GameObject*(engine::Scene&)>;
  static void Register(const std::string& name, Builder b) { builders()[name] = std::move(b); }
  // The template object, or null when nothing of that name is registered.
  static engine::GameObject* Load(const std::string& name);
  static void Reset() { templates().clear(); }

private:
  static std::map<std::string, Builder>& builders();
  static std::map<std::string, engine::Ref<engine::GameObject>>& templates();
};
