#include "engine/core/Input.h"

namespace engine {

void Input::BeginFrame() {
  down_ = up_ = false;
  focusChanged_ = false;
  keysDown_.clear();
  text_.clear();
  while (!queue_.empty()) {
    InputEvent e = std::move(queue_.front());
    queue_.pop_front();
    bool edge = false;
    switch (e.kind) {
      case InputEvent::Kind::TouchDown:
        position_ = e.position;
        if (!held_) {
          down_ = held_ = true;
          edge = true;
        }
        break;
      case InputEvent::Kind::TouchMove:
        position_ = e.position;
        break;
      case InputEvent::Kind::TouchUp:
        position_ = e.position;
        if (held_) {
          held_ = false;
          up_ = true;
          edge = true;
        }
        break;
      case InputEvent::Kind::KeyDown:
        keysDown_.insert(e.key);
        keysHeld_.insert(e.key);
        break;
      case InputEvent::Kind::KeyUp:
        keysHeld_.erase(e.key);
        break;
      case InputEvent::Kind::Text:
        text_ += e.key;
        break;
      case InputEvent::Kind::Quit:
        quit_ = true;
        break;
      case InputEvent::Kind::Focus:
        // One change a frame, like the pointer's edges: a loss and a regain queued together still
        // give a frame without the focus, so whatever saves on the loss gets its call.
        if (e.flag != focus_) {
          focus_ = e.flag;
          focusChanged_ = true;
          edge = true;
        }
        break;
    }
    if (edge) break;
  }
}

}  // namespace engine
