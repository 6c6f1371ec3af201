#pragma once
// Multicast callbacks with the semantics of C# delegates: invoke in subscription order,
// remove the last subscription that matches the same target object and the same operation,
// and a subscriber may add or remove subscriptions while an invoke runs (the invoke keeps
// the list it started with).
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
public:
  Delegate() = default;

  // A member operation of an object: equal to any other delegate of the same object and operation.
  template <class T>
  Delegate(T* target, R (T::*method)(A...)) : target_(target), fn_([target, method](A... a) { return (target->*method)(std::forward<A>(a)...); }) {
    static_assert(sizeof(method) <= sizeof(key_));
    std::memcpy(key_.data(), &method, sizeof(method));
  }
  template <class T>
  Delegate(const T* target, R (T::*method)(A...) const) : target_(target), fn_([target, method](A... a) { return (target->*method)(std::forward<A>(a)...); }) {
    static_assert(sizeof(method) <= sizeof(key_));
    std::memcpy(key_.data(), &method, sizeof(method));
  }
  // A free function: equal to any delegate of the same function.
  Delegate(R (*fn)(A...)) : fn_(fn) {
    static_assert(sizeof(fn) <= sizeof(key_));
    std::memcpy(key_.data(), &fn, sizeof(fn));
  }
  // A lambda or other callable: equal only to copies of this delegate (like a C# lambda held in a variable),
  // unless a target is given, in which case (target, id) identifies it.
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F, A...> && !std::is_pointer_v<std::decay_t<F>> &&
                                              !std::is_same_v<std::decay_t<F>, Delegate>>>
  Delegate(F&& f) : id_(NextId()), fn_(std::forward<F>(f)) {}
  template <class F>
  static Delegate Of(const void* target, std::uintptr_t operationId, F&& f) {
    Delegate d;
    d.target_ = target;
    d.fn_ = std::forward<F>(f);
    std::memcpy(d.key_.data(), &operationId, sizeof(operationId));
    return d;
  }

  explicit operator bool() const { return static_cast<bool>(fn_); }
  R operator()(A... a) const { return fn_(std::forward<A>(a)...); }
  bool operator==(const Delegate& o) const { return target_ == o.target_ && key_ == o.key_ && id_ == o.id_; }
  const void* target() const { return target_; }

private:
  static std::uint64_t NextId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
  }
  const void* target_ = nullptr;
  std::array<unsigned char, 16> key_{};
  std::uint64_t id_ = 0;
  std::function<R(A...)> fn_;
};

template <class... A>
class Event {
public:
  using Callback = Delegate<void(A...)>;

  void Add(Callback cb) {
    if (cb) list_ = Append(list_, std::move(cb));
  }
  template <class T>
  void Add(T* target, void (T::*method)(A...)) { Add(Callback(target, method)); }

  // Removes the last matching subscription, as C# does.
  void Remove(const Callback& cb) {
    if (!list_) return;
    for (size_t i = list_->size(); i-- > 0;) {
      if ((*list_)[i] == cb) {
        auto copy = std::make_shared<std::vector<Callback>>(*list_);
        copy->erase(copy->begin() + static_cast<std::ptrdiff_t>(i));
        list_ = copy->empty() ? nullptr : std::move(copy);
        return;
      }
    }
  }
  template <class T>
  void Remove(T* target, void (T::*method)(A...)) { Remove(Callback(target, method)); }
  // Removes every subscription of one target object.
  void RemoveTarget(const void* target) {
    if (!list_) return;
    auto copy = std::make_shared<std::vector<Callback>>();
    for (auto& c : *list_)
      if (c.target() != target) copy->push_back(c);
    list_ = copy->empty() ? nullptr : std::move(copy);
  }

  void Invoke(A... a) const {
    auto snapshot = list_;
    if (!snapshot) return;
    for (auto& c : *snapshot) c(a...);
  }
  void operator()(A... a) const { Invoke(a...); }

  void Clear() { list_.reset(); }
  bool Empty() const { return !list_; }
  size_t Count() const { return list_ ? list_->size() : 0; }

private:
  static std::shared_ptr<std::vector<Callback>> Append(const std::shared_ptr<std::vector<Callback>>& l, Callback cb) {
    auto copy = l ? std::make_shared<std::vector<Callback>>(*l) : std::make_shared<std::vector<Callback>>();
    copy->push_back(std::move(cb));
    return copy;
  }
  std::shared_ptr<std::vector<Callback>> list_;
};

}  // namespace engine
