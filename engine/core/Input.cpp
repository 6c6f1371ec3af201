/*
 * Turns the queued events into one frame's pointer, key, text and focus state, stopping early so
 * that a press and its release fall in different frames.
 */
#include "engine/core/Input.h"

namespace engine {

void Input::BeginFrame() {
  down_ = up_ = false;
  keysDown_.clear();
  text_.clear();
  focus_.clear();
  while (!queue_.empty()) {
    InputEvent e = std::move(queue_.front());
    queue_.pop_front();
    bool pointerEdge = false;
    switch (e.kind) {
      case InputEvent::Kind::TouchDown:
        position_ = e.position;
        // A second press while held only moves the pointer and makes no new edge.
        if (!held_) {
          down_ = held_ = true;
          pointerEdge = true;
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
          pointerEdge = true;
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
        if (e.flag != focused_) {
          focused_ = e.flag;
          focus_.push_back(e.flag);
        }
        break;
    }
    // Later events of any kind stay queued in order: with down and up queued, this frame gets
    // down_, the next up_.
    if (pointerEdge) break;
  }
}

}  // namespace engine
