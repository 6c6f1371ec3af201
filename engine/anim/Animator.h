#pragma once
// Plays animation clips as named states, switches between them by bool and trigger parameters,
// and calls the clips' timed events (a gun's firing clip calls its "Hit" moment this way).
//
// Frame behaviour: runs in Update on the scaled frame time × `speed` × the state's speed.
// Each update samples the current clip, fires the events passed since the last update (every
// pass of a looping clip fires each of its events once, in time order, however long the frame),
// then takes at most one transition: any-state transitions first, then those of the current
// state, each in the order given. The default state plays when the animator is enabled;
// disabling it (or deactivating its object) stops it and returns the parameters to their defaults.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ColorTarget.h"
#include "engine/core/Object.h"

namespace engine {

namespace render {
class SpriteRenderer;
}

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // may be empty: the state then animates nothing
  float speed = 1;
};

enum class AnimatorParameterType { Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  bool defaultValue = false;  // bools only
};

// Holds when a bool parameter equals `value`, or when a trigger parameter is set.
struct AnimatorCondition {
  std::string parameter;
  bool value = true;
};

struct AnimatorTransition {
  std::string from;  // empty: from any state (never into the state already playing)
  std::string to;
  std::vector<AnimatorCondition> conditions;  // all must hold; the triggers among them are consumed
  bool hasExitTime = false;                   // also wait until the state's normalised time reaches exitTime
  float exitTime = 1;
};

struct AnimatorController {
  std::vector<AnimatorState> states;
  std::string defaultState;  // empty: the first state
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorTransition> transitions;
};

// Components on the animator's object that implement this hear every event of its clips.
class IAnimationEventReceiver {
public:
  virtual ~IAnimationEventReceiver() = default;
  virtual void OnAnimationEvent(const std::string& name) = 0;
};

class Animator : public Cloneable<Animator> {
public:
  Animator() = default;
  // A copy takes the configuration; playback, parameter values and event handlers start fresh.
  Animator(const Animator& other);

  float speed = 1;

  // Configuration. Problems (unknown states or parameters in a transition, a transition with
  // neither a condition nor an exit time, duplicate names) are logged once and the rule is left out.
  void SetController(AnimatorController controller);
  const AnimatorController& controller() const { return controller_; }
  void AddState(std::string name, std::shared_ptr<const AnimationClip> clip, float stateSpeed = 1);
  void SetDefaultState(std::string name);
  void AddBool(std::string name, bool defaultValue = false);
  void AddTrigger(std::string name);
  void AddTransition(AnimatorTransition transition);
  bool HasState(const std::string& name) const;

  // Restarts the named state from its beginning, also when it is the one playing. An unknown
  // name logs one line and keeps the current state.
  void Play(const std::string& stateName);

  // Unknown parameters (or a bool used as a trigger and the reverse) log one line and do nothing.
  void SetBool(const std::string& parameter, bool value);
  bool GetBool(const std::string& parameter) const;
  void SetTrigger(const std::string& parameter);
  void ResetTrigger(const std::string& parameter);

  // Empty while nothing plays (disabled, or before the first update with no state yet).
  const std::string& GetCurrentStateName() const;
  bool IsInState(const std::string& name) const { return GetCurrentStateName() == name; }
  // Passes of the current clip so far: 0.5 halfway through the first pass, 2.25 a quarter into
  // the third (a clip that does not loop keeps counting past 1 while it holds its last pose).
  float GetNormalizedTime() const;

  // Calls fn for each event of that name, after the other handlers of the name. The handlers
  // belong to this animator only: a copy made by Instantiate has none.
  void OnEvent(const std::string& name, std::function<void()> fn);
  void RemoveEventHandlers(const std::string& name);

  // What Update does with the frame time; usable directly by tools that drive time themselves.
  void Advance(float dt);

protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

private:
  struct Binding {
    ClipProperty property;
    const Curve* curve;
    Ref<GameObject> target;
    Ref<Component> colorOwner;
    IColorTarget* color = nullptr;
    render::SpriteRenderer* sprite = nullptr;
  };
  struct CompiledCondition {
    int parameter;
    bool value;
    bool trigger;
  };
  struct CompiledTransition {
    int from;  // -1: any state
    int to;
    std::vector<CompiledCondition> conditions;
    bool hasExitTime;
    float exitTime;
  };

  void Compile();
  int FindState(const std::string& name) const;
  int FindParameter(const std::string& name) const;
  void ResetParameters();
  void Enter(int state);
  void Bind(int state);
  bool Sample(int state, double time);  // false when sampling stopped this animator
  bool FireEvents(const AnimationClip& clip);
  bool Alive(unsigned generation) const;
  void TakeTransition();
  double Duration(int state) const;

  AnimatorController controller_;

  // Derived from controller_ when it changes.
  bool dirty_ = true;
  int defaultState_ = -1;
  std::vector<CompiledTransition> transitions_;

  // Playback.
  int current_ = -1;
  double time_ = 0;        // seconds into the current state (unbounded)
  long long eventPass_ = 0;
  size_t eventCursor_ = 0;  // next event of the pass eventPass_
  unsigned generation_ = 0;  // bumps on every state entry and stop: stale work notices it
  std::vector<char> values_;  // one per parameter, in the controller's order
  std::vector<std::vector<Binding>> bindings_;
  std::vector<char> bound_;
  std::vector<std::pair<std::string, std::function<void()>>> handlers_;
};

}  // namespace engine
