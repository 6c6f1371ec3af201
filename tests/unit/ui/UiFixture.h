/*
 * Drives a scene through scripted input. Each helper queues its events first and then runs a frame
 * of 1/60 s, so a test can check the result on the next line. Queue alone runs no frame, which
 * lets several events share one.
 */
#pragma once
// A real scene with the UI system, scripted touches and fixed frames.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/ui/Builder.h"
#include "engine/ui/UISystem.h"

namespace uitest {

class UiTest : public ::testing::Test {
protected:
  engine::Scene scene;
  // Takes the scene, so it must be declared after it.
  engine::ui::UISystem ui{scene};
  engine::ui::Builder b{scene};

  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) scene.Frame(1 / 60.f);
  }
  void Queue(engine::InputEvent::Kind kind, engine::Vec2 p, std::string key = {}) {
    engine::InputEvent e;
    e.kind = kind;
    e.position = p;
    e.key = std::move(key);
    scene.input.Queue(e);
  }
  void Down(engine::Vec2 p) {
    Queue(engine::InputEvent::Kind::TouchDown, p);
    Frame();
  }
  void Move(engine::Vec2 p) {
    Queue(engine::InputEvent::Kind::TouchMove, p);
    Frame();
  }
  void Up(engine::Vec2 p) {
    Queue(engine::InputEvent::Kind::TouchUp, p);
    Frame();
  }
  // Takes two frames, so press and release are never handled in the same one.
  void Tap(engine::Vec2 p) {
    Down(p);
    Up(p);
  }
  void Type(const std::string& utf8) {
    Queue(engine::InputEvent::Kind::Text, {}, utf8);
    Frame();
  }
  void Key(const std::string& name) {
    // Unlike a tap, both key events arrive in a single frame.
    Queue(engine::InputEvent::Kind::KeyDown, {}, name);
    Queue(engine::InputEvent::Kind::KeyUp, {}, name);
    Frame();
  }
};

}  // namespace uitest
