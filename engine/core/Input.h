#pragma once
// Pointer and keyboard state of the current frame. Backends (the SDL window, scripted input)
// queue events; the scene applies them at the start of each frame. Positions are in the
// reference screen of 1080 x 1920 pixels, origin at the top left, y growing downwards.
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct InputEvent {
  enum class Kind { TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, Text, Focus, Quit };
  Kind kind = Kind::TouchMove;
  Vec2 position;
  std::string key;   // key name ("space", "escape", "a") or text input
  bool flag = false; // focus gained
};

class Input {
public:
  void Queue(InputEvent e) { queue_.push_back(std::move(e)); }

  // Applies queued events. At most one press or release of the pointer per frame, so a
  // press and a release queued together still give a frame with the pointer down.
  void BeginFrame();

  bool GetMouseButtonDown(int button = 0) const { return button == 0 && down_; }
  bool GetMouseButton(int button = 0) const { return button == 0 && held_; }
  bool GetMouseButtonUp(int button = 0) const { return button == 0 && up_; }
  Vec2 mousePosition() const { return position_; }
  int touchCount() const { return held_ ? 1 : 0; }

  bool GetKeyDown(const std::string& key) const { return keysDown_.count(key) > 0; }
  bool GetKey(const std::string& key) const { return keysHeld_.count(key) > 0; }
  const std::string& textInput() const { return text_; }
  bool quitRequested() const { return quit_; }
  // The window's focus changes of this frame, in order (true: gained); the scene tells every
  // component, so saves happen when the player switches away.
  const std::vector<bool>& focusChanges() const { return focus_; }
  bool focused() const { return focused_; }

  // Set by the UI when the pointer press of this frame landed on a control: the board ignores it.
  bool pointerOverUI = false;
  bool PointerConsumed() const { return pointerOverUI; }

private:
  std::deque<InputEvent> queue_;
  Vec2 position_;
  bool down_ = false, held_ = false, up_ = false, quit_ = false;
  bool focused_ = true;
  std::vector<bool> focus_;
  std::set<std::string> keysDown_, keysHeld_;
  std::string text_;
};

}  // namespace engine
