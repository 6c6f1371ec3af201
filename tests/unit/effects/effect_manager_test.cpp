/*
 * Checks the effect pools, the lifetime of each shown effect and the loading of effects from JSON.
 * The fixture gives a bare scene and an empty manager; tests fill it with effects made in code,
 * with the project's own content, or with broken files written to a temporary directory. An
 * effect's type is its index in the manager's items, so the order of the list is part of what is
 * tested. Show takes a copy from that type's pool, and the copy hides itself when its time has run
 * out in physics steps. Run moves the scene in steps of 0.02 s, so lifetimes are checked with a
 * margin of a few steps.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "TempDir.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/base/Content.h"
#include "game/battle/EffectLibrary.h"
#include "game/battle/EffectManager.h"
#include "support/CaseNames.h"

using namespace engine;

namespace {

const std::filesystem::path kEffectsDir = std::filesystem::path(LASHKAR_SOURCE_DIR) / "content" / "effects";

class EffectsTest : public ::testing::Test {
protected:
  EffectsTest() {
    // Made current before the manager object is created, and cleared in the destructor while the
    // scene still exists.
    Scene::SetCurrent(&scene);
    manager = scene.CreateObject("EffectManager")->AddComponent<EffectManager>();
  }
  ~EffectsTest() override { Scene::SetCurrent(nullptr); }

  // An effect of `seconds` made in code, with `count` copies at start.
  void AddPlainEffect(float seconds, int count) {
    auto* obj = scene.CreateObject("Plain", &manager->transform());
    // This object is the template the pool copies from; it stays off so that it does not show as
    // an effect itself.
    obj->SetActive(false);
    auto* c = obj->AddComponent<EffectController>();
    c->time = seconds;
    EffectManager::Item item;
    item.name = "Plain";
    item.pool = Korvel::Tool::ObjectPool<EffectController>(c, &manager->transform(), count, false);
    // The first effect added gets index 0, which is the type the tests then pass to Show.
    manager->items.push_back(std::move(item));
  }
  // Whole fixed steps of 0.02 s.
  void Run(float seconds) {
    // Adding 0.5 rounds to the nearest step: 0.6 / 0.02 may come out just under 30 in floating
    // point, and cutting it off would lose a step.
    const int frames = static_cast<int>(seconds / 0.02f + 0.5f);
    for (int i = 0; i < frames; ++i) scene.Frame(0.02f);
  }

  Scene scene{3};
  EffectManager* manager;
};

// ---- pooling ----

TEST_F(EffectsTest, ShowingReusesHiddenCopiesAndGrowsOnlyWhenAllAreBusy) {
  AddPlainEffect(0.5f, 2);
  manager->Init();
  auto& pool = manager->items[0].pool;
  ASSERT_EQ(pool.Items.size(), 2u);

  std::set<EffectController*> first;
  // A set of pointers: three different copies give a size of 3, while a copy handed out twice
  // would make it smaller.
  for (int i = 0; i < 3; ++i) first.insert(manager->Show(0, {float(i), 0}));
  EXPECT_EQ(first.size(), 3u) << "three effects at once need three copies";
  EXPECT_EQ(pool.extraItem.size(), 1u) << "the third one is an extra copy";
  for (auto* e : first) EXPECT_TRUE(e->InUse());

  Run(0.6f);  // all three have lived out their time
  for (auto* e : first) EXPECT_FALSE(e->InUse());

  std::set<EffectController*> second;
  for (int i = 0; i < 3; ++i) second.insert(manager->Show(0, {0, float(i)}));
  // Compares which copies were used, not their order, so the pool is free to hand them out in
  // another sequence.
  EXPECT_EQ(second, first) << "hidden copies are shown again";
  EXPECT_EQ(pool.extraItem.size(), 1u) << "no growth while copies are free";

  manager->Show(0, {});
  EXPECT_EQ(pool.extraItem.size(), 2u) << "a fourth at once grows the pool again";
}

TEST_F(EffectsTest, ShowPlacesTheCopyOnTheFlatWorld) {
  AddPlainEffect(1, 1);
  manager->Init();
  auto* e = manager->Show(0, {2.5f, -1.25f});
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->transform().position(), (Vec3{2.5f, -1.25f, 0}));
  // The remaining time starts at the full duration given to AddPlainEffect.
  EXPECT_FLOAT_EQ(e->cash, 1.f);
}

TEST_F(EffectsTest, ShowBeforeInitBuildsThePoolThenAndUnknownTypesShowNothing) {
  AddPlainEffect(1, 2);
  // Show is called without Init on purpose; the pool has to be built by this first call.
  EXPECT_NE(manager->Show(0, {}), nullptr);
  EXPECT_TRUE(manager->items[0].pool.Inited);
  log::Capture capture;
  EXPECT_EQ(manager->Show(7, {}), nullptr);
  EXPECT_EQ(manager->Show(-1, {}, "5"), nullptr);
  EXPECT_EQ(manager->Show(7, {}), nullptr);
  // Type 7 was asked for twice and logged once. An index of -1 in between must also give null and
  // must not reach into the list.
  EXPECT_EQ(capture.Count("no effect of type 7"), 1u) << "one warning per unknown type, not one per hit";
}

// ---- lifetime ----

struct LifetimeCase {
  float time;
};

void PrintTo(const LifetimeCase& c, std::ostream* os) { *os << c.time << " s"; }

class EffectLifetime : public EffectsTest, public ::testing::WithParamInterface<LifetimeCase> {};

TEST_P(EffectLifetime, HiddenOnceItsTimeIsUp) {
  const float t = GetParam().time;
  AddPlainEffect(t, 1);
  manager->Init();
  auto* e = manager->Show(0, {});
  // Stops two steps before the end, and the next Run goes two steps beyond it. For 0.1 s that
  // means checks at 0.06 and 0.14 s, so rounding by one step does not matter.
  Run(t - 0.04f);
  EXPECT_TRUE(e->InUse()) << "still showing just before its time";
  Run(0.08f);
  EXPECT_FALSE(e->InUse()) << "hidden just after its time";
  EXPECT_FALSE(e->gameObject().activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Times, EffectLifetime, ::testing::Values(LifetimeCase{0.1f}, LifetimeCase{0.9f}, LifetimeCase{3.f}),
                         CaseNames::By([](const LifetimeCase& c) { return CaseNames::Number(c.time) + "s"; }));

TEST_F(EffectsTest, AgesInScaledPhysicsTime) {
  AddPlainEffect(0.2f, 1);
  manager->Init();
  auto* e = manager->Show(0, {});
  scene.time.timeScale = 0;  // paused: no physics steps
  // A full second of frames at scale 0 is five times the effect's life, yet none of it may count.
  Run(1);
  EXPECT_TRUE(e->InUse());
  scene.time.timeScale = 1;
  Run(0.3f);
  EXPECT_FALSE(e->InUse());
}

// ---- the shipped effects ----

class ShippedEffects : public EffectsTest {
protected:
  ShippedEffects() {
    // Catches what is logged during loading, so the test can look at it as well as at the returned
    // errors. The lines are copied out before the capture ends with the constructor.
    log::Capture capture;
    errors = LoadEffects(*manager, kEffectsDir);
    logged = capture.lines();
    manager->Init();
  }
  std::vector<std::string> errors;
  std::vector<std::string> logged;
};

TEST_F(ShippedEffects, LoadWithoutErrorsInTheBattlesOrder) {
  // front() is evaluated only if the check fails, and then the list has at least one entry.
  EXPECT_TRUE(errors.empty()) << errors.front();
  // Leaves out the first letter to match both "Error" and "error".
  for (auto& l : logged) EXPECT_EQ(l.find("rror"), std::string::npos) << l;
  ASSERT_GE(manager->items.size(), 4u);
  const std::pair<SpecialData::Particle, const char*> order[] = {
      {SpecialData::Particle::Soldier_death, "Soldier_death"},
      {SpecialData::Particle::Soldier_Hit_Enemy, "Soldier_Hit_Enemy"},
      {SpecialData::Particle::Soldier_Hit_Friend, "Soldier_Hit_Friend"},
      {SpecialData::Particle::Effect_Merge, "Effect_Merge"},
  };
  // The enum value is used as an index by Show, so moving an entry in the content would play the
  // wrong effect without any error.
  for (auto& [id, name] : order) EXPECT_EQ(manager->items[static_cast<int>(id)].name, name);
}

TEST_F(ShippedEffects, EveryEffectShowsSomethingAndIsGoneWhenItsTimeIsUp) {
  for (int type = 0; type < static_cast<int>(manager->items.size()); ++type) {
    // The text is passed to every type, including effects that may have nothing to write it on.
    auto* e = manager->Show(type, {1, 2}, "7");
    ASSERT_NE(e, nullptr) << manager->items[type].name;
    Run(0.1f);
    size_t live = 0;
    for (auto* ps : e->gameObject().GetComponentsInChildren<ParticleSystem>()) live += ps->particleCount();
    EXPECT_GT(live, 0u) << manager->items[type].name << " has particles in flight";
    Run(e->time + 0.05f);
    EXPECT_FALSE(e->InUse()) << manager->items[type].name;
  }
}

TEST_F(ShippedEffects, FloatingNumberPopsRisesAndFades) {
  const Vec2 at{2, 1};
  auto* e = manager->Show(SpecialData::Particle::Soldier_Hit_Enemy, at, "12.5");
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->txt, nullptr);
  EXPECT_EQ(e->txt->text, "12.5");

  struct Sample {
    float y, alpha, x;
  };
  std::vector<Sample> samples;
  // Sample i is taken at (i + 1) × 0.1 s, so sample 3 is at 0.4 s and the last at 0.8 s.
  for (int i = 0; i < 8; ++i) {
    Run(0.1f);
    const Vec3 p = e->txt->transform().position();
    samples.push_back({p.y, e->txt->color.a, p.x});
  }
  for (size_t i = 0; i < samples.size(); ++i) {
    EXPECT_GT(samples[i].y, at.y) << "above the hit, sample " << i;
    EXPECT_NEAR(samples[i].x, at.x, 0.25f) << "stays over the hit, sample " << i;
    if (i > 0) {
      EXPECT_GT(samples[i].y, samples[i - 1].y) << "keeps rising, sample " << i;
    }
  }
  EXPECT_FLOAT_EQ(samples[0].alpha, 1.f) << "fully visible at first";
  EXPECT_FLOAT_EQ(samples[3].alpha, 1.f);
  // Compares from sample 5 on, leaving open where between 0.4 and 0.5 s the fade begins.
  for (size_t i = 5; i < samples.size(); ++i) EXPECT_LT(samples[i].alpha, samples[i - 1].alpha) << "fading, sample " << i;
  EXPECT_LT(samples.back().alpha, 0.15f);

  // The same copy shown again starts its number from the bottom, opaque.
  Run(0.2f);
  ASSERT_FALSE(e->InUse());
  auto* again = manager->Show(SpecialData::Particle::Soldier_Hit_Enemy, at, "3");
  // The rest of the test reads through e, which makes sense only if the pool returned the same
  // copy.
  ASSERT_EQ(again, e);
  Run(0.1f);
  EXPECT_EQ(e->txt->text, "3");
  // Both heights are taken 0.1 s after Show, so they match only if the animation started over.
  EXPECT_NEAR(e->txt->transform().position().y, samples[0].y, 0.05f);
  EXPECT_FLOAT_EQ(e->txt->color.a, 1.f);
}

TEST_F(ShippedEffects, DamageNumbersTellTheSidesApartByColour) {
  auto* dealt = manager->Show(SpecialData::Particle::Soldier_Hit_Enemy, {}, "1");
  auto* taken = manager->Show(SpecialData::Particle::Soldier_Hit_Friend, {}, "1");
  ASSERT_TRUE(dealt && dealt->txt && taken && taken->txt);
  const Color a = dealt->txt->color, b = taken->txt->color;
  // Adds the differences in green and blue, so the two colours must differ in more than red.
  EXPECT_GT(std::fabs(a.g - b.g) + std::fabs(a.b - b.b), 0.3f) << "damage dealt and damage taken look different";
  EXPECT_GT(b.r, b.g + 0.4f) << "damage to our own soldiers reads red";
}

// ---- broken content ----

void Write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

TEST_F(EffectsTest, ABrokenEffectIsNamedAndKeepsItsIndexEmpty) {
  TempDir dir;
  Write(dir.path() / "effects.json",
        R"({"effects": [{"name": "Good", "file": "good.json", "count": 1},
                        {"name": "Bad", "file": "bad.json", "count": 1},
                        {"name": "Gone", "file": "missing.json"}]})");
  Write(dir.path() / "good.json", R"({"time": 0.5, "particles": [{"name": "P", "system": {"startSize": 0.2}}]})");
  // The misspelt key is the fault under test, and missing.json is deliberately never written.
  Write(dir.path() / "bad.json", R"({"time": 0.5, "particles": [{"name": "P", "system": {"startSzie": 0.2}}]})");
  const auto errors = LoadEffects(*manager, dir.path());
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("bad.json"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("/particles/0/system/startSzie"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("missing.json"), std::string::npos) << errors[1];
  // A failed effect keeps an empty entry. Dropping it would shift those behind it, and their type
  // numbers would point to the wrong effects.
  ASSERT_EQ(manager->items.size(), 3u) << "later indices keep their place";
  manager->Init();
  EXPECT_NE(manager->Show(0, {}), nullptr);
  auto* bad = manager->Show(1, {});
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->gameObject().transform.childCount(), 0u) << "shows nothing";
  Run(0.04f);
  // The empty effect still hands its copy back, within two steps, so asking for it again and again
  // does not grow the pool.
  EXPECT_FALSE(bad->InUse());
}

struct BadDefinition {
  const char* name;
  const char* json;
  const char* where;
};

void PrintTo(const BadDefinition& c, std::ostream* os) { *os << c.json; }

class BadDefinitions : public EffectsTest, public ::testing::WithParamInterface<BadDefinition> {};

// The manager starts without children here, so a child left after the exception can only come from
// the failed build. A definition that is accepted ends the test at FAIL, which returns at once.
TEST_P(BadDefinitions, ErrorNamesThePlace) {
  try {
    BuildEffectTemplate(scene, nlohmann::json::parse(GetParam().json), "fx.json", "E", &manager->transform());
    FAIL() << "accepted " << GetParam().json;
  } catch (const ContentError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("fx.json"), std::string::npos) << what;
    EXPECT_NE(what.find(GetParam().where), std::string::npos) << what;
  }
  EXPECT_EQ(manager->transform().childCount(), 0u) << "nothing half-built is left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadDefinitions,
    ::testing::Values(BadDefinition{"no_time", R"({"particles": []})", "/time"},
                      BadDefinition{"zero_time", R"({"time": 0})", "/time"},
                      BadDefinition{"unknown_key", R"({"time": 1, "colour": 1})", "/colour"},
                      BadDefinition{"short_colour", R"({"time": 1, "sprites": [{"name": "S", "color": "#12"}]})", "/sprites/0/color"},
                      BadDefinition{"size_of_one_number", R"({"time": 1, "sprites": [{"name": "S", "size": [1]}]})", "/sprites/0/size"},
                      BadDefinition{"zero_font_size", R"({"time": 1, "text": {"fontSize": 0}})", "/text/fontSize"},
                      BadDefinition{"unknown_curve_property",
                                    R"({"time": 1, "text": {"animation": {"duration": 1, "curves": [{"property": "spin", "keys": [[0, 1]]}]}}})",
                                    "/text/animation"}),
    CaseNames::ByName());

}  // namespace
