#pragma once
// Scene objects: a GameObject has a name, tag, layer, active flag, a Transform in a hierarchy
// and components. Components get the lifecycle calls of the frame loop (see Scene.h).
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Math.h"

namespace engine {

class GameObject;
class Component;
class Scene;
class Collider2D;

// A pointer that reads as null once its object is gone (destroyed at the end of a frame).
template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p);
  T* get() const { return alive_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  // It was given an object, and that object is gone.
  bool expired() const { return ptr_ && alive_.expired(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

private:
  T* ptr_ = nullptr;
  std::weak_ptr<const bool> alive_;
};

class Transform {
public:
  Vec3 localPosition;
  float localRotation = 0;  // degrees around z
  Vec3 localScale = Vec3::One();

  Vec3 position() const;
  void SetPosition(Vec3 world);
  float rotation() const;
  void SetRotation(float worldDegrees);
  Vec3 lossyScale() const;

  Vec2 TransformPoint(Vec2 local) const;
  Vec2 InverseTransformPoint(Vec2 world) const;
  void Translate(Vec3 delta) { SetPosition(position() + delta); }

  Transform* parent() const { return parent_; }
  // With worldPositionStays the object keeps its place in the world; otherwise its local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  size_t childCount() const { return children_.size(); }
  Transform* GetChild(size_t i) const { return children_.at(i); }
  const std::vector<Transform*>& children() const { return children_; }
  // Finds a descendant by a path of names ("panel/title"); inactive children included.
  Transform* Find(const std::string& path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const Transform* other) const;
  Transform* root();

  GameObject& gameObject() const { return *object_; }

private:
  friend class GameObject;
  friend class Scene;
  Vec2 ToParent(Vec2 local) const;  // a point of this space in the parent's
  GameObject* object_ = nullptr;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

class Component {
public:
  Component() = default;
  // Copies configuration only; identity and lifecycle state start fresh (used by Instantiate).
  Component(const Component& other);
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  Scene& scene() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool destroyed() const { return destroyed_; }

  template <class T>
  T* GetComponent() const;

  // Starts a coroutine owned by this component; it runs at once until its first wait.
  void StartCoroutine(Coroutine c);
  void StopAllCoroutines();

  // Instantiate support: a component type that can be copied returns a copy; references to
  // objects inside the copied tree are then remapped through the clone map.
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  virtual void RemapReferences(const class CloneMap&) {}

  std::shared_ptr<const bool> lifeToken() const { return life_; }
  // Whether the component's type has contact callbacks of its own (the others do nothing).
  bool hasContactCalls() const { return frameCalls_.contacts; }
  // The same for one kind of them: a battle's trigger pairs stay touching step after step, and
  // nothing in them listens to the stays.
  enum class ContactCall : std::uint8_t { TriggerEnter = 1, TriggerStay = 2, TriggerExit = 4, CollisionEnter = 8 };
  bool hasContactCall(ContactCall kind) const { return (frameCalls_.contactCalls & static_cast<std::uint8_t>(kind)) != 0; }

protected:
  // Which of the frame's update calls (and contact callbacks) the component's type has of its own:
  // the frame passes and contact deliveries skip the others, which do nothing. Cloneable declares
  // them for its type; a component whose type nobody declared gets every call.
  struct FrameCalls {
    const std::type_info* type = nullptr;
    bool fixedUpdate = true, update = true, lateUpdate = true, contacts = true;
    std::uint8_t contactCalls = 0xF;  // ContactCall bits
  };
  void DeclareFrameCalls(const FrameCalls& calls) { frameCalls_ = calls; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}
  virtual void OnApplicationFocus(bool /*focus*/) {}
  virtual void OnApplicationPause(bool /*pause*/) {}

public:
  // Physics contacts (sent by the physics module to every component of the object).
  virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void OnTriggerStay2D(Collider2D& /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
  virtual void OnCollisionEnter2D(Collider2D& /*other*/) {}

private:
  friend class Scene;
  friend class GameObject;
  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;
  bool destroyed_ = false;
  bool liveListed_ = false;  // in the scene's pass lists
  bool liveDirty_ = false;   // waits in the scene's list of changes
  bool hadRoutines_ = false;  // has ever owned a coroutine
  std::uint64_t serial_ = 0;  // the scene's registration order
  FrameCalls frameCalls_;
  std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);
};

// Gives a component type its Clone by copy construction: class Gun : public Cloneable<Gun> {...}
// It also declares which frame calls Derived has of its own (see Component::FrameCalls).
template <class Derived, class Base = Component>
class Cloneable : public Base {
public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Derived>(static_cast<const Derived&>(*this)); }

private:
  // From here the inherited no-op reads as &Derived::F of type void (Component::*)(); a version of
  // Derived's or of a class between reads as another class's, or (protected in Derived) cannot be
  // named here at all.
  template <class T, class P = decltype(&T::FixedUpdate)>
  static constexpr bool OwnFixedUpdate(int) { return !std::is_same_v<P, void (Component::*)()>; }
  template <class T>
  static constexpr bool OwnFixedUpdate(...) { return true; }
  template <class T, class P = decltype(&T::Update)>
  static constexpr bool OwnUpdate(int) { return !std::is_same_v<P, void (Component::*)()>; }
  template <class T>
  static constexpr bool OwnUpdate(...) { return true; }
  template <class T, class P = decltype(&T::LateUpdate)>
  static constexpr bool OwnLateUpdate(int) { return !std::is_same_v<P, void (Component::*)()>; }
  template <class T>
  static constexpr bool OwnLateUpdate(...) { return true; }
  template <class T, class P = decltype(&T::OnTriggerEnter2D)>
  static constexpr bool OwnTriggerEnter(int) { return !std::is_same_v<P, void (Component::*)(Collider2D&)>; }
  template <class T>
  static constexpr bool OwnTriggerEnter(...) { return true; }
  template <class T, class P = decltype(&T::OnTriggerStay2D)>
  static constexpr bool OwnTriggerStay(int) { return !std::is_same_v<P, void (Component::*)(Collider2D&)>; }
  template <class T>
  static constexpr bool OwnTriggerStay(...) { return true; }
  template <class T, class P = decltype(&T::OnTriggerExit2D)>
  static constexpr bool OwnTriggerExit(int) { return !std::is_same_v<P, void (Component::*)(Collider2D&)>; }
  template <class T>
  static constexpr bool OwnTriggerExit(...) { return true; }
  template <class T, class P = decltype(&T::OnCollisionEnter2D)>
  static constexpr bool OwnCollisionEnter(int) { return !std::is_same_v<P, void (Component::*)(Collider2D&)>; }
  template <class T>
  static constexpr bool OwnCollisionEnter(...) { return true; }

  static typename Component::FrameCalls OwnFrameCalls() {
    typename Component::FrameCalls calls;
    calls.type = &typeid(Derived);
    calls.fixedUpdate = OwnFixedUpdate<Derived>(0);
    calls.update = OwnUpdate<Derived>(0);
    calls.lateUpdate = OwnLateUpdate<Derived>(0);
    using Call = Component::ContactCall;
    calls.contactCalls = static_cast<std::uint8_t>(
        (OwnTriggerEnter<Derived>(0) ? static_cast<std::uint8_t>(Call::TriggerEnter) : 0) |
        (OwnTriggerStay<Derived>(0) ? static_cast<std::uint8_t>(Call::TriggerStay) : 0) |
        (OwnTriggerExit<Derived>(0) ? static_cast<std::uint8_t>(Call::TriggerExit) : 0) |
        (OwnCollisionEnter<Derived>(0) ? static_cast<std::uint8_t>(Call::CollisionEnter) : 0));
    calls.contacts = calls.contactCalls != 0;
    return calls;
  }
  bool frameCallsDeclared_ = (this->DeclareFrameCalls(OwnFrameCalls()), true);
};

class GameObject {
public:
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  Transform transform;

  bool activeSelf() const { return activeSelf_; }
  // Kept up to date by SetActive, SetParent and the scene: every component asks it every step.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);
  bool destroyed() const { return destroyPending_ || gone_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  Component* AddComponent(std::unique_ptr<Component> c);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  Scene& scene() const { return *scene_; }
  std::shared_ptr<const bool> lifeToken() const { return life_; }
  bool CompareTag(const std::string& t) const { return tag == t; }

private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  explicit GameObject(Scene* scene, std::string n);
  // Recomputes the cached flag from the parent's, and below for every child it changes.
  void RefreshActiveInHierarchy();
  Scene* scene_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  bool gone_ = false;
  bool dontDestroyOnLoad_ = false;
  std::vector<std::unique_ptr<Component>> components_;
  // GetComponent's answers by type, kept until the object's components change (one is added,
  // or one is destroyed): screens ask every node for its canvas, mask, group and layout every
  // frame, and a search through every component with a cast each is most of a frame.
  // A few slots in the object itself (no heap): the newest answer takes the oldest slot.
  struct Found {
    const std::type_info* type;
    void* as;  // the answer as that type, or null for none
  };
  static constexpr std::uint8_t kFound = 12;  // a screen node is asked for about ten types a frame
  mutable Found found_[kFound];
  mutable std::uint8_t foundCount_ = 0, foundNext_ = 0;
  void ComponentsChanged() { foundCount_ = foundNext_ = 0; }
  std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);
};

// Maps originals to copies during Instantiate.
class CloneMap {
public:
  template <class T>
  T* Remap(T* original) const {
    if (!original) return nullptr;
    auto it = map_.find(static_cast<const void*>(original));
    return it == map_.end() ? original : static_cast<T*>(const_cast<void*>(it->second));
  }
  template <class T>
  void Remap(Ref<T>& ref) const {
    if (T* p = ref.get()) ref = Ref<T>(Remap(p));
  }
  void Add(const void* from, const void* to) { map_[from] = to; }

private:
  std::unordered_map<const void*, const void*> map_;
};

// ---- inline ----

inline bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

// ---- templates ----

template <class T>
Ref<T>::Ref(T* p) : ptr_(p) {
  if (p) alive_ = p->lifeToken();
}

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* GameObject::GetComponent() const {
  const std::type_info* key = &typeid(T);
  for (std::uint8_t i = 0; i < foundCount_; ++i)
    if (found_[i].type == key) return static_cast<T*>(found_[i].as);
  T* answer = nullptr;
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = dynamic_cast<T*>(c.get())) {
        answer = t;
        break;
      }
  found_[foundNext_] = {key, answer};
  foundNext_ = static_cast<std::uint8_t>((foundNext_ + 1) % kFound);
  if (foundCount_ < kFound) ++foundCount_;
  return answer;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (auto* child : transform.children())
    if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  for (auto* t : GetComponents<T>()) out.push_back(t);
  for (auto* child : transform.children())
    for (auto* t : child->gameObject().GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform; t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace engine
