/*
 * Checks how animation clips and animator controllers are read from JSON, both from parsed text
 * and from files on disk. Good input is compared field by field, and one loaded controller also
 * drives an Animator through a full shot and back. Bad input comes from two tables in which each
 * row breaks one rule. The loaders report a problem through the result's error text, and the tests
 * require that text to name the file, the place inside it and the reason.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationJson.h"
#include "engine/core/Scene.h"
#include "support/CaseNames.h"

using namespace engine;
using nlohmann::json;

namespace {

// Shared by the parser test and the controller test, so a change here affects both. The events are
// out of time order on purpose, and the second curve leaves out both path and interpolation to
// exercise the defaults.
const char* kFireClip = R"({
  "name": "Fire", "duration": 0.4,
  "curves": [
    {"path": "barrel", "property": "localPosition.x", "keys": [[0, 0], [0.1, -0.2], [0.4, 0]]},
    {"property": "active", "keys": [[0, 1]]},
    {"path": "barrel/flash", "property": "color.a", "interpolation": "step", "keys": [[0, 1], [0.1, 0]]}
  ],
  "events": [{"time": 0.1, "name": "Hit"}, {"time": 0.05, "name": "Sound"}]
})";

TEST(ClipJson, ReadsCurvesEventsAndDefaults) {
  ClipLoadResult r = ParseAnimationClip(json::parse(kFireClip), "content/anim/fire.json");
  ASSERT_TRUE(r) << r.error;
  const AnimationClip& c = *r.clip;
  EXPECT_EQ(c.name, "Fire");
  EXPECT_FLOAT_EQ(c.duration, 0.4f);
  EXPECT_FALSE(c.loop);
  ASSERT_EQ(c.curves().size(), 3u);
  EXPECT_EQ(c.curves()[0].path, "barrel");
  EXPECT_EQ(c.curves()[0].property, ClipProperty::PositionX);
  // Halfway between the keys (0, 0) and (0.1, -0.2), so a straight line gives -0.1.
  EXPECT_NEAR(c.curves()[0].curve.Evaluate(0.05f), -0.1f, 1e-5f);
  EXPECT_EQ(c.curves()[1].path, "");
  // The clip names no interpolation for this curve; an on/off property falls back to steps, as it
  // has no values in between.
  EXPECT_EQ(c.curves()[1].curve.interpolation, Interpolation::Step);
  EXPECT_EQ(c.curves()[2].property, ClipProperty::ColorA);
  // A step curve holds the value 1 right up to its next key at 0.1; a blended curve would be close
  // to 0 here.
  EXPECT_EQ(c.curves()[2].curve.Evaluate(0.09f), 1);
  ASSERT_EQ(c.events().size(), 2u);
  EXPECT_EQ(c.events()[0].name, "Sound");  // ordered by time
  EXPECT_EQ(c.events()[1].name, "Hit");
}

// The folder and the extension are dropped, so content/anim/idle.json gives "idle". The clip has
// no curves or events, which is allowed.
TEST(ClipJson, NameDefaultsToTheFileName) {
  ClipLoadResult r = ParseAnimationClip(json::parse(R"({"duration": 1, "loop": true})"), "content/anim/idle.json");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.clip->name, "idle");
  EXPECT_TRUE(r.clip->loop);
}

// A clip with one mistake, and the two pieces of text its error must contain.
struct BadClip {
  const char* text;
  const char* where;  // the place the error must name
  const char* what;
};

// Shows the place and the reason in GoogleTest's output, which tells the rows apart better than
// raw pointers would.
void PrintTo(const BadClip& c, std::ostream* os) { *os << c.where << " " << c.what; }

class ClipJsonErrors : public ::testing::TestWithParam<BadClip> {};

// Each text must be valid JSON, because json::parse throws on a syntax error before the clip
// parser is reached.
TEST_P(ClipJsonErrors, NameFileAndPlace) {
  const BadClip& b = GetParam();
  ClipLoadResult r = ParseAnimationClip(json::parse(b.text), "content/anim/bad.json");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error.find("content/anim/bad.json: "), std::string::npos) << r.error;
  // The places in the table end in a colon, so "/curves:" cannot be satisfied by an error about
  // something deeper, such as "/curves/0/keys:".
  EXPECT_NE(r.error.find(b.where), std::string::npos) << r.error;
  EXPECT_NE(r.error.find(b.what), std::string::npos) << r.error;
}

// Places are paths with indexes from 0: "/curves/0/keys/1/0:" is the time of the second key of the
// first curve. Place and reason together make the test's name, so no two rows may share both.
INSTANTIATE_TEST_SUITE_P(
    Table, ClipJsonErrors,
    ::testing::Values(
        BadClip{R"([1, 2])", "/:", "expected an object"},
        BadClip{R"({"loop": true})", "/duration:", "is required"},
        BadClip{R"({"duration": "1"})", "/duration:", "expected a number"},
        BadClip{R"({"duration": 0})", "/duration:", "greater than 0"},
        BadClip{R"({"duration": 1, "speed": 2})", "/speed:", "is not a known key"},
        BadClip{R"({"duration": 1, "loop": 1})", "/loop:", "true or false"},
        BadClip{R"({"duration": 1, "curves": {}})", "/curves:", "expected a list"},
        BadClip{R"({"duration": 1, "curves": [{"property": "localPosition.z", "keys": [[0, 1]]}]})",
                "/curves/0/property:", "unknown property \"localPosition.z\""},
        BadClip{R"({"duration": 1, "curves": [{"property": "active", "interpolation": "linear", "keys": [[0, 1]]}]})",
                "/curves/0/interpolation:", "can only step"},
        BadClip{R"({"duration": 1, "curves": [{"property": "localScale.x", "interpolation": "smooth", "keys": [[0, 1]]}]})",
                "/curves/0/interpolation:", "\"linear\" or \"step\""},
        BadClip{R"({"duration": 1, "curves": [{"property": "localScale.x"}]})", "/curves/0/keys:", "is required"},
        BadClip{R"({"duration": 1, "curves": [{"property": "localScale.x", "keys": []}]})", "/curves/0/keys:", "at least one key"},
        BadClip{R"({"duration": 1, "curves": [{"property": "localScale.x", "keys": [[0, 1], [0.5]]}]})",
                "/curves/0/keys/1:", "[time, value]"},
        BadClip{R"({"duration": 1, "curves": [{"property": "localScale.x", "keys": [[0.5, 1], [0.2, 1]]}]})",
                "/curves/0/keys/1/0:", "time order"},
        BadClip{R"({"duration": 1, "curves": [{"property": "localScale.x", "keys": [[0, 1], [1.5, 1]]}]})",
                "/curves/0/keys/1/0:", "outside the clip"},
        BadClip{R"({"duration": 1, "events": [{"time": 2, "name": "Hit"}]})", "/events/0/time:", "outside the clip"},
        BadClip{R"({"duration": 1, "events": [{"time": 0.5, "name": ""}]})", "/events/0/name:", "must not be empty"},
        BadClip{R"({"duration": 1, "events": [{"time": 0.5}]})", "/events/0/name:", "is required"}),
    CaseNames::By([](const BadClip& c) { return std::string(c.where) + " " + c.what; }));

// Gives each test an empty directory of its own, for loaders that read real files.
class ControllerFiles : public ::testing::Test {
protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of this fixture running side by side do not
    // touch each other's files.
    dir = std::filesystem::temp_directory_path() /
          ("lashkar_anim_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what a run that broke off before TearDown may have left behind.
    std::filesystem::remove_all(dir);
    // Write creates no folders, so a file can go only into the directory itself or into clips.
    std::filesystem::create_directories(dir / "clips");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text) {
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before a test gets the path.
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  std::filesystem::path dir;
};

// The clip path inside the controller is relative to the controller's own file, and the second
// state carries its clip inline. The Animator part then shows that the loaded data works together,
// not just that it was read.
TEST_F(ControllerFiles, LoadsStatesFromFilesAndInlineAndDrivesAnAnimator) {
  Write("clips/fire.json", kFireClip);
  const std::string path = Write("gun.json", R"({
    "defaultState": "Idle",
    "parameters": [{"name": "Fire", "type": "trigger"}, {"name": "Aim", "type": "bool", "default": true}],
    "states": [
      {"name": "Damage", "clip": "clips/fire.json", "speed": 2},
      {"name": "Idle", "clip": {"duration": 1, "loop": true}}
    ],
    "transitions": [
      {"from": "Idle", "to": "Damage", "conditions": [{"parameter": "Fire"}, {"parameter": "Aim", "value": true}]},
      {"from": "Damage", "to": "Idle", "hasExitTime": true},
      {"to": "Idle", "conditions": [{"parameter": "Aim", "value": false}]}
    ]
  })");
  ControllerLoadResult r = LoadAnimatorController(path);
  ASSERT_TRUE(r) << r.error;
  const AnimatorController& c = *r.controller;
  ASSERT_EQ(c.states.size(), 2u);
  // A clip from a file keeps its own name; it does not take the name of the state Damage that uses
  // it.
  EXPECT_EQ(c.states[0].clip->name, "Fire");
  EXPECT_FLOAT_EQ(c.states[0].speed, 2);
  EXPECT_EQ(c.states[1].clip->name, "Idle");  // an inline clip is named after its state
  EXPECT_TRUE(c.parameters[1].defaultValue);
  // A transition that leaves out "from" is stored with an empty name instead of being refused.
  EXPECT_EQ(c.transitions[2].from, "");

  Scene scene;
  GameObject* gun = scene.CreateObject("gun");
  // Gives the clip's first curve its target by name. There is no "barrel/flash" object, so the
  // curve for it has nothing to move and playback must go on without it.
  scene.CreateObject("barrel", &gun->transform);
  // Kept inactive during the setup, so that the controller and the Hit handler are both in place
  // when the object is switched on.
  gun->SetActive(false);
  auto* animator = gun->AddComponent<Animator>();
  animator->SetController(*r.controller);
  int hits = 0;
  animator->OnEvent("Hit", [&] { ++hits; });
  gun->SetActive(true);
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
  // Aim is true by default, so the trigger alone completes both conditions of the transition from
  // Idle to Damage; the next Advance takes it.
  animator->SetTrigger("Fire");
  animator->Advance(0.02f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Damage");
  animator->Advance(0.1f);  // at speed 2 the hit at 0.1 s comes after 0.05 s
  EXPECT_EQ(hits, 1);
  // Two steps of 0.1 s at speed 2 cover the clip's 0.4 s, so the exit-time transition leads back
  // to Idle.
  animator->Advance(0.1f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
}

// The event at 3 s lies outside a clip of 1 s. The error has to carry two places, the state in the
// controller that asked for the clip and the spot inside the clip file, so that either file can be
// found from the message.
TEST_F(ControllerFiles, ABrokenClipFileIsNamedWithItsOwnPlace) {
  Write("clips/fire.json", R"({"duration": 1, "events": [{"time": 3, "name": "Hit"}]})");
  const std::string path = Write("gun.json", R"({"states": [{"name": "Damage", "clip": "clips/fire.json"}]})");
  ControllerLoadResult r = LoadAnimatorController(path);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error.find(path + ": /states/0/clip:"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("fire.json: /events/0/time:"), std::string::npos) << r.error;
}

// Both problems must come back as a failed result, not as an exception. The broken text stops in
// the middle of a list, so it fails as JSON before it matters that it looks like a controller and
// is given to the clip loader.
TEST_F(ControllerFiles, MissingAndMalformedFilesAreErrors) {
  ControllerLoadResult missing = LoadAnimatorController((dir / "none.json").string());
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error.find("none.json: cannot be read"), std::string::npos) << missing.error;
  const std::string path = Write("broken.json", R"({"states": [)");
  ClipLoadResult broken = LoadAnimationClip(path);
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error.find("broken.json: not valid JSON"), std::string::npos) << broken.error;
}

// The controller counterpart of BadClip: one mistake, its place and part of the reason.
struct BadController {
  const char* text;
  const char* where;
  const char* what;
};

void PrintTo(const BadController& c, std::ostream* os) { *os << c.where << " " << c.what; }

class ControllerJsonErrors : public ::testing::TestWithParam<BadController> {};

// Parses the text directly, and no row names a clip file, so nothing has to exist on disk.
TEST_P(ControllerJsonErrors, NameFileAndPlace) {
  const BadController& b = GetParam();
  ControllerLoadResult r = ParseAnimatorController(json::parse(b.text), "content/anim/unit.json", "");
  ASSERT_FALSE(r);
  // File and place are searched as one string, so the place must follow the file name at once.
  EXPECT_NE(r.error.find(std::string("content/anim/unit.json: ") + b.where), std::string::npos) << r.error;
  EXPECT_NE(r.error.find(b.what), std::string::npos) << r.error;
}

// Two valid states without the outer braces. Neighbouring literals are joined, so "{" STATES R"(,
// ...})" becomes one object in which only the part added by the row is wrong.
#define STATES R"("states": [{"name": "Idle"}, {"name": "Walk"}])"
// Rows that build on STATES may refer to Idle and Walk; Run and Go are unknown there unless the
// row defines them.
INSTANTIATE_TEST_SUITE_P(
    Table, ControllerJsonErrors,
    ::testing::Values(
        BadController{R"({"states": []})", "/states:", "at least one state"},
        BadController{R"({"states": [{"name": "Idle"}, {"name": "Idle"}]})", "/states/1/name:", "defined twice"},
        BadController{R"({"states": [{"name": "Idle", "speed": -1}]})", "/states/0/speed:", "negative"},
        BadController{"{" STATES R"(, "defaultState": "Run"})", "/defaultState:", "no state \"Run\""},
        BadController{"{" STATES R"(, "parameters": [{"name": "Go", "type": "int"}]})", "/parameters/0/type:", "\"bool\" or \"trigger\""},
        BadController{"{" STATES R"(, "parameters": [{"name": "Go", "type": "trigger", "default": true}]})",
                      "/parameters/0/default:", "no default"},
        BadController{"{" STATES R"(, "transitions": [{"from": "Idle", "to": "Run", "hasExitTime": true}]})",
                      "/transitions/0/to:", "no state \"Run\""},
        BadController{"{" STATES R"(, "transitions": [{"from": "Idle", "to": "Walk"}]})", "/transitions/0:",
                      "conditions or an exit time"},
        BadController{"{" STATES R"(, "transitions": [{"to": "Walk", "conditions": [{"parameter": "Go"}]}]})",
                      "/transitions/0/conditions/0/parameter:", "no parameter \"Go\""},
        BadController{"{" STATES R"(, "transitions": [{"to": "Walk", "exitTime": 0.5}]})", "/transitions/0/exitTime:",
                      "needs \"hasExitTime\""},
        BadController{"{" STATES R"(, "layers": []})", "/layers:", "is not a known key"}),
    CaseNames::By([](const BadController& c) { return std::string(c.where) + " " + c.what; }));
#undef STATES

}  // namespace
