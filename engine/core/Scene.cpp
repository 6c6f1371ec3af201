#include "engine/core/Scene.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "engine/core/Log.h"

namespace engine {

namespace {
Scene* g_current = nullptr;
}

Scene* Scene::Current() { return g_current; }
void Scene::SetCurrent(Scene* s) { g_current = s; }

namespace detail {
double SceneTime() { return g_current ? g_current->time.time : 0; }
double SceneRealTime() { return g_current ? g_current->time.realtimeSinceStartup : 0; }
long long SceneFrame() { return g_current ? g_current->time.frameCount : 0; }
std::shared_ptr<bool> StartChild(Coroutine child) {
  if (!g_current) return std::make_shared<bool>(true);
  return g_current->StartChildCoroutine(std::move(child));
}
}  // namespace detail

void Scene::StructureChanged() {
  static std::atomic<std::uint64_t> changes{0};
  structure_ = ++changes;
}

Scene::Scene(std::uint64_t seed) : random(seed) {
  if (!g_current) g_current = this;
  StructureChanged();
  // The destroy lists trade buffers every flush; room for a dying unit with its shells from the
  // start, so a battle's deaths do not grow them one by one.
  constexpr size_t kDestroys = 256;
  pendingDestroy_.reserve(kDestroys);
  flushObjects_.reserve(kDestroys);
  flushAll_.reserve(kDestroys);
  pendingComponentDestroy_.reserve(kDestroys / 4);
  flushComponents_.reserve(kDestroys / 4);
}

Scene::~Scene() {
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  // Destroy callbacks still run so components can release what they hold.
  for (auto& o : objects_)
    for (auto& c : o->components_)
      if (!c->destroyed_) {
        c->destroyed_ = true;
        o->ComponentsChanged();
        c->OnDestroy();
      }
  components_.clear();
  objects_.clear();
  if (g_current == this) g_current = nullptr;
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject(this, std::move(name))));
  GameObject* obj = objects_.back().get();
  if (parent) {
    obj->transform.parent_ = parent;
    parent->children_.push_back(&obj->transform);
    obj->RefreshActiveInHierarchy();
  }
  return obj;
}

void Scene::Register(Component* c) {
  // A type that did not declare its own frame calls (a class derived from a Cloneable without one
  // of its own) gets them all.
  if (!c->frameCalls_.type || *c->frameCalls_.type != typeid(*c)) c->frameCalls_ = Component::FrameCalls{};
  // Not started yet, so in no pass: the lists need no change.
  c->serial_ = nextSerial_++;
  components_.push_back(c);
  serials_.push_back(c->serial_);
  pendingStart_.push_back(c);
  StartableChanged();
}

size_t Scene::IndexOf(const Component* c) const {
  return static_cast<size_t>(std::lower_bound(serials_.begin(), serials_.end(), c->serial_) - serials_.begin());
}

Component* Scene::FindFirst(const std::type_info& type, bool (*is)(Component*)) const {
  Found* entry = nullptr;
  for (Found& f : found_)
    if (*f.type == type) entry = &f;
  if (!entry) {
    found_.push_back({&type, nullptr, 0});
    entry = &found_.back();
  }
  if (entry->found && !entry->found->destroyed_) return entry->found;
  if (entry->found) *entry = {&type, nullptr, 0};  // gone: look again from the start
  // Components made since the last look come after every one looked at.
  const auto from = std::lower_bound(serials_.begin(), serials_.end(), entry->lookedUpTo) - serials_.begin();
  for (size_t i = static_cast<size_t>(from); i < components_.size(); ++i) {
    Component* c = components_[i];
    if (!c || c->destroyed_ || !is(c)) continue;
    entry->found = c;
    return c;
  }
  entry->lookedUpTo = nextSerial_;
  return nullptr;
}

const std::vector<Scene::Typed>& Scene::OfType(const std::type_info& type, void* (*as)(Component*)) const {
  TypeList* list = nullptr;
  for (TypeList& l : typeLists_)
    if (l.type == &type) list = &l;
  if (!list) {
    typeLists_.push_back({&type, ~std::uint64_t{0}, 0, {}});
    list = &typeLists_.back();
  }
  if (list->removalsAt != removals_) {
    list->all.clear();
    list->listedUpTo = 0;
    list->removalsAt = removals_;
  }
  if (list->listedUpTo != nextSerial_) {
    // components_ is in serial order, so the ones made since are its tail.
    const auto from = std::lower_bound(serials_.begin(), serials_.end(), list->listedUpTo) - serials_.begin();
    for (size_t i = static_cast<size_t>(from); i < components_.size(); ++i)
      if (Component* c = components_[i]; c && !c->destroyed_)
        if (void* t = as(c)) list->all.push_back({c, t});
    list->listedUpTo = nextSerial_;
  }
  return list->all;
}

void Scene::CallEnable(Component* c) {
  if (c->enableCalled_ || c->destroyed_) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
    if (!c->enabled_ || !c->object_->activeInHierarchy()) return;
  }
  c->enableCalled_ = true;
  c->OnEnable();
}

void Scene::CallDisable(Component* c) {
  if (!c->enableCalled_) return;
  c->enableCalled_ = false;
  c->OnDisable();
}

void Scene::Awaken(GameObject& obj) {
  // Components are visited by index: a reaction may add components to the same object.
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component* c = obj.components_[i].get();
    if (c->destroyed_ || !obj.activeInHierarchy()) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    if (c->enabled_ && obj.activeInHierarchy()) CallEnable(c);
  }
}

void Scene::Activate(GameObject& obj) {
  if (!obj.activeInHierarchy() || obj.gone_) return;
  Awaken(obj);
  // The children as they were (a callback may reparent); one shared stack, so no allocation.
  const size_t from = walkKids_.size();
  walkKids_.insert(walkKids_.end(), obj.transform.children_.begin(), obj.transform.children_.end());
  const size_t to = walkKids_.size();
  for (size_t i = from; i < to; ++i)
    if (Transform* t = walkKids_[i]; t->object_->activeSelf_) Activate(*t->object_);
  walkKids_.resize(from);
}

void Scene::Deactivate(GameObject& obj) {
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component* c = obj.components_[i].get();
    StopCoroutines(c);
    CallDisable(c);
  }
  const size_t from = walkKids_.size();
  walkKids_.insert(walkKids_.end(), obj.transform.children_.begin(), obj.transform.children_.end());
  const size_t to = walkKids_.size();
  for (size_t i = from; i < to; ++i)
    if (Transform* t = walkKids_[i]; t->object_->activeSelf_) Deactivate(*t->object_);
  walkKids_.resize(from);
}

GameObject* Scene::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
  CloneMap map;
  std::vector<std::pair<const GameObject*, GameObject*>> made;
  // Build the copy inactive so that no lifecycle call sees a half-made tree.
  std::function<GameObject*(const GameObject&, Transform*)> copy = [&](const GameObject& src, Transform* p) {
    GameObject* dst = CreateObject(src.name, p);
    dst->tag = src.tag;
    dst->layer = src.layer;
    dst->activeSelf_ = false;
    dst->activeInHierarchy_ = false;
    dst->transform.localPosition = src.transform.localPosition;
    dst->transform.localRotation = src.transform.localRotation;
    dst->transform.localScale = src.transform.localScale;
    map.Add(&src, dst);
    map.Add(&src.transform, &dst->transform);
    made.emplace_back(&src, dst);
    for (auto& c : src.components_) {
      if (c->destroyed_) continue;
      auto cl = c->Clone();
      if (!cl) {
        log::Warning(std::string("Instantiate: a component of ") + src.name + " cannot be copied (" + typeid(*c).name() + ")");
        continue;
      }
      Component* raw = cl.get();
      raw->object_ = dst;
      dst->components_.push_back(std::move(cl));
      dst->ComponentsChanged();
      Register(raw);
      map.Add(c.get(), raw);
    }
    for (auto* t : src.transform.children_)
      if (!t->object_->destroyed()) copy(*t->object_, &dst->transform);
    return dst;
  };
  GameObject* root = copy(original, nullptr);
  for (auto& [src, dst] : made)
    for (auto& c : dst->components_) c->RemapReferences(map);
  if (!original.name.empty()) root->name = original.name + "(Clone)";
  if (parent) {
    if (worldPositionStays) {
      root->transform.SetParent(parent, true);
    } else {
      root->transform.parent_ = parent;
      parent->children_.push_back(&root->transform);
      StructureChanged();
    }
  }
  // Parents come before their children in the list, so each sees its parent's flag settled.
  for (auto& [src, dst] : made) {
    dst->activeSelf_ = src->activeSelf_;
    dst->RefreshActiveInHierarchy();
  }
  if (root->activeInHierarchy()) Activate(*root);
  return root;
}

void Scene::Destroy(GameObject* obj) {
  if (!obj || obj->destroyPending_ || obj->gone_) return;
  obj->destroyPending_ = true;
  pendingDestroy_.push_back(obj);
}

void Scene::Destroy(Component* c) {
  if (!c || c->destroyed_) return;
  pendingComponentDestroy_.push_back(c);
}

void Scene::DestroyImmediate(GameObject* obj) {
  if (!obj || obj->gone_) return;
  DestroyTree(obj);
  FlushDestroys();
}

void Scene::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  if (obj->transform.parent_) obj->transform.SetParent(nullptr, true);
  obj->dontDestroyOnLoad_ = true;
}

void Scene::LoadScene(const std::function<void(Scene&)>& build) {
  for (auto* r : roots())
    if (!r->dontDestroyOnLoad_) DestroyTree(r);
  FlushDestroys();
  if (build) build(*this);
}

GameObject* Scene::Find(const std::string& name) const {
  for (auto& o : objects_)
    if (!o->destroyed() && o->name == name && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> Scene::roots() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->transform.parent_ && !o->gone_) out.push_back(o.get());
  return out;
}

void Scene::AddSystem(System* s) {
  if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}
void Scene::RemoveSystem(System* s) { systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end()); }

const std::vector<System*>& Scene::SystemsForPass() {
  systemsPass_.assign(systems_.begin(), systems_.end());
  return systemsPass_;
}

// ---- frame ----

bool Scene::Has(const Component* c, Pass pass) {
  switch (pass) {
    case Pass::FixedUpdate: return c->frameCalls_.fixedUpdate;
    case Pass::Update: return c->frameCalls_.update;
    case Pass::LateUpdate: return c->frameCalls_.lateUpdate;
  }
  return true;
}

void Scene::LiveChanged(Component* c) {
  ++liveVersion_;
  if (c->liveDirty_) return;
  c->liveDirty_ = true;
  liveDirty_.push_back(c);
}

void Scene::LiveChanged(GameObject& o) {
  ++liveVersion_;
  // A component that never started is in no list and cannot become live by this.
  for (auto& c : o.components_)
    if ((c->started_ || c->liveListed_) && !c->liveDirty_) {
      c->liveDirty_ = true;
      liveDirty_.push_back(c.get());
    }
}

void Scene::UpdateLiveLists() {
  auto bySerial = [](const Component* a, const Component* b) { return a->serial_ < b->serial_; };
  const Pass passes[] = {Pass::FixedUpdate, Pass::Update, Pass::LateUpdate};
  // Many changes at once (a scene built or loaded): listing everything again is cheaper.
  if (liveRebuild_ || liveDirty_.size() > components_.size() / 4 + 16) {
    // No list can hold more than the scene has: sized so, changes never grow them.
    for (auto& list : live_) {
      list.clear();
      list.reserve(components_.size());
    }
    liveDirty_.reserve(components_.size() / 4 + 32);
    for (Component* c : liveDirty_) c->liveDirty_ = false;
    liveDirty_.clear();
    for (Component* c : components_) {
      if (!c) continue;
      c->liveListed_ = Live(c);
      if (!c->liveListed_) continue;
      for (Pass p : passes)
        if (Has(c, p)) live_[static_cast<int>(p)].push_back(c);
    }
    liveRebuild_ = false;
    return;
  }
  for (Component* c : liveDirty_) {
    c->liveDirty_ = false;
    const bool live = Live(c);
    if (live == c->liveListed_) continue;
    c->liveListed_ = live;
    for (Pass p : passes) {
      if (!Has(c, p)) continue;
      auto& list = live_[static_cast<int>(p)];
      auto it = std::lower_bound(list.begin(), list.end(), c, bySerial);
      if (live)
        list.insert(it, c);
      else if (it != list.end() && *it == c)
        list.erase(it);
    }
  }
  liveDirty_.clear();
}

void Scene::Forget(Component* c) {
  if (c->liveDirty_) {
    liveDirty_.erase(std::remove(liveDirty_.begin(), liveDirty_.end(), c), liveDirty_.end());
    c->liveDirty_ = false;
  }
  if (c->liveListed_) {
    auto bySerial = [](const Component* a, const Component* b) { return a->serial_ < b->serial_; };
    for (auto& list : live_)
      if (auto it = std::lower_bound(list.begin(), list.end(), c, bySerial); it != list.end() && *it == c) list.erase(it);
    c->liveListed_ = false;
  }
  for (Found& f : found_)
    if (f.found == c) f = {f.type, nullptr, 0};
}

void Scene::ForgetGone() {
  // Only the objects of the flush under way are gone and not yet freed.
  auto gone = [](const Component* c) { return c->object_->gone_; };
  // Each list's components carry a flag saying they are in it.
  auto drop = [&](std::vector<Component*>& list, bool Component::*inList) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](Component* c) {
                                if (!gone(c)) return false;
                                c->*inList = false;
                                return true;
                              }),
               list.end());
  };
  drop(liveDirty_, &Component::liveDirty_);
  for (auto& list : live_) drop(list, &Component::liveListed_);
  for (Found& f : found_)
    if (f.found && gone(f.found)) f = {f.type, nullptr, 0};
}

template <class F>
void Scene::ForEachLive(Pass pass, F&& f) {
  // Every component in the scene at the start of the pass that is live when its turn comes (and
  // has the pass's call: the others would do nothing), in creation order. While nothing changes
  // that is exactly the pass's list; after a change (a callback activating, enabling or
  // destroying something) the list is brought up to date and the pass goes on after the one it
  // called last.
  UpdateLiveLists();
  const std::vector<Component*>& list = live_[static_cast<int>(pass)];
  const std::uint64_t end = nextSerial_;  // made during the pass: from the next pass on
  std::uint64_t version = liveVersion_;
  size_t k = 0;
  while (k < list.size()) {
    Component* c = list[k];
    if (c->serial_ >= end) break;
    const std::uint64_t serial = c->serial_;
    f(c);
    if (version == liveVersion_) {
      ++k;
      continue;
    }
    UpdateLiveLists();
    version = liveVersion_;
    auto bySerial = [](std::uint64_t s, const Component* x) { return s < x->serial_; };
    k = static_cast<size_t>(std::upper_bound(list.begin(), list.end(), serial, bySerial) - list.begin());
  }
}

void Scene::RunStarts() {
  // Nothing waiting can have become startable without a change since the last look.
  if (startsCheckedAt_ == startableVersion_) return;
  startsCheckedAt_ = startableVersion_;
  // Starting may create components; they wait for the next frame. The two lists trade buffers.
  std::vector<Component*>& batch = startBatch_;
  batch.clear();
  batch.swap(pendingStart_);
  for (Component* c : batch) {
    if (c->destroyed_) continue;
    if (!c->isActiveAndEnabled()) {
      pendingStart_.push_back(c);
      continue;
    }
    c->started_ = true;
    LiveChanged(c);
    c->Start();
  }
}

void Scene::Frame(float dt) {
  Scene* previous = g_current;
  g_current = this;
  if (dt < 0) dt = 0;
  time.unscaledDeltaTime = dt;
  time.unscaledTime += dt;
  time.realtimeSinceStartup += dt;
  const float capped = std::min(dt, Time::kMaximumDeltaTime);
  time.deltaTime = capped * time.timeScale;
  time.time += time.deltaTime;

  dispatcher.Drain();
  input.pointerOverUI = false;
  input.BeginFrame();
  for (bool focus : input.focusChanges()) SendApplicationFocus(focus);
  for (auto* s : SystemsForPass()) s->BeginFrame(*this);
  RunStarts();

  time.fixedAccumulator += time.deltaTime;
  const float frameDelta = time.deltaTime;
  int steps = 0;
  while (time.fixedAccumulator + 1e-9 >= time.fixedDeltaTime && steps < 16) {
    time.fixedAccumulator -= time.fixedDeltaTime;
    time.fixedTime += time.fixedDeltaTime;
    time.inFixedStep = true;
    time.deltaTime = time.fixedDeltaTime;
    ForEachLive(Pass::FixedUpdate, [](Component* c) { c->FixedUpdate(); });
    for (auto* s : SystemsForPass()) s->FixedStep(*this, time.fixedDeltaTime);
    time.inFixedStep = false;
    ++steps;
  }
  if (steps == 16) time.fixedAccumulator = 0;
  time.deltaTime = frameDelta;

  ForEachLive(Pass::Update, [](Component* c) { c->Update(); });
  ResumeRoutines(false);
  ForEachLive(Pass::LateUpdate, [](Component* c) { c->LateUpdate(); });
  for (auto* s : SystemsForPass()) s->Render(*this);
  ResumeRoutines(true);
  for (auto* s : SystemsForPass()) s->EndFrame(*this);
  FlushDestroys();
  ++time.frameCount;
  g_current = previous ? previous : this;
}

// ---- coroutines ----

void Scene::StartCoroutine(Component* owner, Coroutine c) {
  if (!c.valid()) return;
  if (!owner || !owner->object_ || !owner->object_->activeInHierarchy()) {
    log::Warning("Coroutine couldn't be started because the object is inactive");
    return;
  }
  owner->hadRoutines_ = true;
  Routine r{c.release(), owner, owner->life_, false};
  routines_.push_back(r);
  size_t idx = routines_.size() - 1;
  Routine copy = routines_[idx];
  if (!Resume(copy)) {
    // Finished (or failed) during its first run; still at its place unless a destroy inside it
    // dropped routines before it.
    if (idx < routines_.size() && routines_[idx].handle == copy.handle)
      routines_[idx].dead = true;
    else
      for (auto& x : routines_)
        if (x.handle == copy.handle) x.dead = true;
  }
}

std::shared_ptr<bool> Scene::StartChildCoroutine(Coroutine c) {
  if (!c.valid()) return std::make_shared<bool>(true);
  auto done = c.handle().promise().DoneFlag();
  Component* owner = runningOwner_;
  if (!owner) {
    c = Coroutine();
    return std::make_shared<bool>(true);
  }
  StartCoroutine(owner, std::move(c));
  return done;
}

void Scene::StopCoroutines(Component* owner) {
  if (!owner || !owner->hadRoutines_) return;  // most components never start one
  for (auto& r : routines_)
    if (r.owner == owner && !r.dead) r.dead = true;
}

// Resumes one routine; returns false when it is over (finished, failed or its owner is gone).
bool Scene::Resume(Routine& r) {
  if (r.dead || !r.handle || r.ownerLife.expired() || r.handle.done()) return false;
  Component* saved = runningOwner_;
  runningOwner_ = r.owner;
  r.handle.promise().wait = WaitCondition{};
  r.handle.resume();
  runningOwner_ = saved;
  auto& p = r.handle.promise();
  if (p.error) {
    try {
      std::rethrow_exception(p.error);
    } catch (const std::exception& e) {
      log::Error(std::string("Coroutine failed: ") + e.what());
    } catch (...) {
      log::Error("Coroutine failed");
    }
    return false;
  }
  return !r.handle.done();
}

void Scene::ResumeRoutines(bool endOfFrame) {
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    Routine& cur = routines_[i];
    if (cur.dead) continue;
    if (cur.ownerLife.expired() || !cur.handle || cur.handle.done()) {
      cur.dead = true;
      continue;
    }
    // A routine waits while its owner is inactive? Deactivation stops it, so it is dead already.
    auto& w = cur.handle.promise().wait;
    bool ready = false;
    using K = WaitCondition::Kind;
    // A predicate is our caller's code: it may start routines (and move the list) or stop this one,
    // which is resumed as it was before the predicate ran.
    Routine r;
    const bool asks = w.kind == K::Until || w.kind == K::Ready;
    if (asks) r = cur;
    switch (w.kind) {
      case K::EndOfFrame: ready = endOfFrame; break;
      case K::None: ready = !endOfFrame; break;
      case K::NextFrame: ready = !endOfFrame && time.frameCount > w.frame; break;
      case K::Seconds: ready = !endOfFrame && time.time + 1e-9 >= w.until; break;
      case K::RealSeconds: ready = !endOfFrame && time.realtimeSinceStartup + 1e-9 >= w.until; break;
      case K::Until:
      case K::Ready: ready = !endOfFrame && w.predicate && w.predicate(); break;
      case K::Child: ready = !endOfFrame && (!w.childDone || *w.childDone); break;
    }
    if (!ready) continue;
    if (!asks) r = routines_[i];  // a copy: the routine itself may start routines
    if (!Resume(r)) {
      // Still at its place unless a destroy inside it dropped routines before it.
      if (i < routines_.size() && routines_[i].handle == r.handle)
        routines_[i].dead = true;
      else
        for (auto& x : routines_)
          if (x.handle == r.handle) x.dead = true;
    }
  }
  // Drop finished routines.
  auto it = std::remove_if(routines_.begin(), routines_.end(), [](Routine& r) {
    if (!r.dead) return false;
    if (r.handle) r.handle.destroy();
    return true;
  });
  routines_.erase(it, routines_.end());
}

// ---- destruction ----

void Scene::DestroyTree(GameObject* obj) {
  if (obj->gone_) return;
  obj->destroyPending_ = true;
  if (std::find(pendingDestroy_.begin(), pendingDestroy_.end(), obj) == pendingDestroy_.end())
    pendingDestroy_.push_back(obj);
}

void Scene::FlushDestroys() {
  // A destroy callback may destroy at once (DestroyImmediate), which flushes again inside this
  // flush: only the outermost one works in the kept lists.
  static thread_local int depth = 0;
  std::vector<Component*> nestedComps;
  std::vector<GameObject*> nestedObjs, nestedAll;
  std::vector<Component*>& comps = depth == 0 ? flushComponents_ : nestedComps;
  std::vector<GameObject*>& objs = depth == 0 ? flushObjects_ : nestedObjs;
  std::vector<GameObject*>& all = depth == 0 ? flushAll_ : nestedAll;
  ++depth;
  while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
    comps.clear();
    comps.swap(pendingComponentDestroy_);
    for (Component* c : comps) {
      if (c->destroyed_) continue;
      StopCoroutines(c);
      CallDisable(c);
      c->destroyed_ = true;
      ++removals_;
      StructureChanged();
      c->object_->ComponentsChanged();
      LiveChanged(c);
      c->OnDestroy();
      GameObject* o = c->object_;
      components_[IndexOf(c)] = nullptr;
      pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), c), pendingStart_.end());
      Forget(c);
      auto& v = o->components_;
      v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
      o->ComponentsChanged();
      componentsDirty_ = true;
    }
    comps.clear();
    objs.clear();
    objs.swap(pendingDestroy_);
    all.clear();
    // Each object with its whole subtree, depth first, parents before their children.
    struct Collect {
      static void Tree(GameObject* o, std::vector<GameObject*>& out) {
        if (o->gone_) return;
        o->gone_ = true;
        out.push_back(o);
        for (auto* t : o->transform.children_) Tree(t->object_, out);
      }
    };
    for (auto* o : objs) {
      if (o->gone_) continue;
      if (o->activeInHierarchy()) Deactivate(*o);
      Collect::Tree(o, all);
    }
    for (auto* o : all)
      for (auto& c : o->components_) {
        StopCoroutines(c.get());
        if (!c->destroyed_) {
          c->destroyed_ = true;
          ++removals_;
          StructureChanged();
          o->ComponentsChanged();
          LiveChanged(c.get());
          c->OnDestroy();
        }
      }
    for (auto* o : all)
      for (auto* sys : systems_) sys->OnObjectDestroyed(*o);
    for (auto* o : all) {
      if (o->transform.parent_ && !o->transform.parent_->object_->gone_) {
        auto& sib = o->transform.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &o->transform), sib.end());
      }
      for (auto& c : o->components_) components_[IndexOf(c.get())] = nullptr;
    }
    // One sweep over the kept lists for the whole subtree: forgetting components one by one
    // costs a pass over each list per component, which made closing a full scene quadratic.
    ForgetGone();
    if (!all.empty()) {
      pendingStart_.erase(
          std::remove_if(pendingStart_.begin(), pendingStart_.end(), [](Component* c) { return c->destroyed_; }),
          pendingStart_.end());
      // Routines of destroyed owners are dead; drop them before their frames go away.
      auto it = std::remove_if(routines_.begin(), routines_.end(), [](Routine& r) {
        if (!r.dead && !r.ownerLife.expired() && !r.owner->destroyed_) return false;
        if (r.handle) r.handle.destroy();
        return true;
      });
      routines_.erase(it, routines_.end());
      std::sort(all.begin(), all.end());
      objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                    [&](auto& p) { return std::binary_search(all.begin(), all.end(), p.get()); }),
                     objects_.end());
      componentsDirty_ = true;
    }
    objs.clear();
    all.clear();
  }
  --depth;
  if (componentsDirty_ && depth == 0) {
    // components_ and serials_ lose their empty places together.
    size_t w = 0;
    for (size_t r = 0; r < components_.size(); ++r)
      if (components_[r]) {
        components_[w] = components_[r];
        serials_[w] = serials_[r];
        ++w;
      }
    components_.resize(w);
    serials_.resize(w);
    componentsDirty_ = false;
  }
}

void Scene::SendApplicationQuit() {
  for (auto* c : std::vector<Component*>(components_))
    if (c && !c->destroyed_ && c->isActiveAndEnabled()) c->OnApplicationQuit();
}
void Scene::SendApplicationFocus(bool focus) {
  for (auto* c : std::vector<Component*>(components_))
    if (c && !c->destroyed_ && c->isActiveAndEnabled()) c->OnApplicationFocus(focus);
}
void Scene::SendApplicationPause(bool pause) {
  for (auto* c : std::vector<Component*>(components_))
    if (c && !c->destroyed_ && c->isActiveAndEnabled()) c->OnApplicationPause(pause);
}

}  // namespace engine
