#pragma once
// The world every object lives in, and the frame loop:
//   dispatcher drain -> input (a focus change is sent to OnApplicationFocus) -> Start of new components -> fixed steps (each: every FixedUpdate,
//   then the systems' fixed step: physics and trigger callbacks) -> every Update -> resumed
//   coroutines -> every LateUpdate -> render -> end-of-frame coroutines -> deferred destroys.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Dispatcher.h"
#include "engine/core/Input.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace engine {

// Engine services that take part in the frame (physics, UI, renderer, audio).
class System {
public:
  virtual ~System() = default;
  virtual void BeginFrame(Scene&) {}   // after input, before Start and the fixed steps
  virtual void FixedStep(Scene&, float /*dt*/) {}
  virtual void Render(Scene&) {}
  virtual void EndFrame(Scene&) {}
  virtual void OnObjectDestroyed(GameObject&) {}
};

class Scene {
public:
  explicit Scene(std::uint64_t seed = 1);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene the game runs in: static accessors of the game reach it through this.
  static Scene* Current();
  static void SetCurrent(Scene* s);

  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Deep copy of an object tree; components without Clone are left out with a log line.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
  void Destroy(GameObject* obj);     // at the end of the frame
  void Destroy(Component* c);        // at the end of the frame
  void DestroyImmediate(GameObject* obj);
  void DontDestroyOnLoad(GameObject* obj);
  // Destroys every root object not kept across loads, then builds the new scene.
  void LoadScene(const std::function<void(Scene&)>& build);

  // The first component of type T in creation order. With includeInactive the answer is kept
  // until that component goes or, when there was none, only components made since are looked at.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  // How many components of type T the kept list holds (destroyed ones until their flush).
  template <class T>
  size_t CountOfType() const {
    return OfType(typeid(T), [](Component* c) -> void* { return dynamic_cast<T*>(c); }).size();
  }
  // A new value, never used before by any scene, after any object changed parent or any
  // component was destroyed: what was worked out from the hierarchy may be kept while it stays.
  std::uint64_t structureVersion() const { return structure_; }
  // The same walk without the list: f(T*) for each, in creation order. f must not make or
  // destroy components.
  template <class T, class F>
  void ForEachObjectOfType(F&& f, bool includeInactive = false) const;
  GameObject* Find(const std::string& name) const;  // active objects only
  std::vector<GameObject*> roots() const;
  size_t objectCount() const { return objects_.size(); }

  // Runs one frame of dt real seconds.
  void Frame(float dt);
  void SendApplicationQuit();
  void SendApplicationFocus(bool focus);
  void SendApplicationPause(bool pause);

  void AddSystem(System* s);
  void RemoveSystem(System* s);

  Time time;
  Random random;
  Dispatcher dispatcher;
  Input input;

  // Coroutine plumbing (used by Component and the awaitables).
  void StartCoroutine(Component* owner, Coroutine c);
  std::shared_ptr<bool> StartChildCoroutine(Coroutine c);
  void StopCoroutines(Component* owner);
  size_t runningCoroutines() const { return routines_.size(); }

private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  struct Routine {
    Coroutine::Handle handle;
    Component* owner;
    std::weak_ptr<const bool> ownerLife;
    bool dead = false;
  };

  void Register(Component* c);
  void Awaken(GameObject& obj);
  void Activate(GameObject& obj);     // object became active in the hierarchy
  void Deactivate(GameObject& obj);   // object became inactive in the hierarchy
  void CallEnable(Component* c);
  void CallDisable(Component* c);
  void RunStarts();
  void ResumeRoutines(bool endOfFrame);
  bool Resume(Routine& r);
  void FlushDestroys();
  void DestroyTree(GameObject* obj);
  enum class Pass { FixedUpdate, Update, LateUpdate };
  static bool Has(const Component* c, Pass pass);
  static bool Live(const Component* c) { return c->started_ && c->isActiveAndEnabled(); }
  template <class F>
  void ForEachLive(Pass pass, F&& f);
  // A component (or every component of an object) may have started or stopped being live
  // (started, enabled, active, not destroyed): the pass lists look at it again.
  void LiveChanged(Component* c);
  void LiveChanged(GameObject& o);
  void UpdateLiveLists();
  // A component about to be freed leaves every list and cache that points at it.
  void Forget(Component* c);
  void ForgetGone();  // Forget for every component of the objects being destroyed
  size_t IndexOf(const Component* c) const;  // in components_, by its serial
  // A waiting component may have become startable (added, enabled, or its object activated).
  void StartableChanged() { ++startableVersion_; }
  // Systems are called from a copy of the list (a system may add or remove systems); the copy's
  // buffer is kept so a frame allocates nothing for it.
  const std::vector<System*>& SystemsForPass();

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;
  std::vector<std::uint64_t> serials_;  // of components_, null entries included: ascending
  std::uint64_t nextSerial_ = 1;
  std::vector<Component*> pendingStart_;
  std::vector<GameObject*> pendingDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  std::vector<Routine> routines_;
  std::vector<System*> systems_;
  Component* runningOwner_ = nullptr;
  bool componentsDirty_ = false;
  // Each of the frame's passes walks the live components that have its call, in creation order.
  // The lists are kept up to date change by change (a shell fired, a unit hidden) instead of
  // being listed again from every component of the scene; RunStarts looks at its waiting list
  // again only after a change.
  std::uint64_t liveVersion_ = 0;
  std::uint64_t startableVersion_ = 0;
  std::uint64_t startsCheckedAt_ = ~std::uint64_t{0};
  std::vector<Component*> live_[3];  // by serial
  std::vector<Component*> liveDirty_;
  bool liveRebuild_ = true;
  std::vector<System*> systemsPass_;
  // FindObjectOfType(includeInactive): per type, the answer and the serials looked at for it.
  struct Found {
    const std::type_info* type;
    Component* found;
    std::uint64_t lookedUpTo;  // serials below this were looked at
  };
  mutable std::vector<Found> found_;
  Component* FindFirst(const std::type_info& type, bool (*is)(Component*)) const;
  // FindObjectsOfType: per type, every component of it in creation order, listed again only
  // after components were made or destroyed (screens ask for their canvases every frame).
  struct Typed {
    Component* c;
    void* as;  // c as the type
  };
  struct TypeList {
    const std::type_info* type;
    std::uint64_t removalsAt;  // removals_ when listed
    std::uint64_t listedUpTo;  // serials below this were looked at
    std::vector<Typed> all;
  };
  mutable std::vector<TypeList> typeLists_;
  // Bumped when a component is destroyed: a list made before must be made again. Components
  // made since a list was made are only looked at and added (a battle's effect pools grow
  // while its frames ask for every sprite).
  std::uint64_t removals_ = 0;
  std::uint64_t structure_ = 0;
  void StructureChanged();
  const std::vector<Typed>& OfType(const std::type_info& type, void* (*as)(Component*)) const;
  // FlushDestroys' working lists, kept between frames.
  std::vector<Component*> startBatch_;  // RunStarts' working list
  std::vector<Transform*> walkKids_;  // Activate and Deactivate's children, stacked
  std::vector<Component*> flushComponents_;
  std::vector<GameObject*> flushObjects_, flushAll_;
};

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
  if (includeInactive)
    return static_cast<T*>(FindFirst(typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; }));
  for (auto* c : components_) {
    if (!c || c->destroyed_) continue;
    if (!includeInactive && !c->isActiveAndEnabled()) continue;
    if (auto* t = dynamic_cast<T*>(c)) return t;
  }
  return nullptr;
}

template <class T, class F>
void Scene::ForEachObjectOfType(F&& f, bool includeInactive) const {
  for (const Typed& t : OfType(typeid(T), [](Component* c) -> void* { return dynamic_cast<T*>(c); })) {
    if (t.c->destroyed_ || (!includeInactive && !t.c->isActiveAndEnabled())) continue;
    f(static_cast<T*>(t.as));
  }
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (const Typed& t : OfType(typeid(T), [](Component* c) -> void* { return dynamic_cast<T*>(c); })) {
    if (t.c->destroyed_ || (!includeInactive && !t.c->isActiveAndEnabled())) continue;
    out.push_back(static_cast<T*>(t.as));
  }
  return out;
}

}  // namespace engine
