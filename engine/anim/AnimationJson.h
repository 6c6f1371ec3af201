#pragma once
// Clips and animator controllers authored as JSON under content/. Reading is strict: an unknown
// key, a missing required value, a wrong type or an out-of-range time is an error that names the
// file and the place inside it ("content/anim/gun.json: /curves/1/keys/2: ..."), never a crash.
//
// Clip:       {"name": "Fire", "duration": 0.4, "loop": false,
//              "curves": [{"path": "barrel", "property": "localPosition.x", "interpolation": "linear",
//                          "keys": [[0, 0], [0.1, -0.15], [0.4, 0]]}],
//              "events": [{"time": 0.1, "name": "Hit"}]}
// Controller: {"defaultState": "Idle",
//              "parameters": [{"name": "Walk", "type": "bool", "default": false}, {"name": "Fire", "type": "trigger"}],
//              "states": [{"name": "Idle", "clip": "idle.json"}, {"name": "Damage", "clip": {...}, "speed": 1.5}],
//              "transitions": [{"from": "Idle", "to": "Damage", "conditions": [{"parameter": "Fire"}]},
//                              {"from": "Damage", "to": "Idle", "hasExitTime": true, "exitTime": 1}]}
// A transition without "from" leaves from any state. A state's clip is inline or a file path
// relative to the controller's file.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"

namespace engine {

struct ClipLoadResult {
  std::shared_ptr<const AnimationClip> clip;
  std::string error;  // empty on success
  explicit operator bool() const { return clip != nullptr; }
};

struct ControllerLoadResult {
  std::optional<AnimatorController> controller;
  std::string error;
  explicit operator bool() const { return controller.has_value(); }
};

// `file` only names the source in error texts.
ClipLoadResult ParseAnimationClip(const nlohmann::json& j, const std::string& file);
ClipLoadResult LoadAnimationClip(const std::string& path);

// `baseDir` resolves clip file names; empty means the working directory.
ControllerLoadResult ParseAnimatorController(const nlohmann::json& j, const std::string& file, const std::string& baseDir);
ControllerLoadResult LoadAnimatorController(const std::string& path);

}  // namespace engine
