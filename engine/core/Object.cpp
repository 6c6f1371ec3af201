/*
 * Keeps the transform tree, the cached active flags and the component lifecycle in step with the
 * scene. World values are not stored: they are worked out from the local ones by walking the
 * parent links, and setting one converts it back to local. Reparenting, SetActive and SetEnabled
 * first update their own state, then report the change to the scene, and ask for enable or disable
 * handling only when the effective state changed.
 */
#include "engine/core/Object.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"

namespace engine {

// ---- Transform ----

Vec2 Transform::ToParent(Vec2 local) const {
  // Scale comes first, then rotation, then translation: with scale 2 and rotation 90, local (1, 0)
  // becomes (2, 0), then (0, 2), then moves by localPosition.
  const Vec2 p{local.x * localScale.x, local.y * localScale.y};
  // Most objects are not rotated; battles ask for hundreds of positions per step.
  if (localRotation == 0) return {p.x + localPosition.x, p.y + localPosition.y};
  const float r = localRotation * kDeg2Rad;
  const float c = std::cos(r), s = std::sin(r);
  return {p.x * c - p.y * s + localPosition.x, p.x * s + p.y * c + localPosition.y};
}

Vec2 Transform::TransformPoint(Vec2 local) const {
  Vec2 q = ToParent(local);
  for (const Transform* t = parent_; t; t = t->parent_) q = t->ToParent(q);
  return q;
}

Vec2 Transform::InverseTransformPoint(Vec2 world) const {
  // Undoes ToParent from the root downwards: the ancestors first, then this object's translation,
  // rotation and scale. An axis with zero scale can't be inverted and gives 0.
  Vec2 q = parent_ ? parent_->InverseTransformPoint(world) : world;
  q = q - localPosition.xy();
  const float r = -localRotation * kDeg2Rad;
  const float c = std::cos(r), s = std::sin(r);
  Vec2 p{q.x * c - q.y * s, q.x * s + q.y * c};
  return {localScale.x != 0 ? p.x / localScale.x : 0.f, localScale.y != 0 ? p.y / localScale.y : 0.f};
}

Vec3 Transform::position() const {
  // One walk up the chain for both the point and the depth.
  Vec2 p = localPosition.xy();
  float z = localPosition.z;
  for (const Transform* t = parent_; t; t = t->parent_) {
    p = t->ToParent(p);
    z += t->localPosition.z;
  }
  return {p.x, p.y, z};
}

void Transform::SetPosition(Vec3 world) {
  if (!parent_) {
    localPosition = world;
    return;
  }
  Vec2 p = parent_->InverseTransformPoint(world.xy());
  // Depth only adds up along the chain, untouched by scale or rotation, so subtracting the
  // parent's depth is enough.
  localPosition = {p.x, p.y, world.z - parent_->position().z};
}

float Transform::rotation() const { return parent_ ? parent_->rotation() + localRotation : localRotation; }
void Transform::SetRotation(float worldDegrees) {
  localRotation = parent_ ? worldDegrees - parent_->rotation() : worldDegrees;
}

Vec3 Transform::lossyScale() const {
  if (!parent_) return localScale;
  Vec3 p = parent_->lossyScale();
  return {p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  // The active state and world values depend on the parent chain, so they must be read before the
  // link changes.
  const bool wasActive = object_->activeInHierarchy();
  Vec3 worldPos = position();
  float worldRot = rotation();
  Vec3 worldScale = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  object_->scene_->StructureChanged();
  // The cached flags must match the new parent before nowActive is read below.
  object_->RefreshActiveInHierarchy();
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // Dividing by the parent's scale keeps the world size: world 2 under a parent of 4 gives local
    // 0.5. Where the parent's scale is 0, the world value is used as it is.
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::One();
    localScale = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                  ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
  }
  const bool nowActive = object_->activeInHierarchy();
  if (wasActive != nowActive) {
    if (nowActive)
      object_->scene_->Activate(*object_);
    else
      object_->scene_->Deactivate(*object_);
  }
}

Transform* Transform::Find(const std::string& path) const {
  auto slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (auto* c : children_) {
    if (c->object_->name != head || c->object_->destroyed()) continue;
    if (slash == std::string::npos) return c;
    // A failed search below one match goes on to the next sibling of the same name.
    if (auto* t = c->Find(path.substr(slash + 1))) return t;
  }
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  // Clamped after the removal, so the size is the last slot and the huge index of SetAsLastSibling
  // ends up there.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// ---- Component ----

Component::Component(const Component& other) : enabled_(other.enabled_), frameCalls_(other.frameCalls_) {}
Component::~Component() = default;

Transform& Component::transform() const { return object_->transform; }
Scene& Component::scene() const { return *object_->scene_; }
const std::string& Component::name() const { return object_->name; }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (object_) {
    object_->scene_->LiveChanged(this);
    if (on) object_->scene_->StartableChanged();
  }
  // The scene hears of the flag change above even for an inactive object, but the callbacks run
  // only for a live component on an active one.
  if (!object_ || !object_->activeInHierarchy() || destroyed_) return;
  if (on)
    object_->scene_->CallEnable(this);
  else
    object_->scene_->CallDisable(this);
}

void Component::StartCoroutine(Coroutine c) { object_->scene_->StartCoroutine(this, std::move(c)); }
void Component::StopAllCoroutines() { object_->scene_->StopCoroutines(this); }

// ---- GameObject ----

GameObject::GameObject(Scene* scene, std::string n) : name(std::move(n)), scene_(scene) { transform.object_ = this; }

void GameObject::RefreshActiveInHierarchy() {
  const Transform* p = transform.parent_;
  const bool now = activeSelf_ && (!p || p->object_->activeInHierarchy_);
  // Stopping here relies on every change of activeSelf_ or parent being followed by a refresh.
  if (now == activeInHierarchy_) return;  // the children already agree with it
  activeInHierarchy_ = now;
  scene_->LiveChanged(*this);
  if (now) scene_->StartableChanged();
  for (Transform* c : transform.children_) c->object_->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  const bool was = activeInHierarchy();
  activeSelf_ = on;
  RefreshActiveInHierarchy();
  const bool now = activeInHierarchy();
  // Under an inactive parent the object's own flag changes but its effective state doesn't, so
  // nothing is activated or deactivated.
  if (was == now || gone_) return;
  if (now)
    scene_->Activate(*this);
  else
    scene_->Deactivate(*this);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // Set before Awake, since transform(), scene() and name() dereference it.
  raw->object_ = this;
  components_.push_back(std::move(c));
  ComponentsChanged();
  scene_->Register(raw);
  if (activeInHierarchy()) {
    raw->awoken_ = true;
    raw->Awake();
    // Awake may have disabled or destroyed the component or deactivated its object, so all three
    // are checked after it returns.
    if (raw->enabled_ && !raw->destroyed_ && activeInHierarchy()) scene_->CallEnable(raw);
  }
  return raw;
}

}  // namespace engine
