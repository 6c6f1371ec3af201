#pragma once
// Writes that may wait until the frame ends: a system that counts (missions, achievements) asks
// for its write when its value changes, and one commit at the end of the frame writes every
// request of that frame together; at quit and on focus loss it writes at once. A value is thus
// on the device within the frame it changed in, and a battle's many events cost one commit a frame.
#include <functional>

#include "engine/core/Scene.h"

namespace Korvel::Tool {

class FrameSave : public engine::Component {
public:
  // `owner` identifies the request: asking again in the same frame does not write twice.
  static void Request(const void* owner, std::function<void()> write);
  // Writes every waiting request now, in one commit.
  static void Flush();
  // Forgets the requests of an owner that goes away (after writing them).
  static void Forget(const void* owner);
  static void Reset();

protected:
  void LateUpdate() override { Flush(); }
  void OnApplicationQuit() override { Flush(); }
  void OnApplicationFocus(bool focus) override {
    if (!focus) Flush();
  }
  void OnDestroy() override { Flush(); }
};

// Adds the writer to the scene (once).
void AddFrameSave(engine::Scene& scene);

}  // namespace Korvel::Tool
