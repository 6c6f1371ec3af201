// The tutorial's step rules: which Next calls advance, what is sent and stored, and what each
// registered object hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "TutorialWorld.h"
#include "engine/core/Log.h"
#include "game/presentation/TutorialNext.h"

namespace {

using Step = SpecialData::Tutorial;

// The manager accepts a Next only when its argument equals the current step; any other value must
// leave state, store, analytics and listeners untouched. StoreStep has to come before MakeManager,
// because the manager reads the stored step when it is built.
TEST(TutorialSteps, NextAdvancesOnlyFromTheCurrentStep) {
  TutorialWorld w;
  w.StoreStep(4);
  auto* m = w.MakeManager();
  ASSERT_EQ(m->state, 4);
  RecordedController later(w.scene, 5);
  // Registering already told the controller the current step, so that record is dropped to leave
  // only what Next causes.
  later.heard.clear();

  // Covers the following step, the previous one, the first and the last, so neither skipping ahead
  // nor repeating a finished step works.
  for (int other : {5, 3, 0, 16}) {
    m->Next(other);
    EXPECT_EQ(m->state, 4) << other;
  }
  EXPECT_TRUE(w.analytics.events().empty());
  EXPECT_TRUE(later.heard.empty());  // nobody was told anything
  EXPECT_EQ(w.StoredStep(), 4);

  m->Next(Step::Wait_Attack);
  EXPECT_EQ(m->state, 5);
  // The event carries the number and name of the step just completed, 4, while the store already
  // holds the new one, 5.
  EXPECT_EQ(w.analytics.DesignEventIds(), std::vector<std::string>{"Tutorial:4_Wait_Attack"});
  EXPECT_EQ(w.StoredStep(), 5);
  EXPECT_EQ(later.heard, (std::vector<std::string>{"inState", "normalState"}));
}

// A merge battle's end offers Three_GameOver, Sec_GameOver, First_GameOver in this order, so
// each end completes at most one of them.
void BattleEnd() {
  // The order runs from the latest step to the earliest. From step 8, the first two calls do not
  // match and the third moves to 9. In ascending order a single battle end would run 8 to 9, 9 to
  // 10 and 10 to 11.
  TutorialNext(static_cast<int>(Step::Three_GameOver));
  TutorialNext(static_cast<int>(Step::Sec_GameOver));
  TutorialNext(static_cast<int>(Step::First_GameOver));
}

TEST(TutorialSteps, ABattleEndCompletesAtMostOneGameOverStep) {
  struct Case {
    int from;
    int to;
    std::vector<std::string> events;
  };
  // 7 and 11 lie just outside the three game-over steps, so a battle end there must change nothing
  // and send nothing.
  const Case cases[] = {
      {8, 9, {"Tutorial:8_First_GameOver"}},
      {9, 10, {"Tutorial:9_Sec_GameOver"}},
      {10, 11, {"Tutorial:10_Three_GameOver"}},
      {7, 7, {}},
      {11, 11, {}},
  };
  for (const auto& c : cases) {
    TutorialWorld w;
    w.StoreStep(c.from);
    auto* m = w.MakeManager();
    BattleEnd();
    EXPECT_EQ(m->state, c.to) << "from " << c.from;
    EXPECT_EQ(w.analytics.DesignEventIds(), c.events) << "from " << c.from;
  }
}

TEST(TutorialSteps, ThreeBattleEndsCompleteTheThreeGameOverStepsInTurn) {
  TutorialWorld w;
  w.StoreStep(8);
  auto* m = w.MakeManager();
  BattleEnd();
  BattleEnd();
  BattleEnd();
  BattleEnd();  // a fourth end finds the card step and leaves it alone
  // The ends go 8 to 9, 9 to 10 and 10 to 11; the fourth matches none of the three steps.
  EXPECT_EQ(m->state, 11);
  EXPECT_EQ(w.analytics.DesignEventIds(),
            (std::vector<std::string>{"Tutorial:8_First_GameOver", "Tutorial:9_Sec_GameOver", "Tutorial:10_Three_GameOver"}));
}

TEST(TutorialSteps, AControllerHearsItsListsByHowTheCurrentStepCompares) {
  TutorialWorld w;
  auto* m = w.MakeManager();
  RecordedController six(w.scene, 6);
  // Registration tells it the current step at once.
  EXPECT_EQ(six.heard, (std::vector<std::string>{"notState", "tutorialState"}));
  // Stops one short of the step count because Next on the last step does not advance, so the check
  // on the state would no longer describe a change.
  for (int step = 0; step < SpecialData::kTutorialCount - 1; ++step) {
    ASSERT_EQ(m->state, step);
    six.heard.clear();
    m->Next(step);
    const int now = step + 1;
    // Two choices are combined: inState fires only on the controller's own step and notState
    // otherwise, while tutorialState fires before that step and normalState from it onwards. For
    // controller 6, step 5 gives notState and tutorialState, 6 gives inState and normalState, and
    // 7 gives notState and normalState.
    const std::vector<std::string> expected = now < 6    ? std::vector<std::string>{"notState", "tutorialState"}
                                              : now == 6 ? std::vector<std::string>{"inState", "normalState"}
                                                         : std::vector<std::string>{"notState", "normalState"};
    EXPECT_EQ(six.heard, expected) << "at step " << now;
  }
}

TEST(TutorialSteps, TheLastStepLogsAndKeepsTheStep) {
  TutorialWorld w;
  w.StoreStep(16);
  auto* m = w.MakeManager();
  RecordedController end(w.scene, 16);
  end.heard.clear();
  // The capture must exist before Next is called, or the message would be missed.
  engine::log::Capture cap;
  m->Next(Step::End);
  EXPECT_TRUE(cap.Contains("Edn Tutorial"));
  EXPECT_EQ(m->state, 16);
  EXPECT_EQ(w.StoredStep(), 16);
  // Completing the last step is still reported once, although neither the state nor the store
  // moves.
  EXPECT_EQ(w.analytics.DesignEventIds(), std::vector<std::string>{"Tutorial:16_End"});
  EXPECT_TRUE(end.heard.empty());  // the step did not change, so nobody is told again
}

TEST(TutorialSteps, TheLengthOfTheStepListMarksTheLastStep) {
  TutorialWorld w;
  // With a list of three steps the last is 2, whatever the step enum goes up to.
  auto* m = w.MakeManager(3);
  m->Next(0);
  m->Next(1);
  engine::log::Capture cap;
  m->Next(2);
  EXPECT_TRUE(cap.Contains("Edn Tutorial"));
  EXPECT_EQ(m->state, 2);
  m->Next(3);  // beyond the list: not the current step
  // Steps 0, 1 and 2 each sent one event; the call with 3 was ignored and added none.
  EXPECT_EQ(w.analytics.DesignEventIds().size(), 3u);
}

TEST(TutorialSteps, UpdatesTellTheCurrentStepsObjectsLast) {
  TutorialWorld w;
  w.StoreStep(5);
  auto* m = w.MakeManager();
  std::vector<int> order;
  // Registered in a shuffled order, so the slot order has to come from the manager.
  for (int step : {16, 5, 0, 9, 4, 6, 12}) {
    auto* obj = w.scene.CreateObject("c" + std::to_string(step));
    auto* c = obj->AddComponent<TutorialController>();
    // The object is switched off while its step and lists are filled in, so that switching it on
    // registers it under the right step with its callbacks in place.
    obj->SetActive(false);
    c->state = step;
    // Both lists record the same number, so each object leaves one entry per update whether or not
    // it is its turn. The step is captured by value because the loop variable is gone when the
    // callback runs.
    c->inState.Add(engine::Delegate<void()>([&order, step] { order.push_back(step); }));
    c->notState.Add(engine::Delegate<void()>([&order, step] { order.push_back(step); }));
    obj->SetActive(true);
  }
  // Drops the entries made while registering, leaving just the order of one update.
  order.clear();
  m->CallUpdateAction();
  // Slots run in ascending order except that the current step, 5, is held back to the end, so its
  // objects have the last word over anything the others changed.
  EXPECT_EQ(order, (std::vector<int>{0, 4, 6, 9, 12, 16, 5}));
}

TEST(TutorialSteps, ADisabledControllerHearsNothingUntilItComesBack) {
  TutorialWorld w;
  auto* m = w.MakeManager();
  RecordedController two(w.scene, 2);
  two.controller->gameObject().SetActive(false);
  two.heard.clear();
  // The step goes from 0 to 2, the controller's own, while it is off. On its return it is told the
  // current step once, not the changes it missed.
  m->Next(0);
  m->Next(1);
  EXPECT_TRUE(two.heard.empty());
  two.controller->gameObject().SetActive(true);
  EXPECT_EQ(two.heard, (std::vector<std::string>{"inState", "normalState"}));
}

TEST(TutorialSteps, AnObjectsOwnNextCompletesOnlyItsStep) {
  TutorialWorld w;
  auto* m = w.MakeManager();
  RecordedController start(w.scene, 0);
  RecordedController card(w.scene, 12);
  // A controller passes its own step to the manager, so 12 is refused while the state is 0, and
  // the controller for 0 then moves it to 1.
  card.controller->Next();  // not its turn
  EXPECT_EQ(m->state, 0);
  start.controller->Next();
  EXPECT_EQ(m->state, 1);
}

TEST(TutorialSteps, ARestartRestoresTheStoredStep) {
  TempDir dir;
  const auto file = dir.path() / "prefs.sqlite3";
  {
    // The inner scope destroys the first world before the second opens the same file, so the step
    // can only come from the disk.
    TutorialWorld w(file);
    auto* m = w.MakeManager();
    for (int s = 0; s < 3; ++s) m->Next(s);
    ASSERT_EQ(m->state, 3);
    Data::instance()->Save(0);  // what the game's saves do (no currencies in this world)
  }
  TutorialWorld w(file);
  auto* m = w.MakeManager();
  EXPECT_EQ(m->state, 3);
  RecordedController three(w.scene, 3);
  EXPECT_EQ(three.heard, (std::vector<std::string>{"inState", "normalState"}));
}

TEST(TutorialSteps, AStoredStepOutsideTheListIsBroughtBackIntoIt) {
  struct Case {
    int stored;
    int state;
  };
  for (Case c : {Case{40, 16}, Case{-3, 0}, Case{16, 16}}) {
    TutorialWorld w;
    w.StoreStep(c.stored);
    // The capture starts before the manager is built, since that is when the stored step is read
    // and corrected.
    engine::log::Capture cap;
    auto* m = w.MakeManager();
    EXPECT_EQ(m->state, c.state) << c.stored;
    // The message must appear exactly when the value was changed: 40 becomes 16 and -3 becomes 0
    // with a message, while 16 is valid and stays silent.
    EXPECT_EQ(cap.Contains("outside"), c.stored != c.state) << c.stored;
  }
}

TEST(TutorialSteps, TheManagerIsBuiltOnceHoweverOftenItIsInitialised) {
  TutorialWorld w;
  w.StoreStep(2);
  auto* m = w.MakeManager();
  m->Next(2);
  // The manager is at 3 by now, so a second read of the store would show up as state 9.
  w.StoreStep(9);  // a later Init must not read the store again
  m->Init();
  m->gameObject().SetActive(false);
  m->gameObject().SetActive(true);
  EXPECT_EQ(m->state, 3);
  // One slot per step, 0 to 16; repeated initialisation must not append more.
  EXPECT_EQ(m->updateAction.size(), 17u);
}

}  // namespace
