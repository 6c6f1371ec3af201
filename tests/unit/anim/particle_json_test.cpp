/*
 * Feeds JSON settings to ConfigureParticleSystem and checks both outcomes. On success the returned
 * string is empty and the fields of the ParticleSystem hold the parsed values. On failure the
 * string names the source, the path inside the JSON and the reason, and the system keeps its
 * earlier settings. The failure cases come from a table, each with one mistake.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/ParticleJson.h"
#include "engine/core/Log.h"
#include "support/CaseNames.h"

using namespace engine;
using nlohmann::json;

namespace {

// One document covers the accepted spellings: a range as a pair, a plain number for a single
// value, and a colour as either a list of channels or a hex string, mixed here within one range.
TEST(ParticleJson, ReadsASmokeTrail) {
  ParticleSystem ps;
  // Set up before the call so that the line about the sprite is caught.
  log::Capture logs;
  const std::string error = ConfigureParticleSystem(ps, json::parse(R"({
    "looping": true, "startLifetime": [0.18, 0.38], "startSpeed": [0.02, 0.08], "startSize": [0.1, 0.19],
    "startRotation": [0, 360], "startColor": [[0.55, 0.55, 0.55, 0.32], "#d9d9d985"],
    "simulationSpace": "world", "maxParticles": 32,
    "emission": {"rateOverTime": 22, "bursts": [{"time": 0.5, "count": 3}]},
    "shape": {"type": "circle", "radius": 0.025},
    "colorOverLifetime": {"colorKeys": [[0, "#ffffff"], [1, [0.65, 0.65, 0.65]]], "alphaKeys": [[0, 0], [0.12, 0.75], [1, 0]]},
    "sizeOverLifetime": [[0, 0.65], [1, 1.35]],
    "sprite": "fx/smoke", "sortingOrder": -1, "randomSeed": 9
  })"), "content/fx/smoke.json");
  // An unresolved sprite is logged and not returned, so the error is empty here even though one
  // log line is expected at the end.
  ASSERT_EQ(error, "");
  EXPECT_EQ(ps.startLifetime.min, 0.18f);
  EXPECT_EQ(ps.startLifetime.max, 0.38f);
  EXPECT_EQ(ps.startSpeed.max, 0.08f);
  EXPECT_EQ(ps.startColor.min, Color(0.55f, 0.55f, 0.55f, 0.32f));
  // The last two hex digits are alpha: 0x85 is 133, and 133 / 255 is about 0.522.
  EXPECT_NEAR(ps.startColor.max.a, 0x85 / 255.f, 1e-5f);
  EXPECT_EQ(ps.simulationSpace, SimulationSpace::World);
  EXPECT_EQ(ps.maxParticles, 32);
  EXPECT_EQ(ps.emission.rateOverTime, 22);
  // Stops the test if the list is empty, because the next check indexes it.
  ASSERT_EQ(ps.emission.bursts.size(), 1u);
  EXPECT_EQ(ps.emission.bursts[0].count, 3);
  EXPECT_EQ(ps.shape.type, EmitterShape::Circle);
  EXPECT_EQ(ps.shape.radius, 0.025f);
  EXPECT_EQ(ps.shape.arc, 360);  // untouched keys keep their values
  ASSERT_TRUE(ps.colorOverLifetime.enabled);
  EXPECT_NEAR(ps.colorOverLifetime.color.Evaluate(1).r, 0.65f, 1e-5f);
  EXPECT_NEAR(ps.colorOverLifetime.color.Evaluate(0.12f).a, 0.75f, 1e-5f);
  ASSERT_TRUE(ps.sizeOverLifetime.enabled);
  // Halfway between 0.65 and 1.35 is 1.
  EXPECT_NEAR(ps.sizeOverLifetime.size.Evaluate(0.5f), 1, 1e-5f);
  EXPECT_EQ(ps.sortingOrder, -1);
  EXPECT_EQ(ps.randomSeed, 9u);
  // No atlas is loaded here: the sprite falls back to plain squares with a line naming it.
  EXPECT_FALSE(ps.sprite.valid());
  EXPECT_EQ(logs.Count("content/fx/smoke.json: /sprite: no sprite \"fx/smoke\""), 1u);
}

// The place is the path below the particle block and is appended to the prefix passed in the test;
// the reason is a fragment of the message, not its full text.
struct BadParticles {
  const char* text;
  const char* where;
  const char* what;
};

// Labels a failing row by its place and reason, which is easier to read than the raw struct.
void PrintTo(const BadParticles& c, std::ostream* os) { *os << c.where << " " << c.what; }

class ParticleJsonErrors : public ::testing::TestWithParam<BadParticles> {};

TEST_P(ParticleJsonErrors, NameThePlaceAndChangeNothing) {
  const BadParticles& b = GetParam();
  ParticleSystem ps;
  // A value that differs from the one in each row's text. It must survive, which shows that
  // settings read before the mistake was found are not left half applied.
  ps.maxParticles = 12;
  const std::string error =
      ConfigureParticleSystem(ps, json::parse(b.text), "content/scene.json", "/objects/4/particles");
  // The places end in a colon, so an error on a whole value is not confused with one on an
  // element: "/startSize:" does not match "/startSize/1:".
  EXPECT_NE(error.find(std::string("content/scene.json: /objects/4/particles") + b.where), std::string::npos) << error;
  EXPECT_NE(error.find(b.what), std::string::npos) << error;
  EXPECT_EQ(ps.maxParticles, 12);
}

// A mistake in one element is reported at that element: in [1, 0.5] the maximum is at fault, hence
// /startSize/1, while a list of three is wrong as a whole. In /alphaKeys/1/0 the numbers pick the
// second key and its time. Required fields are reported at the place where they should stand.
INSTANTIATE_TEST_SUITE_P(
    Table, ParticleJsonErrors,
    ::testing::Values(
        BadParticles{R"({"maxParticles": 5, "rate": 3})", "/rate:", "is not a known key"},
        BadParticles{R"({"maxParticles": 5, "duration": 0})", "/duration:", "greater than 0"},
        BadParticles{R"({"maxParticles": 5.5})", "/maxParticles:", "expected a whole number"},
        BadParticles{R"({"maxParticles": 5, "startSize": [1, 0.5]})", "/startSize/1:", "below min"},
        BadParticles{R"({"maxParticles": 5, "startSize": [1, 2, 3]})", "/startSize:", "[min, max]"},
        BadParticles{R"({"maxParticles": 5, "startLifetime": -1})", "/startLifetime:", "negative"},
        BadParticles{R"({"maxParticles": 5, "startColor": "#ff00"})", "/startColor:", "#rrggbb"},
        BadParticles{R"({"maxParticles": 5, "startColor": [1, 2, 0]})", "/startColor/1:", "within 0..1"},
        BadParticles{R"({"maxParticles": 5, "simulationSpace": "screen"})", "/simulationSpace:", "\"local\" or \"world\""},
        BadParticles{R"({"maxParticles": 5, "emission": {"bursts": [{"time": 0}]}})", "/emission/bursts/0/count:",
                     "is required"},
        BadParticles{R"({"maxParticles": 5, "shape": {"type": "box"}})", "/shape/type:", "\"cone\", \"circle\" or \"point\""},
        BadParticles{R"({"maxParticles": 5, "shape": {"arc": 400}})", "/shape/arc:", "0..360"},
        BadParticles{R"({"maxParticles": 5, "colorOverLifetime": {"alphaKeys": [[0.5, 1], [0.2, 0]]}})",
                     "/colorOverLifetime/alphaKeys/1/0:", "time order"},
        BadParticles{R"({"maxParticles": 5, "sizeOverLifetime": [[0, 1], [2, 1]]})", "/sizeOverLifetime/1/0:", "0..1"},
        BadParticles{R"({"maxParticles": 5, "randomSeed": -3})", "/randomSeed:", "whole number"}),
    CaseNames::By([](const BadParticles& c) { return std::string(c.where) + " " + c.what; }));

}  // namespace
