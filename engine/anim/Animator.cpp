/*
 * Plays a state machine of clips on a game object. Compile turns authored names into indices
 * whenever the configuration has changed, and Bind looks up the objects a state's curves write to.
 * Each Update then moves the time on, samples the curves, fires the events passed and takes at
 * most one transition, in that order. Event callbacks and "active" curves can switch the animator
 * off or change its state in the middle of this, so generation_ is raised on such changes and
 * compared after each of these calls; a mismatch ends the update.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

namespace {
// A frame never fires more passes than this (a tiny clip at a huge speed would otherwise spin).
constexpr long long kMaxPassesPerUpdate = 1000;
}  // namespace

// Only the speed and the controller are taken over. Bindings refer to the source's own objects and
// handlers to its listeners, so neither is copied, and parameters go back to their defaults.
Animator::Animator(const Animator& other)
    : Cloneable<Animator>(other), speed(other.speed), controller_(other.controller_) {
  ResetParameters();
}

// ---- configuration ----

void Animator::SetController(AnimatorController controller) {
  // A copy, because GetCurrentStateName returns a reference into the controller about to be
  // replaced. The state is carried over by name since its index may differ in the new one.
  const std::string playing = GetCurrentStateName();
  controller_ = std::move(controller);
  dirty_ = true;
  ResetParameters();
  // Bindings point at curves inside the old clips, so they must go together with the bound_ flags
  // that vouch for them.
  bindings_.clear();
  bound_.clear();
  // time_ is left alone, so a state that exists in both controllers plays on from the same moment.
  // Otherwise -1 makes the next Advance enter the default state.
  current_ = playing.empty() ? -1 : FindState(playing);
  if (current_ >= 0) Bind(current_);
  ++generation_;
}

void Animator::AddState(std::string name, std::shared_ptr<const AnimationClip> clip, float stateSpeed) {
  controller_.states.push_back({std::move(name), std::move(clip), stateSpeed});
  dirty_ = true;
}

void Animator::SetDefaultState(std::string name) {
  controller_.defaultState = std::move(name);
  dirty_ = true;
}

void Animator::AddBool(std::string name, bool defaultValue) {
  controller_.parameters.push_back({std::move(name), AnimatorParameterType::Bool, defaultValue});
  // values_ runs parallel to controller_.parameters; each parameter added needs its value at the
  // same index.
  values_.push_back(defaultValue);
  dirty_ = true;
}

void Animator::AddTrigger(std::string name) {
  controller_.parameters.push_back({std::move(name), AnimatorParameterType::Trigger, false});
  values_.push_back(false);
  dirty_ = true;
}

void Animator::AddTransition(AnimatorTransition transition) {
  controller_.transitions.push_back(std::move(transition));
  dirty_ = true;
}

bool Animator::HasState(const std::string& name) const { return FindState(name) >= 0; }

// The first match wins, which is what makes later duplicates unreachable. -1 means not found.
int Animator::FindState(const std::string& name) const {
  for (size_t i = 0; i < controller_.states.size(); ++i)
    if (controller_.states[i].name == name) return static_cast<int>(i);
  return -1;
}

int Animator::FindParameter(const std::string& name) const {
  for (size_t i = 0; i < controller_.parameters.size(); ++i)
    if (controller_.parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

// Bools take their defaults and triggers are cleared.
void Animator::ResetParameters() {
  values_.assign(controller_.parameters.size(), 0);
  for (size_t i = 0; i < controller_.parameters.size(); ++i)
    if (controller_.parameters[i].type == AnimatorParameterType::Bool) values_[i] = controller_.parameters[i].defaultValue;
}

// Problems are logged and the faulty rule is left out, so the rest still plays. dirty_ is cleared
// first, so each change is reported once and not on every update.
void Animator::Compile() {
  if (!dirty_) return;
  dirty_ = false;
  const std::string who = name();
  auto problem = [&](const std::string& what) { log::Warning("Animator \"" + who + "\": " + what); };

  for (size_t i = 0; i < controller_.states.size(); ++i)
    if (FindState(controller_.states[i].name) != static_cast<int>(i))
      problem("state \"" + controller_.states[i].name + "\" is defined twice; the first one is used");
  for (size_t i = 0; i < controller_.parameters.size(); ++i)
    if (FindParameter(controller_.parameters[i].name) != static_cast<int>(i))
      problem("parameter \"" + controller_.parameters[i].name + "\" is defined twice; the first one is used");

  // With no default named, the first state is used. A named but missing one gives -1, and then
  // nothing plays until Play is called.
  if (controller_.defaultState.empty()) {
    defaultState_ = controller_.states.empty() ? -1 : 0;
  } else {
    defaultState_ = FindState(controller_.defaultState);
    if (defaultState_ < 0) problem("default state \"" + controller_.defaultState + "\" does not exist");
  }

  transitions_.clear();
  // Any-state rules are checked before the rules of the playing state.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& t : controller_.transitions) {
      const bool any = t.from.empty();
      // Pass 0 takes the rules without a "from", pass 1 the others. Each group keeps the order in
      // which it was added.
      if (any != (pass == 0)) continue;
      const std::string label = "transition " + (any ? std::string("any state") : "\"" + t.from + "\"") + " -> \"" + t.to + "\"";
      CompiledTransition c{any ? -1 : FindState(t.from), FindState(t.to), {}, t.hasExitTime, t.exitTime};
      bool ok = true;
      // An unknown name gives the same -1 as any state. Without this check a rule with a
      // misspelled "from" would apply everywhere.
      if (!any && c.from < 0) {
        problem(label + ": no state \"" + t.from + "\"");
        ok = false;
      }
      if (c.to < 0) {
        problem(label + ": no state \"" + t.to + "\"");
        ok = false;
      }
      // The loop goes on after a bad condition so that one run reports them all.
      for (const auto& cond : t.conditions) {
        const int p = FindParameter(cond.parameter);
        if (p < 0) {
          problem(label + ": no parameter \"" + cond.parameter + "\"");
          ok = false;
          continue;
        }
        const bool trigger = controller_.parameters[p].type == AnimatorParameterType::Trigger;
        c.conditions.push_back({p, cond.value, trigger});
      }
      if (t.conditions.empty() && !t.hasExitTime) {
        problem(label + ": needs a condition or an exit time");
        ok = false;
      }
      if (ok) transitions_.push_back(std::move(c));
    }
  }
}

// ---- parameters ----

void Animator::SetBool(const std::string& parameter, bool value) {
  const int p = FindParameter(parameter);
  if (p < 0 || controller_.parameters[p].type != AnimatorParameterType::Bool) {
    log::Warning("Animator \"" + name() + "\": no bool parameter \"" + parameter + "\"");
    return;
  }
  // Only stored here. TakeTransition looks at the end of an update, so a value set and set back
  // between two updates changes nothing.
  values_[p] = value;
}

bool Animator::GetBool(const std::string& parameter) const {
  const int p = FindParameter(parameter);
  if (p < 0 || controller_.parameters[p].type != AnimatorParameterType::Bool) {
    log::Warning("Animator \"" + name() + "\": no bool parameter \"" + parameter + "\"");
    return false;
  }
  return values_[p] != 0;
}

void Animator::SetTrigger(const std::string& parameter) {
  const int p = FindParameter(parameter);
  if (p < 0 || controller_.parameters[p].type != AnimatorParameterType::Trigger) {
    log::Warning("Animator \"" + name() + "\": no trigger parameter \"" + parameter + "\"");
    return;
  }
  // Stays set until a transition uses it, ResetTrigger clears it or the parameters are reset.
  values_[p] = 1;
}

void Animator::ResetTrigger(const std::string& parameter) {
  const int p = FindParameter(parameter);
  if (p < 0 || controller_.parameters[p].type != AnimatorParameterType::Trigger) {
    log::Warning("Animator \"" + name() + "\": no trigger parameter \"" + parameter + "\"");
    return;
  }
  values_[p] = 0;
}

// ---- playback ----

const std::string& Animator::GetCurrentStateName() const {
  // Gives callers a lasting empty string to refer to when nothing plays.
  static const std::string none;
  return current_ >= 0 && current_ < static_cast<int>(controller_.states.size()) ? controller_.states[current_].name : none;
}

// Zero stands for a state without a clip or without length, and callers treat it as already
// finished.
double Animator::Duration(int state) const {
  const auto& clip = controller_.states[state].clip;
  return clip && clip->duration > 0 ? clip->duration : 0;
}

// Counts passes and is not limited to 1: 1.25 seconds into a clip of 0.5 gives 2.5, also when the
// clip does not loop.
float Animator::GetNormalizedTime() const {
  if (current_ < 0) return 0;
  const double d = Duration(current_);
  if (d <= 0) return time_ > 0 ? 1.f : 0.f;
  return static_cast<float>(time_ / d);
}

void Animator::Play(const std::string& stateName) {
  Compile();
  const int s = FindState(stateName);
  if (s < 0) {
    log::Warning("Animator \"" + name() + "\": cannot play unknown state \"" + stateName + "\"");
    return;
  }
  // An animator that is off plays its default state when it comes back on.
  if (isActiveAndEnabled()) Enter(s);
}

void Animator::OnEvent(const std::string& name, std::function<void()> fn) {
  // Handlers of the same name add up and run in the order they were added. An empty function is
  // ignored.
  if (fn) handlers_.emplace_back(name, std::move(fn));
}

void Animator::RemoveEventHandlers(const std::string& name) {
  handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [&](auto& h) { return h.first == name; }),
                  handlers_.end());
}

void Animator::OnEnable() {
  Compile();
  // Coming back on is a fresh start: bools and triggers set earlier are lost and the default state
  // plays from time 0.
  ResetParameters();
  bound_.clear();  // the hierarchy may have changed while we were away
  current_ = -1;
  if (defaultState_ >= 0) Enter(defaultState_);
}

void Animator::OnDisable() {
  current_ = -1;
  // Stops an Advance that is still running even if a callback switches the animator off and on
  // again, when isActiveAndEnabled alone would look unchanged.
  ++generation_;
}

void Animator::Update() { Advance(scene().time.deltaTime); }

// Callers note generation_ before calling out and pass it here. False means they must return
// without touching the playback state again.
bool Animator::Alive(unsigned generation) const { return generation == generation_ && isActiveAndEnabled(); }

// The fields and the generation are set before Sample, because sampling can switch the object off
// and run OnDisable. The pose at time 0 is applied at once; events at time 0 wait for the next
// Advance.
void Animator::Enter(int state) {
  current_ = state;
  time_ = 0;
  eventPass_ = 0;
  eventCursor_ = 0;
  ++generation_;
  Bind(state);
  Sample(state, 0);
}

void Animator::Advance(float dt) {
  Compile();
  if (current_ < 0) {
    if (defaultState_ < 0 || !isActiveAndEnabled()) return;
    Enter(defaultState_);
    // The first pose may have switched this animator off, which resets current_ to -1.
    if (current_ < 0) return;
  }
  const unsigned generation = generation_;
  const AnimatorState& state = controller_.states[current_];
  double step = static_cast<double>(dt) * speed * state.speed;
  if (!(step > 0)) step = 0;  // no reverse play; also drops NaN
  time_ += step;
  if (const AnimationClip* clip = state.clip.get(); clip && clip->duration > 0) {
    const double d = clip->duration;
    // At 1.25 seconds a looping clip of 0.5 is sampled at 0.25, while a one-shot clip holds its
    // last pose at 0.5. time_ itself keeps growing, as exit times and event passes need.
    const double at = clip->loop ? std::fmod(time_, d) : std::min(time_, d);
    // The pose is written before events fire, so callbacks see the object as it looks at this
    // time.
    if (!Sample(current_, at) || !Alive(generation)) return;
    if (!FireEvents(*clip) || !Alive(generation)) return;
  }
  TakeTransition();
}

bool Animator::FireEvents(const AnimationClip& clip) {
  const auto& events = clip.events();
  const double d = clip.duration;
  const long long lastPass = clip.loop ? static_cast<long long>(std::floor(time_ / d)) : 0;
  // Too far behind to catch up: the skipped passes lose their events, and only those of the
  // current pass up to now fire.
  if (lastPass - eventPass_ > kMaxPassesPerUpdate) {
    eventPass_ = lastPass;
    eventCursor_ = 0;
  }
  const unsigned generation = generation_;
  while (true) {
    // Earlier passes are finished whole; the last one runs up to the current time.
    const double upTo = eventPass_ < lastPass ? std::numeric_limits<double>::infinity() : time_ - eventPass_ * d;
    while (eventCursor_ < events.size() && events[eventCursor_].time <= upTo) {
      const std::string& name = events[eventCursor_++].name;
      for (auto* receiver : gameObject().GetComponents<IAnimationEventReceiver>()) {
        receiver->OnAnimationEvent(name);
        if (!Alive(generation)) return false;
      }
      // Handlers may add handlers: walk by index over the ones present now.
      const size_t n = handlers_.size();
      // n keeps out handlers added during this event; the second test guards against removals that
      // shrink the list.
      for (size_t i = 0; i < n && i < handlers_.size(); ++i) {
        if (handlers_[i].first != name) continue;
        auto fn = handlers_[i].second;  // a handler may remove itself
        fn();
        if (!Alive(generation)) return false;
      }
    }
    if (eventPass_ >= lastPass) return true;
    ++eventPass_;
    eventCursor_ = 0;
  }
}

// The first rule that holds wins, in the order Compile laid down, and the search ends there.
void Animator::TakeTransition() {
  const double d = Duration(current_);
  // A state without length counts as finished, so infinity satisfies any exit time.
  const double normalized = d > 0 ? time_ / d : std::numeric_limits<double>::infinity();
  for (const auto& t : transitions_) {
    // An any-state rule is skipped while its target plays; otherwise a bool left on would restart
    // that state every update. A rule that names its own state as target may restart it.
    if (t.from >= 0 ? t.from != current_ : t.to == current_) continue;
    // Float frame times add up a hair short of the exact end.
    if (t.hasExitTime && normalized + 1e-6 < t.exitTime) continue;
    bool holds = true;
    for (const auto& c : t.conditions) {
      const bool v = values_[c.parameter] != 0;
      // A trigger only has to be set; a bool must equal the wanted value, which may be false.
      if (c.trigger ? !v : v != c.value) {
        holds = false;
        break;
      }
    }
    if (!holds) continue;
    // Triggers are used up only when the whole rule holds, and only those it names. A rule that
    // fails leaves them set for a later update.
    for (const auto& c : t.conditions)
      if (c.trigger) values_[c.parameter] = 0;
    Enter(t.to);
    return;
  }
}

// ---- binding and sampling ----

void Animator::Bind(int state) {
  // Both tables run parallel to the states and have to grow after AddState.
  if (bindings_.size() < controller_.states.size()) bindings_.resize(controller_.states.size());
  if (bound_.size() < controller_.states.size()) bound_.resize(controller_.states.size(), 0);
  // Paths are looked up once per state. Children added or renamed later go unnoticed until
  // OnEnable or SetController clears the flags, and a missing child is not logged again on each
  // entry.
  if (bound_[state]) return;
  bound_[state] = 1;
  auto& out = bindings_[state];
  out.clear();
  const auto& clip = controller_.states[state].clip;
  if (!clip) return;
  for (const auto& c : clip->curves()) {
    GameObject* target = &gameObject();
    if (!c.path.empty()) {
      Transform* t = transform().Find(c.path);
      if (!t) {
        log::Warning("Animator \"" + name() + "\": clip \"" + clip->name + "\" animates missing child \"" + c.path + "\"");
        continue;
      }
      target = &t->gameObject();
    }
    // The curve pointer reaches into the clip, which the controller's state keeps alive.
    Binding b{c.property, &c.curve, Ref<GameObject>(target), nullptr, nullptr, nullptr};
    if (IsColorProperty(c.property)) {
      // A component that says it takes colours wins over the object's sprite.
      b.color = target->GetComponent<IColorTarget>();
      // Tracking the target's lifetime needs a Component. A colour target that is not one is
      // passed over for the sprite.
      Component* owner = dynamic_cast<Component*>(b.color);
      if (!owner) {
        b.color = nullptr;
        b.sprite = target->GetComponent<render::SpriteRenderer>();
        owner = b.sprite;
      }
      if (!owner) {
        log::Warning("Animator \"" + name() + "\": clip \"" + clip->name + "\" animates the colour of \"" +
                     target->name + "\", which has no sprite renderer or other colour target");
        continue;
      }
      b.colorOwner = Ref<Component>(owner);
    }
    out.push_back(std::move(b));
  }
  // Activation last: it may switch off this very animator.
  std::stable_partition(out.begin(), out.end(), [](const Binding& b) { return b.property != ClipProperty::Active; });
}

// Returns false when an "active" curve ended this playback. The loop must stop there, since
// callbacks may have rebuilt the list it walks.
bool Animator::Sample(int state, double time) {
  if (state < 0 || state >= static_cast<int>(bindings_.size())) return true;
  const float t = static_cast<float>(time);
  const unsigned generation = generation_;
  for (const Binding& b : bindings_[state]) {
    GameObject* target = b.target.get();
    if (!target) continue;
    const float v = b.curve->Evaluate(t);
    Transform& tr = target->transform;
    switch (b.property) {
      case ClipProperty::PositionX: tr.localPosition.x = v; break;
      case ClipProperty::PositionY: tr.localPosition.y = v; break;
      case ClipProperty::ScaleX: tr.localScale.x = v; break;
      case ClipProperty::ScaleY: tr.localScale.y = v; break;
      case ClipProperty::Rotation: tr.localRotation = v; break;
      case ClipProperty::ColorR:
      case ClipProperty::ColorG:
      case ClipProperty::ColorB:
      case ClipProperty::ColorA: {
        // color and sprite are raw pointers, so the owner reference is checked before either is
        // used.
        if (!b.colorOwner) break;
        // Reads the whole colour and changes one channel, so channels without a curve keep their
        // values.
        Color c = b.color ? b.color->GetColor() : b.sprite->color;
        // The index relies on ColorR to ColorA standing together in this order in ClipProperty:
        // ColorB minus ColorR is 2, which is c.b.
        float* channel[] = {&c.r, &c.g, &c.b, &c.a};
        *channel[static_cast<int>(b.property) - static_cast<int>(ClipProperty::ColorR)] = v;
        if (b.color)
          b.color->SetColor(c);
        else
          b.sprite->color = c;
        break;
      }
      case ClipProperty::Active:
        target->SetActive(v >= 0.5f);
        if (!Alive(generation)) return false;
        break;
    }
  }
  return true;
}

}  // namespace engine
