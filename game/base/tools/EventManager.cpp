/*
 * Runs delayed actions on a component that is created when first asked for. AddDelayEvent queues
 * an action, and FixedUpdate counts each one down and runs it once when its time is up. countEvent
 * is changed along with the list and follows its size.
 */
#include "game/base/tools/EventManager.h"

#include "game/base/PerGame.h"

namespace {
const bool registered = PerGame::OnReset(&Korvel::Tool::EventManager::ResetStatics);
}  // namespace

namespace Korvel::Tool {

EventManager* EventManager::instance() {
  // Also true after the object was destroyed, since OnDestroy clears the reference; the next call
  // then makes a new one. Without a current scene the caller gets null.
  if (!init || !_instance) {
    auto* scene = engine::Scene::Current();
    if (!scene) return nullptr;
    auto* obj = scene->CreateObject("EventManager");
    _instance = obj->AddComponent<EventManager>();
    scene->DontDestroyOnLoad(obj);
    init = true;
  }
  return _instance.get();
}

void EventManager::AddDelayEvent(float _time, engine::Delegate<void()> _action) {
  delayEvents.push_back(Event{_time, std::move(_action)});
  ++countEvent;
}

void EventManager::RemoveDelayEvent(const engine::Delegate<void()>& _action) {
  // Going backwards, an erase shifts only entries already checked, so every entry with this action
  // is removed.
  for (size_t i = delayEvents.size(); i-- > 0;) {
    if (delayEvents[i].action == _action) {
      delayEvents.erase(delayEvents.begin() + static_cast<std::ptrdiff_t>(i));
      --countEvent;
    }
  }
}

void EventManager::FixedUpdate() {
  const float step = scene().time.fixedDeltaTime;
  for (size_t i = delayEvents.size(); i-- > 0;) {
    if (i >= delayEvents.size()) continue;  // an action removed events
    if (delayEvents[i].Calculate(step)) {
      // Copied and erased before the call, so the action may add or remove events without touching
      // its own entry. With a step of 0.02, a time of 0.05 falls due on the third step.
      auto action = delayEvents[i].action;
      delayEvents.erase(delayEvents.begin() + static_cast<std::ptrdiff_t>(i));
      --countEvent;
      if (action) action();
    }
  }
}

}  // namespace Korvel::Tool
