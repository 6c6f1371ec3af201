#pragma once
// The effects as authored under content/effects: effects.json lists the effect types in index
// order (name, definition file, pool size) and camera.json holds the shake and zoom values.
//
// An effect definition (one file per effect):
//   {"time": 1.2,                                  lifetime in seconds (required)
//    "particles": [{"name": "Smoke", "position": [0, 0.1], "sprite": ["fx/smoke_puff", "ui/circle"],
//                   "system": { particle system keys, see engine/anim/ParticleJson.h }}],
//    "sprites":   [{"name": "Flash", "sprite": ["fx/hit_flash", "ui/circle"], "color": "#fff4d6e6",
//                   "size": 0.9, "position": [0, 0.3], "rotation": 0, "sortingLayer": 5, "sortingOrder": 10,
//                   "animation": { clip keys, see engine/anim/AnimationJson.h }}],
//    "text":      {"position": [0, 0.5], "fontSize": 40, "pixelsPerUnit": 100, "bold": true, "color": "#ffe14d",
//                  "outline": true, "outlineColor": "#3b1d00", "outlineWidth": 4, "sortingLayer": 5,
//                  "sortingOrder": 50, "jitter": 0.2, "animation": { clip }}}
// "sprite" is one atlas name or a list tried in order (the fx/* art, then a stand-in); none found
// draws plain shapes. Each "animation" plays once from the start every time the effect shows,
// on its own element. Everything is drawn on the effects layer (5) unless told otherwise.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Scene.h"
#include "game/battle/EffectController.h"

class EffectManager;

inline constexpr int kEffectSortingLayer = 5;  // above the battle's units, below nothing else in the world

// Builds the template of one effect (inactive, named `name`, under `parent`). Throws
// ContentError naming `file` and the place inside it.
EffectController* BuildEffectTemplate(engine::Scene& scene, const nlohmann::json& definition, const std::string& file,
                                      const std::string& name, engine::Transform* parent);

// Fills manager.items from <effectsDir>/effects.json (pools are made by Init). Every problem is
// logged as an error naming the file and place and returned; a broken effect becomes one that
// shows nothing, so its index keeps its place and the battle goes on.
std::vector<std::string> LoadEffects(EffectManager& manager, const std::filesystem::path& effectsDir);

struct CameraSettings {
  float shakeDuration = 0.05f;
  float shakeAmount = 0.7f;
  float defaultAspect9_16 = 8;
  float defaultAspect9_18 = 9;
};
// <effectsDir>/camera.json; a missing or broken file logs an error and gives the defaults.
CameraSettings LoadCameraSettings(const std::filesystem::path& effectsDir);

// Makes the effect manager and the camera shake objects, gives the main camera its aspect zoom
// and registers the shells' smoke-trail resource. Call before the game manager wakes (it finds
// the controllers then).
void BuildEffects(engine::Scene& scene, const std::filesystem::path& contentDir);
