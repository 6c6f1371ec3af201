#pragma once
// Reusable copies of a template object (effects, shells, board items).
#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace Korvel::Tool {

class ObjectPoolInterface {
public:
  virtual ~ObjectPoolInterface() = default;
  virtual bool GetState() = 0;  // true = in use
  virtual void Hide() = 0;
};

// A bare scene object in a pool: in use while active.
class PooledObjectDefault : public engine::Cloneable<PooledObjectDefault>, public ObjectPoolInterface {
public:
  bool GetState() override { return gameObject().activeSelf(); }
  void Hide() override { gameObject().SetActive(false); }
  void Show(engine::Vec2 _pos) {
    transform().SetPosition({_pos.x, _pos.y, 0});
    gameObject().SetActive(true);
  }
};

template <class T>
class ObjectPool {
public:
  bool Inited = false;
  engine::Transform* parent = nullptr;
  T* template_ = nullptr;  // `template` is a keyword here
  std::vector<T*> Items;
  int lengthItems = 0;
  int lengthExtraItem = 0;
  int i = 0;
  std::vector<T*> extraItem;

  ObjectPool() = default;
  // Settings as configured in the scene; call Init() before use.
  ObjectPool(T* tmpl, engine::Transform* parentTr, int count, bool initNow)
      : parent(parentTr), template_(tmpl), lengthItems(count) {
    if (initNow) Init();
  }
  // Builds `count` copies at once; the template itself stays as it is.
  ObjectPool(T* tmpl, engine::Transform* parentTr, int count) : parent(parentTr), template_(tmpl), lengthItems(count) {
    for (int k = 0; k < count; ++k) Items.push_back(MakeCopy(k));
  }

  void Init() {
    if (Inited || !template_) return;
    HideTemplate();
    Items.clear();
    for (int k = 0; k < lengthItems; ++k) Items.push_back(MakeCopy(k));
    HideTemplate();
    Inited = true;
  }

  // A free copy (not shown: the caller shows it); makes an extra one when every copy is busy.
  T* EmptyObject() {
    for (i = 0; i < static_cast<int>(Items.size()); ++i)
      if (Items[i] && !Items[i]->GetState()) return Items[i];
    for (i = 0; i < static_cast<int>(extraItem.size()); ++i)
      if (extraItem[i] && !extraItem[i]->GetState()) return extraItem[i];
    T* extra = MakeCopy(-1);
    extraItem.push_back(extra);
    ++lengthExtraItem;
    return extra;
  }

  void HideAll() {
    for (size_t k = Items.size(); k-- > 0;)
      if (Items[k]) Items[k]->Hide();
    for (size_t k = extraItem.size(); k-- > 0;)
      if (extraItem[k]) extraItem[k]->Hide();
  }

  void DestoryAll() {
    auto* scene = engine::Scene::Current();
    for (auto* t : Items)
      if (t && scene) scene->Destroy(&t->gameObject());
    for (auto* t : extraItem)
      if (t && scene) scene->Destroy(&t->gameObject());
  }

  void Clear() {
    if (!Inited) return;
    DestoryAll();
    Items.clear();
    extraItem.clear();
    lengthExtraItem = 0;
    Inited = false;
  }

  // Every copy, fixed ones first (for iteration by owners).
  template <class F>
  void ForEach(F&& f) {
    for (auto* t : Items)
      if (t) f(t);
    for (auto* t : extraItem)
      if (t) f(t);
  }

private:
  void HideTemplate() {
    if (template_) template_->Hide();
  }
  T* MakeCopy(int index) {
    auto* scene = engine::Scene::Current();
    auto* obj = scene->Instantiate(template_->gameObject(), parent);
    if (index >= 0) obj->name = template_->gameObject().name + std::to_string(index);
    return obj->template GetComponent<T>();
  }
};

}  // namespace Korvel::Tool
