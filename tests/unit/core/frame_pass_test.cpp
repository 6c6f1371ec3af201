// The frame's passes call every component that was in the scene when the pass began and is live
// (started, enabled, active, not destroyed) when its turn comes, in order, even when an earlier
// callback of the same pass activates, deactivates, enables, disables, adds or destroys things.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"

using namespace engine;

namespace {

std::vector<std::string>* g_calls = nullptr;

class Step : public Cloneable<Step> {
public:
  std::string id;
  std::function<void()> onUpdate;  // runs inside this component's Update
  void Update() override {
    g_calls->push_back(id);
    if (onUpdate) onUpdate();
  }
  void FixedUpdate() override { g_calls->push_back("fixed:" + id); }
};

class FramePassTest : public ::testing::Test {
protected:
  void SetUp() override { g_calls = &calls; }
  void TearDown() override { g_calls = nullptr; }
  Step* Add(const std::string& id, Transform* parent = nullptr) {
    auto* s = scene.CreateObject(id, parent)->AddComponent<Step>();
    s->id = id;
    return s;
  }
  // The Update calls of one frame (fixed steps left out).
  std::vector<std::string> Frame() {
    calls.clear();
    scene.Frame(0.02f);
    std::vector<std::string> out;
    for (auto& c : calls)
      if (c.rfind("fixed:", 0) != 0) out.push_back(c);
    return out;
  }
  using V = std::vector<std::string>;
  std::vector<std::string> calls;
  Scene scene{1};
};

TEST_F(FramePassTest, ChangesMadeInsideAPassCountForTheRestOfIt) {
  Step* a = Add("a");
  Step* b = Add("b");
  Step* c = Add("c");
  Step* d = Add("d");
  EXPECT_EQ(Frame(), (V{"a", "b", "c", "d"}));  // started and updated in their first frame
  EXPECT_EQ(Frame(), (V{"a", "b", "c", "d"}));

  a->onUpdate = [&] { c->gameObject().SetActive(false); };
  EXPECT_EQ(Frame(), (V{"a", "b", "d"}));
  a->onUpdate = nullptr;
  EXPECT_EQ(Frame(), (V{"a", "b", "d"}));

  a->onUpdate = [&] { c->gameObject().SetActive(true); };
  EXPECT_EQ(Frame(), (V{"a", "b", "c", "d"}));  // back in time for its turn

  a->onUpdate = [&] { b->SetEnabled(false); };
  EXPECT_EQ(Frame(), (V{"a", "c", "d"}));
  a->onUpdate = [&] { b->SetEnabled(true); };
  EXPECT_EQ(Frame(), (V{"a", "b", "c", "d"}));

  // A later one turns off an earlier one: it already had its turn in this pass.
  a->onUpdate = nullptr;
  d->onUpdate = [&] { a->gameObject().SetActive(false); };
  EXPECT_EQ(Frame(), (V{"a", "b", "c", "d"}));
  d->onUpdate = nullptr;
  EXPECT_EQ(Frame(), (V{"b", "c", "d"}));
  a->gameObject().SetActive(true);

  // Made during the pass: started and updated from the next frame on.
  Step* e = nullptr;
  b->onUpdate = [&] {
    if (!e) e = Add("e");
  };
  EXPECT_EQ(Frame(), (V{"a", "b", "c", "d"}));
  b->onUpdate = nullptr;
  EXPECT_EQ(Frame(), (V{"a", "b", "c", "d", "e"}));

  // A destroy waits for the end of the frame.
  c->onUpdate = [&] { scene.Destroy(&d->gameObject()); };
  EXPECT_EQ(Frame(), (V{"a", "b", "c", "d", "e"}));
  c->onUpdate = nullptr;
  EXPECT_EQ(Frame(), (V{"a", "b", "c", "e"}));
}

TEST_F(FramePassTest, InactiveComponentsStartWhenTheirObjectComesOn) {
  auto* parent = scene.CreateObject("parent");
  parent->SetActive(false);
  Add("late", &parent->transform);
  Step* first = Add("first");
  EXPECT_EQ(Frame(), (V{"first"}));
  EXPECT_EQ(Frame(), (V{"first"}));
  first->onUpdate = [&] { parent->SetActive(true); };
  EXPECT_EQ(Frame(), (V{"first"}));  // not started yet: it starts at the next frame's beginning
  first->onUpdate = nullptr;
  EXPECT_EQ(Frame(), (V{"late", "first"}));
  // Its fixed steps run too once started.
  calls.clear();
  scene.Frame(0.02f);
  EXPECT_EQ(calls, (V{"fixed:late", "fixed:first", "late", "first"}));
}

TEST_F(FramePassTest, DestroyingRightAwayInsideAPassSkipsTheDestroyed) {
  Step* a = Add("a");
  Add("b");
  Step* c = Add("c");
  Add("d");
  Frame();
  a->onUpdate = [&] { scene.DestroyImmediate(&c->gameObject()); };
  EXPECT_EQ(Frame(), (V{"a", "b", "d"}));
  a->onUpdate = nullptr;
  EXPECT_EQ(Frame(), (V{"a", "b", "d"}));
}

// Every way a component type can have its own update calls: each must still be called, on copies
// too, while the types without them are left out of the passes.
class PublicUpdate : public Cloneable<PublicUpdate> {
public:
  void Update() override { g_calls->push_back("public:update"); }
};
class ProtectedUpdate : public Cloneable<ProtectedUpdate> {
protected:
  void Update() override { g_calls->push_back("protected:update"); }
};
class PrivateLate : public Cloneable<PrivateLate> {
private:
  void LateUpdate() override { g_calls->push_back("private:late"); }
};
class Middle : public Cloneable<Middle> {
protected:
  void FixedUpdate() override { g_calls->push_back("middle:fixed"); }
};
class Leaf : public Cloneable<Leaf, Middle> {};  // Middle's FixedUpdate is its own
class Undeclared : public PublicUpdate {          // no Cloneable of its own (its copies are PublicUpdates)
protected:
  void LateUpdate() override { g_calls->push_back("undeclared:late"); }
};
class Silent : public Cloneable<Silent> {};

TEST_F(FramePassTest, EveryKindOfOwnUpdateCallIsCalled) {
  GameObject* o = scene.CreateObject("o");
  o->AddComponent<Silent>();
  o->AddComponent<PublicUpdate>();
  o->AddComponent<ProtectedUpdate>();
  o->AddComponent<PrivateLate>();
  o->AddComponent<Leaf>();
  scene.CreateObject("u")->AddComponent<Undeclared>();
  const V expected{"middle:fixed", "public:update", "protected:update", "private:late"};
  calls.clear();
  scene.Frame(0.02f);
  EXPECT_EQ(calls, (V{"middle:fixed", "public:update", "protected:update", "public:update", "private:late",
                      "undeclared:late"}));
  scene.DestroyImmediate(scene.Find("u"));
  scene.Instantiate(*o);
  calls.clear();
  scene.Frame(0.02f);
  V twice;
  for (const char* pass : {":fixed", ":update", ":late"})
    for (int copy = 0; copy < 2; ++copy)
      for (auto& c : expected)
        if (c.find(pass) != std::string::npos) twice.push_back(c);
  EXPECT_EQ(calls, twice);
}

}  // namespace
