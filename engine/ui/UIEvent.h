#pragma once
// The listener list of a widget (a button's click, a toggle's change). It is an engine::Event
// with the names screen code uses: screens "replace the handler" of a button by removing every
// listener and adding one.
#include <utility>

#include "engine/core/Delegate.h"

namespace engine::ui {

template <class... A>
class UIEvent : public Event<A...> {
public:
  using Callback = typename Event<A...>::Callback;
  UIEvent() = default;
  // Listeners added at run time belong to the object they were added to: a copied widget (a pooled
  // template instantiated) starts with none, so a copy never calls into its original's owner.
  UIEvent(const UIEvent&) : Event<A...>() {}
  UIEvent& operator=(const UIEvent&) = delete;

  void AddListener(Callback cb) { this->Add(std::move(cb)); }
  template <class T>
  void AddListener(T* target, void (T::*method)(A...)) { this->Add(Callback(target, method)); }
  void RemoveListener(const Callback& cb) { this->Remove(cb); }
  template <class T>
  void RemoveListener(T* target, void (T::*method)(A...)) { this->Remove(Callback(target, method)); }
  void RemoveAllListeners() { this->Clear(); }
  size_t GetListenerCount() const { return this->Count(); }
};

}  // namespace engine::ui
