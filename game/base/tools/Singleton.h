#pragma once
// Scene components that exist once, reached through a static accessor. The instance is held as a
// Ref, so once its object is gone the accessor reads null (and a new object may take its place)
// instead of handing out what has been destroyed; a new game (PerGame) looks its objects up afresh.
#include <string>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/base/PerGame.h"
#include "game/base/tools/Resources.h"

namespace Korvel::Helper::Singleton {

template <class T>
class Singleton : public engine::Component {
public:
  static inline engine::Ref<T> instance;
  static inline bool Init = false;

  // The first call looks the first active object of type T up, and so does the first call after
  // the one found has gone; null when there is none.
  static T* Instance() {
    (void)resetRegistered_;
    if (!Init || instance.expired()) {
      if (auto* s = engine::Scene::Current()) instance = s->FindObjectOfType<T>(false);
      Init = true;
    }
    return instance.get();
  }
  static bool IsInitialized() { return static_cast<bool>(instance); }
  static void ResetStatics() {
    instance = nullptr;
    Init = false;
  }

protected:
  void Awake() override {
    (void)resetRegistered_;
    // A gone instance leaves its place free: only a live one makes this a duplicate.
    if (!Init || !instance) {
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

private:
  static inline const bool resetRegistered_ = PerGame::OnReset(&ResetStatics);
};

// A singleton that may come from a resource template named after its type.
template <class T>
class SingletonResurces : public engine::Component {
public:
  bool dontDestory = false;
  static inline engine::Ref<T> instance;
  static inline bool Inited = false;

  static T* Instance() {
    (void)resetRegistered_;
    if (!Inited || instance.expired()) {
      Inited = true;
      auto* scene = engine::Scene::Current();
      if (!scene) return instance.get();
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
    return instance.get();
  }
  static bool IsInitialized() { return static_cast<bool>(instance); }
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

private:
  static inline const bool resetRegistered_ = PerGame::OnReset(&ResetStatics);
};

}  // namespace Korvel::Helper::Singleton
