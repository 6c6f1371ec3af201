/*
 * Runs small scenes frame by frame and checks the order of component callbacks, fixed-step timing,
 * type searches, copying and transform arithmetic. Probe components write each callback into the
 * vector that g_trace points to, and the tests compare that trace with the expected sequence.
 * Creation and activation call back at once, whereas Start, the updates and deferred destruction
 * need a call to Frame. The trace therefore has to be emptied between phases to tell them apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"

using namespace engine;

namespace {

// While this is null, probes log nothing, so tests outside the fixture can use Probe without a
// trace. It points at a vector owned by the running test and has to be cleared before that vector
// goes away.
std::vector<std::string>* g_trace = nullptr;

class Probe : public Cloneable<Probe> {
public:
  std::string id = "p";
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void Update() override { Log("Update"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }

private:
  void Log(const char* what) {
    if (g_trace) g_trace->push_back(id + ":" + what);
  }
};

class LifecycleTest : public ::testing::Test {
protected:
  void SetUp() override { g_trace = &trace; }
  // The scene member is destroyed after TearDown, so any callbacks during its destruction find
  // null and write nothing.
  void TearDown() override { g_trace = nullptr; }
  // Returns the entries since the last call and leaves the trace empty, so each expectation covers
  // one phase only.
  std::vector<std::string> Take() { return std::exchange(trace, {}); }
  std::vector<std::string> trace;
  Scene scene{7};
};

TEST_F(LifecycleTest, AwakeAndEnableAtCreationStartBeforeFirstUpdate) {
  auto* o = scene.CreateObject("a");
  o->AddComponent<Probe>();
  EXPECT_EQ(Take(), (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
  scene.Frame(0.02f);
  // A frame of 0.02 s is exactly one fixed step, hence a single FixedUpdate, and it comes before
  // Update.
  EXPECT_EQ(Take(), (std::vector<std::string>{"p:Start", "p:FixedUpdate", "p:Update", "p:LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectDefersAwakeUntilActivated) {
  auto* o = scene.CreateObject("a");
  // The object has to be switched off before the component is added, or Awake would run at once.
  o->SetActive(false);
  o->AddComponent<Probe>();
  scene.Frame(0.02f);
  EXPECT_TRUE(Take().empty());
  o->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
}

TEST_F(LifecycleTest, ParentDeactivationDisablesChildrenAndReactivationEnablesThem) {
  auto* parent = scene.CreateObject("parent");
  auto* child = scene.CreateObject("child", &parent->transform);
  // The id is set after AddComponent returns, so Awake and OnEnable are logged under the default
  // "p". The Take below drops them.
  child->AddComponent<Probe>()->id = "c";
  Take();
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_EQ(Take(), (std::vector<std::string>{"c:OnDisable"}));
  scene.Frame(0.02f);
  EXPECT_TRUE(Take().empty());  // no Start or updates while inactive
  parent->SetActive(true);
  // Awake belongs to the first activation only and is not repeated. Start is still pending, as no
  // frame has run while the component was active.
  EXPECT_EQ(Take(), (std::vector<std::string>{"c:OnEnable"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
  auto* o = scene.CreateObject("a");
  o->AddComponent<Probe>();
  scene.Frame(0.02f);
  Take();
  // The reference does not keep the object alive; it turns false once the object is destroyed,
  // which makes the moment of destruction visible.
  Ref<GameObject> ref(o);
  scene.Destroy(o);
  EXPECT_TRUE(ref);  // still there until the frame ends
  scene.Frame(0.02f);
  EXPECT_FALSE(ref);
  auto t = Take();
  // Guards the size() - 2 index below, which would wrap round on a shorter trace. Only the last
  // two entries are checked, so updates logged earlier in the frame do not matter.
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[t.size() - 2], "p:OnDisable");
  EXPECT_EQ(t.back(), "p:OnDestroy");
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdatesButObjectStaysActive) {
  auto* o = scene.CreateObject("a");
  auto* p = o->AddComponent<Probe>();
  scene.Frame(0.02f);
  Take();
  p->SetEnabled(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"p:OnDisable"}));
  scene.Frame(0.02f);
  EXPECT_TRUE(Take().empty());
}

TEST(TimeTest, FixedStepsAccumulateScaledTime) {
  Scene scene;
  int fixed = 0;
  struct Counter : Component {
    int* n;
    explicit Counter(int* c) : n(c) {}
    void FixedUpdate() override { ++*n; }
  };
  scene.CreateObject("c")->AddComponent<Counter>(&fixed);
  scene.Frame(0.f);  // runs Start
  // Sixty frames of 1/60 s add up to 1 s, and 1 / 0.02 gives 50 steps, though no single frame is a
  // whole number of steps long.
  for (int i = 0; i < 60; ++i) scene.Frame(1.f / 60.f);
  EXPECT_EQ(fixed, 50);  // one second of 0.02 s steps
  // At scale 0 the scaled clock stays at 1 s while the unscaled one runs on to 2 s, and no fixed
  // step is due.
  scene.time.timeScale = 0;
  for (int i = 0; i < 60; ++i) scene.Frame(1.f / 60.f);
  EXPECT_EQ(fixed, 50);
  EXPECT_NEAR(scene.time.time, 1.0, 1e-4);
  EXPECT_NEAR(scene.time.unscaledTime, 2.0, 1e-4);
  scene.time.timeScale = 2;
  // Thirty frames are half a second, doubled by the scale to 1 s, which adds another 50 steps.
  for (int i = 0; i < 30; ++i) scene.Frame(1.f / 60.f);
  EXPECT_EQ(fixed, 100);
}

TEST(TimeTest, AStallIsCappedSoCatchUpIsBounded) {
  Scene scene;
  int fixed = 0;
  struct Counter : Component {
    int* n;
    explicit Counter(int* c) : n(c) {}
    void FixedUpdate() override { ++*n; }
  };
  scene.CreateObject("c")->AddComponent<Counter>(&fixed);
  scene.Frame(5.f);
  // Uncapped, 5 s would need 250 steps of 0.02 s. Seventeen steps are at most 0.34 s of catch-up.
  EXPECT_LE(fixed, 17);
}

TEST(FindTest, FindObjectsOfTypeIncludesInactiveOnlyWhenAsked) {
  Scene scene;
  auto* a = scene.CreateObject("a");
  a->AddComponent<Probe>();
  auto* b = scene.CreateObject("b");
  b->AddComponent<Probe>();
  b->SetActive(false);
  EXPECT_EQ(scene.FindObjectsOfType<Probe>().size(), 1u);
  EXPECT_EQ(scene.FindObjectsOfType<Probe>(true).size(), 2u);
  EXPECT_EQ(scene.Find("b"), nullptr);
  EXPECT_EQ(scene.Find("a"), a);
}

// The per-type list is kept between calls: it must follow every change made after it was listed,
// in creation order, and never hand back a destroyed component.
TEST(FindTest, FindObjectsOfTypeFollowsComponentsMadeAndDestroyedAfterItWasListed) {
  Scene scene;
  // Searches again on each call, so every comparison goes through the kept list after the latest
  // change. Inactive probes are included.
  auto ids = [&] {
    std::vector<std::string> out;
    for (auto* p : scene.FindObjectsOfType<Probe>(true)) out.push_back(p->id);
    return out;
  };
  auto make = [&](const char* id) {
    auto* o = scene.CreateObject(id);
    o->AddComponent<Probe>()->id = id;
    return o;
  };
  auto* a = make("a");
  EXPECT_EQ(ids(), std::vector<std::string>({"a"}));
  auto* b = make("b");
  make("c");
  EXPECT_EQ(ids(), std::vector<std::string>({"a", "b", "c"}));
  scene.DestroyImmediate(b);
  EXPECT_EQ(ids(), std::vector<std::string>({"a", "c"}));
  make("d");
  // Only the component is destroyed. Object a lives on and takes the new probe "a2" further down,
  // which then sorts last because it is the newest.
  scene.Destroy(a->GetComponent<Probe>());
  scene.Frame(0.02f);  // destroys at the end of the frame
  EXPECT_EQ(ids(), std::vector<std::string>({"c", "d"}));
  // Another component on an object already listed is found too, after the older ones.
  a->AddComponent<Probe>()->id = "a2";
  EXPECT_EQ(ids(), std::vector<std::string>({"c", "d", "a2"}));
  // A null scene leaves the old objects gone and nothing in their place, so the list must be empty
  // and must fill again from there.
  scene.LoadScene(nullptr);
  EXPECT_TRUE(ids().empty());
  make("e");
  EXPECT_EQ(ids(), std::vector<std::string>({"e"}));
}

class Holder : public Cloneable<Holder> {
public:
  Transform* target = nullptr;
  int value = 0;
  // Runs on the copy, whose target still holds the pointer from the original. Remap swaps it for
  // the copied counterpart, or gives it back unchanged if it lies outside the copied tree.
  void RemapReferences(const CloneMap& map) override { target = map.Remap(target); }
};

TEST(InstantiateTest, DeepCopiesTheTreeAndRemapsInnerReferences) {
  Scene scene;
  auto* root = scene.CreateObject("unit");
  auto* gun = scene.CreateObject("gun", &root->transform);
  gun->transform.localPosition = {1, 2, 0};
  auto* h = root->AddComponent<Holder>();
  h->target = &gun->transform;
  h->value = 42;
  auto* outside = scene.CreateObject("outside");
  auto* h2 = gun->AddComponent<Holder>();
  h2->target = &outside->transform;

  auto* copy = scene.Instantiate(*root);
  ASSERT_NE(copy, root);
  EXPECT_EQ(copy->name, "unit(Clone)");
  auto* ch = copy->GetComponent<Holder>();
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ch->value, 42);
  ASSERT_EQ(copy->transform.childCount(), 1u);
  EXPECT_EQ(ch->target, copy->transform.GetChild(0));
  EXPECT_EQ(ch->target->localPosition, (Vec3{1, 2, 0}));
  // A reference outside the copied tree keeps pointing at the original.
  EXPECT_EQ(copy->transform.GetChild(0)->gameObject().GetComponent<Holder>()->target, &outside->transform);
}

TEST(InstantiateTest, InactiveTemplateGivesAnInactiveCopyWithoutAwake) {
  std::vector<std::string> trace;
  // This test has no fixture, so it sets the pointer itself and clears it at the end, before the
  // local vector goes out of scope.
  g_trace = &trace;
  Scene scene;
  auto* t = scene.CreateObject("t");
  t->SetActive(false);
  t->AddComponent<Probe>();
  auto* c = scene.Instantiate(*t);
  EXPECT_FALSE(c->activeSelf());
  EXPECT_TRUE(trace.empty());
  c->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
  g_trace = nullptr;
}

TEST(TransformTest, WorldPositionThroughRotatedScaledParent) {
  Scene scene;
  auto* p = scene.CreateObject("p");
  p->transform.localPosition = {10, 0, 0};
  p->transform.localRotation = 90;
  p->transform.localScale = {2, 2, 1};
  auto* c = scene.CreateObject("c", &p->transform);
  c->transform.localPosition = {1, 0, 0};
  // Scale, rotation and offset apply in that order: (1, 0) doubles to (2, 0), turns by 90 degrees
  // to (0, 2) and moves to (10, 2).
  Vec3 w = c->transform.position();
  EXPECT_NEAR(w.x, 10, 1e-5);
  EXPECT_NEAR(w.y, 2, 1e-5);
  // The same steps backwards: (12, 0) minus (10, 0) is (2, 0), turned back it is (0, -2), and
  // halved it is (0, -1).
  c->transform.SetPosition({12, 0, 0});
  EXPECT_NEAR(c->transform.localPosition.x, 0, 1e-5);
  EXPECT_NEAR(c->transform.localPosition.y, -1, 1e-5);
  // Re-parenting keeps the world position.
  c->transform.SetParent(nullptr, true);
  EXPECT_NEAR(c->transform.position().x, 12, 1e-5);
  EXPECT_EQ(p->transform.childCount(), 0u);
}

}  // namespace
