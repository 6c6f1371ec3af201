/*
 * Exercises the small tools under the game: duration texts, JSON dates, singletons, the object
 * pool, delayed events, the period timer and saved numbers. Tests that need only objects make a
 * bare Scene current before adding components, and those that depend on time passing step it by
 * hand with Frame. The timer and saved-number tests start a whole game instead, because those
 * tools keep their values in its saved data. Singleton and EventManager hold process-wide state,
 * so their tests reset it first and last.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "DeviceRows.h"
#include "GameFixture.h"
#include "engine/core/Log.h"
#include "game/base/tools/Clock.h"
#include "game/base/tools/EventManager.h"
#include "game/base/tools/ObjectPool.h"
#include "game/base/tools/Singleton.h"
#include "game/base/tools/TimeHelper.h"
#include "game/online/Data.h"
#include "game/online/SaveNumber.h"
#include "game/online/Timer.h"

using namespace engine;
using Korvel::Tool::TimeHelper;

namespace {

// The rtl text lists the fields in reverse, each keeping its own digit order: 125 s is 2 min 5 s,
// so 02:05 becomes 05:02. Hours appear only in rtl and come last: 36001 s is 10 h 0 min 1 s,
// giving 01:00:10.
struct TimeCase {
  float seconds;
  std::string time, rtl;
};

TEST(TimeHelperTest, DurationTexts) {
  const std::vector<TimeCase> cases = {
      {125, "02:05", "05:02"},
      {3725, "02:05", "05:02"},        // the hour is dropped
      {0, "00:00", "00:00"},
      {59.9996f, "01:00", "00:01"},    // rounded to milliseconds first
      {36000, "00:00", "00:00"},       // exactly ten hours: no hour field
      {36001, "00:01", "01:00:10"},    // one second more
  };
  for (auto& c : cases) {
    EXPECT_EQ(TimeHelper::ConvertIntToTime(c.seconds), c.time) << c.seconds;
    EXPECT_EQ(TimeHelper::ConvertIntToTimeRTL(c.seconds), c.rtl) << c.seconds;
  }
  EXPECT_EQ(TimeHelper::ConvertIntToTime(3725), "02:05");
}

TEST(ClockTest, JsonDateRoundTripsAndRejectsGarbage) {
  auto now = Korvel::Tool::Clock::Now();
  std::string text = Korvel::Tool::ToJsonDate(now);
  ASSERT_EQ(text.front(), '"');
  Korvel::Tool::Clock::TimePoint back;
  ASSERT_TRUE(Korvel::Tool::FromJsonDate(text, back));
  // The text must therefore keep fractions of a second, not just whole ones.
  EXPECT_LT(std::chrono::abs(back - now), std::chrono::microseconds(1));
  // The surrounding quotes are optional when reading, though ToJsonDate writes them.
  EXPECT_TRUE(Korvel::Tool::FromJsonDate("2026-12-23T10:32:51Z", back));
  // Each text fails for its own reason: empty, no date at all, month 13, and a stray character
  // after the offset.
  for (const char* bad : {"", "yesterday", "\"2026-13-01T00:00:00Z\"", "2026-12-23T10:32:51+0330x"})
    EXPECT_FALSE(Korvel::Tool::FromJsonDate(bad, back)) << bad;
}

class Thing : public Korvel::Helper::Singleton::Singleton<Thing> {};

TEST(SingletonTest, SecondInstanceDestroysItselfAndLogs) {
  Thing::ResetStatics();
  Scene scene;
  Scene::SetCurrent(&scene);
  auto* first = scene.CreateObject("a")->AddComponent<Thing>();
  log::Capture cap;
  auto* secondObj = scene.CreateObject("b");
  secondObj->AddComponent<Thing>();
  EXPECT_TRUE(cap.Contains("[Singleton] trying to instantiate a second instance of singleton class."));
  // The duplicate is gone only once a frame has run, so it is looked up afterwards through its
  // object and no pointer from AddComponent is kept.
  scene.Frame(0.02f);
  EXPECT_EQ(secondObj->GetComponent<Thing>(), nullptr);
  EXPECT_EQ(Thing::Instance(), first);
  Thing::ResetStatics();
}

TEST(SingletonTest, AGoneInstanceReadsNullAndANewOneTakesItsPlace) {
  Thing::ResetStatics();
  Scene scene;
  Scene::SetCurrent(&scene);
  auto* firstObj = scene.CreateObject("a");
  firstObj->AddComponent<Thing>();
  ASSERT_NE(Thing::Instance(), nullptr);
  scene.Destroy(firstObj);
  scene.Frame(0.02f);
  EXPECT_EQ(Thing::Instance(), nullptr);
  EXPECT_FALSE(Thing::IsInitialized());
  auto* secondObj = scene.CreateObject("b");
  auto* second = secondObj->AddComponent<Thing>();
  // Gives a component wrongly taken for a duplicate the chance to be destroyed; without this frame
  // the next check would prove nothing.
  scene.Frame(0.02f);
  EXPECT_EQ(secondObj->GetComponent<Thing>(), second);  // not taken for a duplicate
  EXPECT_EQ(Thing::Instance(), second);
  Thing::ResetStatics();
}

// The pool asks GetState whether a copy is busy. Here busy means active, so hiding an item is what
// returns it to the pool.
class Item : public Cloneable<Item>, public Korvel::Tool::ObjectPoolInterface {
public:
  bool GetState() override { return gameObject().activeSelf(); }
  void Hide() override { gameObject().SetActive(false); }
};

TEST(ObjectPoolTest, ReusesFreeCopiesAndGrowsWhenAllAreBusy) {
  Scene scene;
  Scene::SetCurrent(&scene);
  auto* parent = scene.CreateObject("parent");
  auto* tmpl = scene.CreateObject("shell")->AddComponent<Item>();
  Korvel::Tool::ObjectPool<Item> pool(tmpl, &parent->transform, 2, false);
  pool.Init();
  EXPECT_FALSE(tmpl->gameObject().activeSelf());  // the template is hidden
  ASSERT_EQ(pool.Items.size(), 2u);
  EXPECT_EQ(pool.Items[0]->gameObject().name, "shell0");
  EXPECT_EQ(pool.Items[1]->gameObject().name, "shell1");

  Item* a = pool.EmptyObject();
  // Being active marks the copy as taken, so it has to happen before the next request, or b could
  // be the same object as a.
  a->gameObject().SetActive(true);
  Item* b = pool.EmptyObject();
  EXPECT_NE(a, b);
  b->gameObject().SetActive(true);
  // Both initial copies are busy, so the pool makes a third, counted in lengthExtraItem apart from
  // Items.
  Item* extra = pool.EmptyObject();
  EXPECT_EQ(pool.lengthExtraItem, 1);
  extra->gameObject().SetActive(true);
  extra->Hide();
  EXPECT_EQ(pool.EmptyObject(), extra);  // a hidden extra is reused before a new one is made
  EXPECT_EQ(pool.lengthExtraItem, 1);
  pool.HideAll();
  EXPECT_FALSE(a->GetState());
  pool.Clear();
  EXPECT_FALSE(pool.Inited);
  EXPECT_TRUE(pool.extraItem.empty());
}

TEST(EventManagerTest, DelayedEventsRunOnTheirFixedStepAndSaveFiresOnFocusLossQuitAndResume) {
  Scene scene;
  Scene::SetCurrent(&scene);
  Korvel::Tool::EventManager::ResetStatics();
  // No object was created by hand: the first call to instance() builds the manager together with
  // its object, so the scene must be current by then.
  auto* em = Korvel::Tool::EventManager::instance();
  ASSERT_NE(em, nullptr);
  EXPECT_EQ(em->gameObject().name, "EventManager");
  std::vector<std::string> ran;
  em->AddDelayEvent(0, Delegate<void()>([&] { ran.push_back("now"); }));
  em->AddDelayEvent(0.05f, Delegate<void()>([&] { ran.push_back("later"); }));
  // Kept in a variable so that the same delegate can be added and then removed. Its 0.01 s delay
  // would run out well before the last check, yet it never shows up in ran.
  Delegate<void()> removed([&] { ran.push_back("removed"); });
  em->AddDelayEvent(0.01f, removed);
  em->RemoveDelayEvent(removed);
  // Simulated time is 0.02 s at the first check and 0.06 s at the second, so the 0.05 s delay runs
  // out between them.
  scene.Frame(0.f);
  scene.Frame(0.02f);
  EXPECT_EQ(ran, (std::vector<std::string>{"now"}));
  scene.Frame(0.02f);
  scene.Frame(0.02f);
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "later"}));
  EXPECT_EQ(em->countEvent, 0);

  int saves = 0;
  em->Save.Add(Delegate<void()>([&] { ++saves; }));
  scene.SendApplicationFocus(true);
  EXPECT_EQ(saves, 0);
  // Four calls add up to three saves. The test's name counts focus loss, quit and resume, which
  // leaves the pause itself as the one that adds none.
  scene.SendApplicationFocus(false);
  scene.SendApplicationPause(true);
  scene.SendApplicationPause(false);
  scene.SendApplicationQuit();
  EXPECT_EQ(saves, 3);
  Korvel::Tool::EventManager::ResetStatics();
}

TEST(TimerTest, CatchesUpWholePeriodsSinceTheStoredStart) {
  TempDir dir;
  GameRun run(dir.path());
  auto* obj = run.scene().CreateObject("Reward");
  // Kept inactive until period is set, so the timer first becomes active with 60 already in place.
  obj->SetActive(false);
  auto* timer = obj->AddComponent<Korvel::Tool::Timer>();
  timer->period = 60;
  obj->SetActive(true);
  // Must be stored before Init reads it, under the object's name. A start 150 s ago with a 60 s
  // period holds two whole periods, reported in one call with 2, and puts the timer 30 s into the
  // third, with 30 s left.
  GameServices::Get().player->Set(save_keys::TimerStart, "Reward",
                                  Korvel::Tool::ToJsonDate(Korvel::Tool::Clock::Now() - std::chrono::seconds(150)));
  std::vector<int> calls;
  timer->Init(Delegate<void(int)>([&](int n) { calls.push_back(n); }));
  EXPECT_EQ(calls, (std::vector<int>{2}));
  EXPECT_NEAR(timer->timeRemind, 30, 1e-3);
  EXPECT_TRUE(timer->active);
  // The catch-up stored a new start time.
  Korvel::Tool::Clock::TimePoint stored;
  EXPECT_EQ(timer->Key(), "OldTimeReward");
  ASSERT_TRUE(Korvel::Tool::FromJsonDate(RunningRows().GetString("OldTimeReward", ""), stored));
  EXPECT_LT(std::chrono::abs(Korvel::Tool::Clock::Now() - stored), std::chrono::seconds(2));
  // Counting down in fixed steps calls back once per period.
  run.Advance(31);
  EXPECT_EQ(calls, (std::vector<int>{2, 1}));
}

TEST(SaveNumberTest, ReadsItsDefaultThenWhatWasWritten) {
  TempDir dir;
  GameRun run(dir.path());
  Korvel::Tool::Number::SaveNumber n;
  n.defaultValue = 2.5f;
  n.Init("speed");
  EXPECT_FLOAT_EQ(n.value(), 2.5f);
  n.setValue(7.75f);
  // Truncates rather than rounds: 7.75 gives 7, not 8.
  EXPECT_EQ(n.GetInt(), 7);
  // No default is set on this one, so 7.75 can only come from what the first object stored.
  Korvel::Tool::Number::SaveNumber again;
  again.Init("speed");
  EXPECT_FLOAT_EQ(again.value(), 7.75f);
}

}  // namespace
