#pragma once
// A bare scene with the player data (on a real preferences store), a recording analytics sink
// and the tutorial manager with the 17 step names: enough to drive the tutorial by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "game/base/PerGame.h"
#include "game/base/SceneUi.h"
#include "game/base/Services.h"
#include "game/base/tools/Resources.h"
#include "game/online/Analytics.h"
#include "game/online/Data.h"
#include "game/online/PlayerData.h"
#include "game/presentation/Guide.h"
#include "game/presentation/TutorialController.h"
#include "game/presentation/TutorialManager.h"

class TutorialWorld {
public:
  // `prefsFile` empty: an in-memory store; else the store of that file's directory.
  explicit TutorialWorld(const std::filesystem::path& prefsFile = {}) {
    ResetStatics();
    engine::Scene::SetCurrent(&scene);
    player = prefsFile.empty() ? PlayerData::InMemory() : PlayerData::Open(prefsFile.parent_path());
    GameServices::Get().player = player.get();
    Analytics::SetInstance(&analytics);
  }
  ~TutorialWorld() {
    for (auto* r : scene.roots()) scene.DestroyImmediate(r);
    Analytics::SetInstance(nullptr);
    GameServices::Get().player = nullptr;
    ResetStatics();
    engine::Scene::SetCurrent(nullptr);
  }
  TutorialWorld(const TutorialWorld&) = delete;
  TutorialWorld& operator=(const TutorialWorld&) = delete;

  // Everything a game puts back at its start and end, as Game does.
  static void ResetStatics() { PerGame::ResetAll(); }

  // The manager as the scene configures it: the step list first, then enabled (which builds it).
  TutorialManager* MakeManager(int steps = SpecialData::kTutorialCount) {
    auto* obj = scene.CreateObject("TutorialManager");
    obj->SetActive(false);
    auto* m = obj->AddComponent<TutorialManager>();
    for (int i = 0; i < steps; ++i) m->tutorials.push_back({SpecialData::TutorialName(i)});
    obj->SetActive(true);
    return m;
  }

  // Puts the tutorial at a step as a stored save would.
  void StoreStep(int step) { Data::instance()->SetInt("Tutorial", step); }
  int StoredStep() { return Data::instance()->GetInt("Tutorial", -1); }

  void Advance(double seconds) {
    const long long frames = static_cast<long long>(seconds * 60.0 + 0.5);
    for (long long i = 0; i < frames; ++i) scene.Frame(1.f / 60.f);
  }

  engine::Scene scene;
  std::unique_ptr<PlayerData> player;
  RecordingAnalytics analytics;
};

// A controller whose four lists write what ran into `heard`.
struct RecordedController {
  TutorialController* controller = nullptr;
  std::vector<std::string> heard;

  RecordedController(engine::Scene& scene, int step, const std::string& name = "recorded") {
    auto* obj = scene.CreateObject(name);
    obj->SetActive(false);
    controller = obj->AddComponent<TutorialController>();
    controller->state = step;
    controller->inState.Add(engine::Delegate<void()>([this] { heard.push_back("inState"); }));
    controller->notState.Add(engine::Delegate<void()>([this] { heard.push_back("notState"); }));
    controller->tutorialState.Add(engine::Delegate<void()>([this] { heard.push_back("tutorialState"); }));
    controller->normalState.Add(engine::Delegate<void()>([this] { heard.push_back("normalState"); }));
    obj->SetActive(true);
  }
  RecordedController(const RecordedController&) = delete;
  RecordedController& operator=(const RecordedController&) = delete;
};
