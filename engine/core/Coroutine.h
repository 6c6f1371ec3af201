#pragma once
// Coroutines owned by a component, resumed by the scene on the main thread.
//   Coroutine Attack() { co_await WaitForSeconds(0.5f); ...; co_await NextFrame(); }
// Start them with Component::StartCoroutine; they run at once until their first wait, like the
// engine the game was designed against. Deactivating the owner's object stops them.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/core/Recycling.h"

namespace engine {

struct Time;

// The promise side of an asynchronous result (a server reply). Resolve on the main thread
// (worker threads post the resolution through the scene's Dispatcher).
template <class T>
class AsyncResult {
public:
  struct State {
    std::optional<T> value;
    bool ready = false;
  };
  AsyncResult() : state_(std::make_shared<State>()) {}
  void Resolve(T v) {
    state_->value = std::move(v);
    state_->ready = true;
  }
  bool ready() const { return state_->ready; }
  const std::shared_ptr<State>& state() const { return state_; }
  T& value() { return *state_->value; }

private:
  std::shared_ptr<State> state_;
};

class Coroutine;

struct WaitCondition {
  enum class Kind { None, Seconds, RealSeconds, NextFrame, EndOfFrame, Until, Ready, Child };
  Kind kind = Kind::None;
  double until = 0;
  long long frame = 0;
  std::function<bool()> predicate;
  std::shared_ptr<bool> childDone;
};

class Coroutine {
public:
  struct promise_type {
    WaitCondition wait;
    std::shared_ptr<bool> done;  // made when someone waits for the end (a parent routine)
    std::exception_ptr error;

    // Frames come and go with every hit flash and every wait: they are recycled by size.
    static void* operator new(std::size_t size) { return TakeBlock(size); }
    static void operator delete(void* p, std::size_t size) noexcept { GiveBlock(p, size); }

    std::shared_ptr<bool> DoneFlag() {
      if (!done) done = std::make_shared<bool>(false);
      return done;
    }
    Coroutine get_return_object() { return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      if (done) *done = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Coroutine() = default;
  explicit Coroutine(Handle h) : handle_(h) {}
  Coroutine(Coroutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Coroutine& operator=(Coroutine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Coroutine(const Coroutine&) = delete;
  Coroutine& operator=(const Coroutine&) = delete;
  ~Coroutine() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Handle release() { return std::exchange(handle_, {}); }
  Handle handle() const { return handle_; }

private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_{};
};

// Awaitables. Each stores its wake condition in the promise of the awaiting coroutine;
// the scene checks it once per frame.
namespace detail {
struct SetWait {
  WaitCondition cond;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) noexcept { h.promise().wait = std::move(cond); }
  void await_resume() const noexcept {}
};
double SceneTime();
double SceneRealTime();
long long SceneFrame();
// Starts a child coroutine with the same owner as the running one; returns its done flag.
std::shared_ptr<bool> StartChild(Coroutine child);
}  // namespace detail

// Scaled seconds: with timeScale 0 it never ends.
inline detail::SetWait WaitForSeconds(float s) {
  WaitCondition c;
  c.kind = WaitCondition::Kind::Seconds;
  c.until = detail::SceneTime() + s;
  return {std::move(c)};
}
inline detail::SetWait WaitForSecondsRealtime(float s) {
  WaitCondition c;
  c.kind = WaitCondition::Kind::RealSeconds;
  c.until = detail::SceneRealTime() + s;
  return {std::move(c)};
}
inline detail::SetWait NextFrame() {
  WaitCondition c;
  c.kind = WaitCondition::Kind::NextFrame;
  c.frame = detail::SceneFrame();
  return {std::move(c)};
}
inline detail::SetWait WaitForEndOfFrame() {
  WaitCondition c;
  c.kind = WaitCondition::Kind::EndOfFrame;
  c.frame = detail::SceneFrame();
  return {std::move(c)};
}
inline detail::SetWait WaitUntil(std::function<bool()> pred) {
  WaitCondition c;
  c.kind = WaitCondition::Kind::Until;
  c.predicate = std::move(pred);
  return {std::move(c)};
}

template <class T>
struct AwaitResult {
  AsyncResult<T> result;
  bool await_ready() const noexcept { return result.ready(); }
  void await_suspend(Coroutine::Handle h) noexcept {
    auto state = result.state();
    h.promise().wait.kind = WaitCondition::Kind::Ready;
    h.promise().wait.predicate = [state] { return state->ready; };
  }
  T await_resume() { return std::move(*result.state()->value); }
};
// co_await Await(result) suspends until the result is resolved, then yields its value.
template <class T>
AwaitResult<T> Await(AsyncResult<T> r) { return {std::move(r)}; }

// co_await Run(child): runs the child coroutine to its end, like yielding a nested routine.
struct RunChild {
  Coroutine child;
  std::shared_ptr<bool> done;
  bool await_ready() {
    done = detail::StartChild(std::move(child));
    return *done;
  }
  void await_suspend(Coroutine::Handle h) noexcept {
    h.promise().wait.kind = WaitCondition::Kind::Child;
    h.promise().wait.childDone = done;
  }
  void await_resume() const noexcept {}
};
inline RunChild Run(Coroutine child) { return {std::move(child), nullptr}; }

}  // namespace engine
