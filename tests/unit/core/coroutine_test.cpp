/*
 * Drives coroutines on a bare Scene by stepping frames by hand and checks when each kind of wait
 * lets them go on. Runner's routines append to a trace after their waits, so the order and the
 * frame of each resumption can be read from it. StartCoroutine runs a routine up to its first
 * wait; after that it moves on only through Scene::Frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Scene.h"

using namespace engine;

namespace {

class Runner : public Component {
public:
  std::vector<std::string> trace;
  Coroutine Waits() {
    trace.push_back("start");
    co_await WaitForSeconds(0.5f);
    trace.push_back("after 0.5");
    co_await NextFrame();
    trace.push_back("next frame");
    co_await WaitForEndOfFrame();
    trace.push_back("end of frame");
  }
  Coroutine Real() {
    co_await WaitForSecondsRealtime(1.f);
    trace.push_back("real");
  }
  bool flag = false;
  Coroutine Until() {
    // The condition reads the member through this, so a change to flag made between frames is seen
    // at the next check.
    co_await WaitUntil([this] { return flag; });
    trace.push_back("until");
  }
  Coroutine Child() {
    co_await WaitForSeconds(0.1f);
    trace.push_back("child");
  }
  Coroutine Parent() {
    // The parent stays suspended until the child has finished, so "child" always comes before
    // "parent" in the trace.
    co_await Run(Child());
    trace.push_back("parent");
  }
  Coroutine AwaitValue(AsyncResult<int> r) {
    int v = co_await Await(r);
    trace.push_back("value " + std::to_string(v));
  }
};

struct CoroutineTest : ::testing::Test {
  Scene scene;
  Runner* r = nullptr;
  void SetUp() override { r = scene.CreateObject("r")->AddComponent<Runner>(); }
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) scene.Frame(dt);
  }
};

TEST_F(CoroutineTest, RunsAtOnceUntilTheFirstWaitThenWaitsScaledSeconds) {
  r->StartCoroutine(r->Waits());
  EXPECT_EQ(r->trace, (std::vector<std::string>{"start"}));
  // Four frames of 0.1 s make 0.4 s, still short of the 0.5 s wait.
  Frames(4);
  EXPECT_EQ(r->trace.size(), 1u);
  Frames(1);  // 0.5 s reached
  EXPECT_EQ(r->trace.back(), "after 0.5");
  Frames(1);
  ASSERT_EQ(r->trace.size(), 4u);
  EXPECT_EQ(r->trace[2], "next frame");
  EXPECT_EQ(r->trace[3], "end of frame");  // same frame, after rendering
}

TEST_F(CoroutineTest, ScaledWaitStopsWithTimeScaleZeroRealWaitDoesNot) {
  scene.time.timeScale = 0;
  r->StartCoroutine(r->Waits());
  r->StartCoroutine(r->Real());
  // Twenty frames of 0.1 s pass 2 unscaled seconds, enough for the 1 s real wait, while the scaled
  // clock stays at zero.
  Frames(20);
  EXPECT_EQ(r->trace, (std::vector<std::string>{"start", "real"}));
}

TEST_F(CoroutineTest, WaitUntilAndNestedRoutines) {
  r->StartCoroutine(r->Until());
  r->StartCoroutine(r->Parent());
  Frames(2);
  EXPECT_EQ(r->trace, (std::vector<std::string>{"child", "parent"}));
  r->flag = true;
  Frames(1);
  EXPECT_EQ(r->trace.back(), "until");
}

TEST_F(CoroutineTest, DeactivationStopsRoutines) {
  r->StartCoroutine(r->Waits());
  // Switching the object off drops its routines for good; switching it on again does not resume
  // them, though ten frames would cover the 0.5 s wait.
  r->gameObject().SetActive(false);
  r->gameObject().SetActive(true);
  Frames(10);
  EXPECT_EQ(r->trace, (std::vector<std::string>{"start"}));
  EXPECT_EQ(scene.runningCoroutines(), 0u);
}

TEST_F(CoroutineTest, DestroyingTheOwnerEndsRoutinesSafely) {
  r->StartCoroutine(r->Waits());
  scene.Destroy(&r->gameObject());
  Frames(10);
  // Only the scene is asked here, because r points to a destroyed component by now.
  EXPECT_EQ(scene.runningCoroutines(), 0u);
}

TEST_F(CoroutineTest, AsyncResultResolvedFromAWorkerResumesOnTheMainThread) {
  AsyncResult<int> result;
  r->StartCoroutine(r->AwaitValue(result));
  // The worker just posts; the posted call resolves the result when the scene runs its dispatcher
  // in Frame. The captured copy shares its state with the awaited result. The empty trace after
  // join shows that posting alone resumes nothing.
  std::thread worker([&] { scene.dispatcher.Post([result]() mutable { result.Resolve(7); }); });
  worker.join();
  EXPECT_TRUE(r->trace.empty());
  Frames(1);
  EXPECT_EQ(r->trace, (std::vector<std::string>{"value 7"}));
}

}  // namespace
