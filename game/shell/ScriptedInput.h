#pragma once
// Replays recorded input: JSON lines such as {"at":1.5,"touch":"down","x":540,"y":1200},
// {"at":2,"key":"space"}, {"at":3,"text":"سلام"}, {"at":4,"focus":false} (the player switched
// away; true: back) or {"at":5,"quit":true}, in reference-screen pixels. A member the line's
// kind does not have is an error naming it.
#include <deque>
#include <string>

#include "engine/core/Input.h"

class ScriptedInput {
public:
  struct Timed {
    double at = 0;
    engine::InputEvent event;
  };
  // Larger input files are refused (a script is a few thousand lines at most).
  static constexpr std::size_t kMaxFileBytes = 16u << 20;
  // Reads a file; a line that is not a valid event is an error naming the line.
  bool LoadFile(const std::string& path, std::string* error);
  bool LoadText(const std::string& text, std::string* error);
  // Queues every event due by `now` (seconds of real run time).
  void Feed(engine::Input& input, double now);
  bool empty() const { return events_.empty(); }
  size_t size() const { return events_.size(); }

private:
  std::deque<Timed> events_;
};
