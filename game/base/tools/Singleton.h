#pragma once
// Scene components that exist once. Static state per type lives for the whole run, as the
// game expects; a new game world (or a test) starts clean through ResetStatics().
#include <string>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/base/tools/Resources.h"

namespace Korvel::Helper::Singleton {

template <class T>
class Singleton : public engine::Component {
public:
  static inline T* instance = nullptr;
  static inline bool Init = false;

  // First call looks the first active object of type T up; later calls return what was found,
  // even if it has gone since.
  static T* Instance() {
    if (!Init) {
      if (auto* s = engine::Scene::Current()) instance = s->FindObjectOfType<T>(false);
      Init = true;
    }
    return instance;
  }
  static bool IsInitialized() { return instance != nullptr; }
  static void ResetStatics() {
    instance = nullptr;
    Init = false;
  }

protected:
  void Awake() override {
    if (!Init) {
      instance = static_cast<T*>(this);
      Init = true;
    } else if (instance != static_cast<T*>(this)) {
      engine::log::Error("[Singleton] trying to instantiate a second instance of singleton class.");
      scene().Destroy(this);
    }
  }
  void OnDestroy() override {
    if (instance == static_cast<T*>(this)) instance = nullptr;
  }
};

// A singleton that may come from a resource template named after its type.
template <class T>
class SingletonResurces : public engine::Component {
public:
  bool dontDestory = false;
  static inline T* instance = nullptr;
  static inline bool Inited = false;

  static T* Instance() {
    if (!Inited) {
      Inited = true;
      auto* scene = engine::Scene::Current();
      if (!scene) return instance;
      instance = scene->FindObjectOfType<T>(true);
      if (!instance) {
        if (auto* tmpl = Resources::Load(T::kResourceName)) {
          auto* copy = scene->Instantiate(*tmpl);
          copy->SetActive(true);
          instance = copy->template GetComponent<T>();
        }
      }
      if (instance) {
        instance->gameObject().name = T::kResourceName;
        if (instance->dontDestory) scene->DontDestroyOnLoad(&instance->gameObject());
      }
    }
    return instance;
  }
  static bool IsInitialized() { return instance != nullptr; }
  static void resetInit() { Inited = false; }
  static void ResetStatics() {
    instance = nullptr;
    Inited = false;
  }
  void Load() {}

protected:
  void OnDisable() override {
    instance = nullptr;
    Inited = false;
  }
  void OnDestroy() override {
    if (instance == static_cast<T*>(this)) instance = nullptr;
  }
};

}  // namespace Korvel::Helper::Singleton
