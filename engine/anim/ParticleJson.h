#pragma once
// Particle systems configured as JSON (effect templates in content/). Every key is optional and
// falls back to the system's current value; an unknown key, a wrong type or a value out of range
// is an error naming the file and the place, and leaves the system as it was.
//
// {"duration": 1, "looping": false, "playOnAwake": true,
//  "startLifetime": [0.18, 0.38], "startSpeed": 0.05, "startSize": [0.1, 0.19], "startRotation": [0, 360],
//  "startColor": ["#8c8c8c52", [0.85, 0.85, 0.85, 0.52]], "gravityModifier": 0,
//  "simulationSpace": "world", "maxParticles": 32, "velocityDamping": 0,
//  "emission": {"rateOverTime": 22, "bursts": [{"time": 0, "count": 10}]},
//  "shape": {"type": "cone", "angle": 5, "radius": 0.03, "arc": 360, "rotation": 180},
//  "colorOverLifetime": {"colorKeys": [[0, "#ffffff"], [1, [0.65, 0.65, 0.65]]], "alphaKeys": [[0, 0], [0.12, 0.75], [1, 0]]},
//  "sizeOverLifetime": [[0, 0.65], [1, 1.35]],
//  "sprite": "fx/smoke", "sortingLayer": 0, "sortingOrder": -1, "randomSeed": 0}
//
// A range is a number or [min, max]; a colour is "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1;
// a random colour is one colour or [colour, colour]. A sprite missing from the shared atlas logs
// a warning and the particles draw as plain squares.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/ParticleSystem.h"

namespace engine {

// `file` and `pointer` (the JSON pointer of j inside its file, "" for the whole file) only name
// the place in error texts. Returns the error, empty on success.
std::string ConfigureParticleSystem(ParticleSystem& ps, const nlohmann::json& j, const std::string& file,
                                    const std::string& pointer = "");

}  // namespace engine
