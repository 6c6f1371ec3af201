#pragma once
// The save broadcaster and delayed actions: Save fires when the application quits, loses
// focus or comes back from a pause; delayed events count down in fixed steps.
#include <functional>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Scene.h"

namespace Korvel::Tool {

class IEventManager {
public:
  virtual ~IEventManager() = default;
  virtual void Save() = 0;
};

class EventManager : public engine::Component {
public:
  struct Event {
    float time = 0;
    engine::Delegate<void()> action;
    // Subtracts one fixed step; true when the event is due.
    bool Calculate(float step) {
      time -= step;
      return time <= 0;
    }
  };

  static inline bool init = false;
  static inline engine::Ref<EventManager> _instance;
  static EventManager* instance();
  static void ResetStatics() {
    init = false;
    _instance = nullptr;
  }

  engine::Event<> Save;
  std::vector<Event> delayEvents;
  int countEvent = 0;

  void AddDelayEvent(float _time, engine::Delegate<void()> _action);
  void RemoveDelayEvent(const engine::Delegate<void()>& _action);

protected:
  void FixedUpdate() override;
  void OnApplicationQuit() override { Save.Invoke(); }
  void OnApplicationFocus(bool focus) override {
    if (!focus) Save.Invoke();
  }
  void OnApplicationPause(bool pause) override {
    if (!pause) Save.Invoke();
  }
  void OnDestroy() override {
    if (_instance == this) _instance = nullptr;
  }
};

}  // namespace Korvel::Tool
