/*
 * Checks how Event keeps and calls its subscribers, and what makes two delegates equal, since
 * removal depends on that. Handlers write to a shared vector, so one comparison shows both who was
 * called and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Delegate.h"

using namespace engine;

namespace {

// The id prefix tells objects apart and the "o" tells the two methods apart: "ao1" is a's Other
// called with 1.
struct Listener {
  std::vector<std::string>* out;
  std::string id;
  void On(int v) { out->push_back(id + std::to_string(v)); }
  void Other(int v) { out->push_back(id + "o" + std::to_string(v)); }
};

TEST(EventTest, InvokesInSubscriptionOrderAndRemovesByTargetAndOperation) {
  std::vector<std::string> out;
  Listener a{&out, "a"}, b{&out, "b"};
  Event<int> e;
  e.Add(&a, &Listener::On);
  e.Add(&b, &Listener::On);
  e.Add(&a, &Listener::Other);
  e.Invoke(1);
  EXPECT_EQ(out, (std::vector<std::string>{"a1", "b1", "ao1"}));
  out.clear();
  e.Remove(&a, &Listener::On);  // same object, same operation only
  e.Invoke(2);
  EXPECT_EQ(out, (std::vector<std::string>{"b2", "ao2"}));
  e.Remove(&b, &Listener::On);
  e.Remove(&a, &Listener::Other);
  EXPECT_TRUE(e.Empty());
  e.Remove(&a, &Listener::Other);  // removing what is not there is harmless
}

TEST(EventTest, RemoveTakesTheLastOfDuplicateSubscriptions) {
  std::vector<std::string> out;
  Listener a{&out, "a"};
  Event<int> e;
  e.Add(&a, &Listener::On);
  e.Add(&a, &Listener::On);
  e.Remove(&a, &Listener::On);
  // The two entries are equal, so the count shows just that one call to Remove takes one of them.
  EXPECT_EQ(e.Count(), 1u);
}

TEST(EventTest, ChangesDuringInvokeApplyFromTheNextInvoke) {
  std::vector<std::string> out;
  Event<int> e;
  Delegate<void(int)> second = [&](int v) { out.push_back("second" + std::to_string(v)); };
  Delegate<void(int)> first = [&](int v) {
    out.push_back("first" + std::to_string(v));
    // Invoke keeps to the subscribers it began with, so second still runs in this round and the
    // late handler does not.
    e.Remove(second);
    e.Add(Delegate<void(int)>([&](int w) { out.push_back("late" + std::to_string(w)); }));
  };
  e.Add(first);
  e.Add(second);
  e.Invoke(1);
  EXPECT_EQ(out, (std::vector<std::string>{"first1", "second1"}));
  out.clear();
  // Left in place, first would add another late handler during the next Invoke.
  e.Remove(first);
  e.Invoke(2);
  EXPECT_EQ(out, (std::vector<std::string>{"late2"}));
}

TEST(EventTest, LambdaCopiesAreEqualButTwoLambdasAreNot) {
  int n = 0;
  Delegate<void()> d = [&] { ++n; };
  Delegate<void()> copy = d;
  // Same text and captures as d, yet a separate delegate: equality follows copies, not what the
  // code does. Removing other therefore leaves d subscribed and n reaches 1.
  Delegate<void()> other = [&] { ++n; };
  EXPECT_TRUE(d == copy);
  EXPECT_FALSE(d == other);
  Event<> e;
  e.Add(d);
  e.Remove(other);
  e.Invoke();
  EXPECT_EQ(n, 1);
  e.Remove(copy);
  EXPECT_TRUE(e.Empty());
}

}  // namespace
