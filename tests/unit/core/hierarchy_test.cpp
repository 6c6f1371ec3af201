// activeInHierarchy is a cached flag; these tests hold it to the plain rule (the object and every
// parent up the chain are active) through activation, reparenting, creation and copying.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/Scene.h"

using namespace engine;

namespace {

// Works the answer out afresh from the activeSelf flags, so it shares nothing with the cached
// value it is compared to. The walk starts at the object's own transform, so its own flag counts
// too, and a root ends the loop through its null parent.
bool WalkedActive(const GameObject& o) {
  for (const Transform* t = &o.transform; t; t = t->parent())
    if (!t->gameObject().activeSelf()) return false;
  return true;
}

// Counts the callbacks instead of reading a flag, which shows a repeated or lost one even when the
// final state is right.
class Counter : public Cloneable<Counter> {
public:
  int enables = 0, disables = 0;
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

class HierarchyTest : public ::testing::Test {
protected:
  Scene scene{3};
  // Holds the components to the same rule, with their own enabled flag as the extra condition. The
  // checks are EXPECTs, so one stale object does not hide the others, and each failure carries the
  // object's name.
  void ExpectAgrees(const std::vector<GameObject*>& objs) {
    for (auto* o : objs) {
      EXPECT_EQ(o->activeInHierarchy(), WalkedActive(*o)) << o->name;
      for (auto& c : o->components()) EXPECT_EQ(c->isActiveAndEnabled(), c->enabled() && WalkedActive(*o)) << o->name;
    }
  }
};

TEST_F(HierarchyTest, NestedDeactivationOnlyLiftsWhenEveryParentIsActive) {
  auto* a = scene.CreateObject("a");
  auto* b = scene.CreateObject("b", &a->transform);
  auto* c = scene.CreateObject("c", &b->transform);
  auto* counter = c->AddComponent<Counter>();
  a->SetActive(false);
  // b is already inactive through a, so this changes only its own flag and must not send c a
  // second OnDisable.
  b->SetActive(false);
  EXPECT_FALSE(c->activeInHierarchy());
  a->SetActive(true);  // b still holds c down
  EXPECT_FALSE(b->activeInHierarchy());
  EXPECT_FALSE(c->activeInHierarchy());
  EXPECT_FALSE(counter->isActiveAndEnabled());
  b->SetActive(true);
  EXPECT_TRUE(c->activeInHierarchy());
  EXPECT_TRUE(counter->isActiveAndEnabled());
  // One enable came from AddComponent on an active object and one from b lifting. Reactivating a
  // alone sent none, because b was still off.
  EXPECT_EQ(counter->enables, 2);
  EXPECT_EQ(counter->disables, 1);
}

TEST_F(HierarchyTest, ReparentingCarriesTheNewParentsState) {
  auto* off = scene.CreateObject("off");
  off->SetActive(false);
  auto* on = scene.CreateObject("on");
  auto* child = scene.CreateObject("child", &on->transform);
  auto* grandchild = scene.CreateObject("grandchild", &child->transform);
  auto* counter = grandchild->AddComponent<Counter>();

  // Only child is moved, but the change has to travel down to the counter on grandchild, two
  // levels below the inactive object.
  child->transform.SetParent(&off->transform);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_FALSE(grandchild->activeInHierarchy());
  EXPECT_EQ(counter->disables, 1);

  child->transform.SetParent(nullptr);
  EXPECT_TRUE(grandchild->activeInHierarchy());
  EXPECT_EQ(counter->enables, 2);

  // Made below an inactive parent: inactive from the start, active once moved out.
  auto* late = scene.CreateObject("late", &off->transform);
  EXPECT_FALSE(late->activeInHierarchy());
  // The second argument is false here and left out in the moves above; the active state has to
  // follow the new parent either way.
  late->transform.SetParent(&on->transform, false);
  EXPECT_TRUE(late->activeInHierarchy());
}

TEST_F(HierarchyTest, CopiesKeepTheStateOfEachObject) {
  auto* root = scene.CreateObject("root");
  auto* hidden = scene.CreateObject("hidden", &root->transform);
  auto* below = scene.CreateObject("below", &hidden->transform);
  below->AddComponent<Counter>();
  hidden->SetActive(false);
  auto* parentOff = scene.CreateObject("parentOff");
  parentOff->SetActive(false);

  GameObject* copy = scene.Instantiate(*root);
  // The null check lets the ASSERT below report a missing child instead of the test crashing on
  // it.
  GameObject* copyHidden = copy->transform.Find("hidden") ? &copy->transform.Find("hidden")->gameObject() : nullptr;
  ASSERT_NE(copyHidden, nullptr);
  GameObject* copyBelow = &copyHidden->transform.GetChild(0)->gameObject();
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_FALSE(copyHidden->activeInHierarchy());
  // below was never switched off itself. Its copy is inactive only because the copy of hidden kept
  // its own flag off.
  EXPECT_FALSE(copyBelow->activeInHierarchy());
  EXPECT_FALSE(copyBelow->GetComponent<Counter>()->isActiveAndEnabled());

  GameObject* under = scene.Instantiate(*root, &parentOff->transform);
  EXPECT_FALSE(under->activeInHierarchy());
  GameObject* kept = scene.Instantiate(*root, &parentOff->transform, true);
  EXPECT_FALSE(kept->activeInHierarchy());
  // The copies were held down by the parent alone, their own flags being on, so switching the
  // parent on is enough to lift both.
  parentOff->SetActive(true);
  EXPECT_TRUE(under->activeInHierarchy());
  EXPECT_TRUE(kept->activeInHierarchy());
  ExpectAgrees({copy, copyHidden, copyBelow, under, kept, &under->transform.GetChild(0)->gameObject()});
}

TEST_F(HierarchyTest, AChildTakenOutOfADestroyedParentLivesOn) {
  auto* parent = scene.CreateObject("parent");
  auto* child = scene.CreateObject("child", &parent->transform);
  auto* counter = child->AddComponent<Counter>();
  scene.Destroy(parent);
  // Destroy waits for the end of the frame, so child can still leave the doomed tree before the
  // frame removes it.
  child->transform.SetParent(nullptr);
  scene.Frame(0.02f);
  Ref<GameObject> ref(child);
  ASSERT_TRUE(ref);
  EXPECT_TRUE(child->activeInHierarchy());
  EXPECT_TRUE(counter->isActiveAndEnabled());
  // Both the old parent and the root level were active, so the move must not send a disable
  // followed by an enable.
  EXPECT_EQ(counter->disables, 0);
}

// Random activation and reparenting over a small forest; after every change the cached flag of
// every object must match the walk up its chain.
TEST_F(HierarchyTest, RandomChangesNeverLeaveAStaleFlag) {
  std::vector<GameObject*> objs;
  for (int i = 0; i < 10; ++i) {
    // Builds chains of three: 0, 3, 6 and 9 are roots, 1 hangs under 0 and 2 under 1, and so on,
    // with 9 alone.
    Transform* parent = i > 0 && i % 3 != 0 ? &objs[static_cast<size_t>(i - 1)]->transform : nullptr;
    objs.push_back(scene.CreateObject("o" + std::to_string(i), parent));
    objs.back()->AddComponent<Counter>();
  }
  std::mt19937 rnd(11);
  std::uniform_int_distribution<int> pick(0, 9), coin(0, 2);
  for (int step = 0; step < 400; ++step) {
    GameObject* o = objs[static_cast<size_t>(pick(rnd))];
    switch (coin(rnd)) {
      case 0: o->SetActive(!o->activeSelf()); break;
      // The pick can be o itself or one of its descendants. The test relies on SetParent not
      // closing a loop then, since the walk in WalkedActive ends only at an inactive object or a
      // root.
      case 1: o->transform.SetParent(&objs[static_cast<size_t>(pick(rnd))]->transform, step % 2 == 0); break;
      default: o->transform.SetParent(nullptr); break;
    }
    ExpectAgrees(objs);
    // Stops at the first bad step, because later steps would only repeat the failure and bury the
    // step number.
    if (HasFailure()) {
      ADD_FAILURE() << "after step " << step;
      return;
    }
  }
  // Every enable was paired with the activation it followed.
  for (auto* o : objs) {
    auto* c = o->GetComponent<Counter>();
    // AddComponent on an active object gave the first enable, so an active object ends one ahead
    // and an inactive one ends level, however often it was toggled.
    EXPECT_EQ(c->enables - c->disables, o->activeInHierarchy() ? 1 : 0) << o->name;
  }
}

}  // namespace
