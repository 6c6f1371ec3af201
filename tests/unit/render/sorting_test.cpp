#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;
using namespace engine::render;

namespace {

// Every sprite gets its own fake texture id so the list order can be read back as names.
class SortingTest : public ::testing::Test {
protected:
  SpriteRenderer* AddSprite(const std::string& name, int layer, int order, Transform* parent = nullptr) {
    GameObject* obj = scene.CreateObject(name, parent);
    auto* r = obj->AddComponent<SpriteRenderer>();
    r->sprite.texture = TextureId(100 + names.size());
    r->sprite.region = {0, 0, 100, 100};
    r->sortingLayer = layer;
    r->sortingOrder = order;
    names.push_back(name);
    return r;
  }
  GameObject* AddGroup(const std::string& name, int layer, int order) {
    GameObject* obj = scene.CreateObject(name);
    auto* g = obj->AddComponent<SortingGroup>();
    g->sortingLayer = layer;
    g->sortingOrder = order;
    return obj;
  }
  std::vector<std::string> DrawOrder() {
    DrawList list;
    RenderSystem::CollectSprites(scene, list);
    list.Sort();
    std::vector<std::string> out;
    for (const auto& c : list.commands()) out.push_back(names.at(c.texture - 100));
    return out;
  }

  Scene scene;
  std::vector<std::string> names;
};

using Order = std::vector<std::string>;

TEST_F(SortingTest, LayerThenOrderThenSceneOrder) {
  AddSprite("front-layer", 2, -50);
  AddSprite("late-a", 0, 5);
  AddSprite("back", 0, -1);
  AddSprite("late-b", 0, 5);
  AddSprite("back-layer", -1, 100);
  EXPECT_EQ(DrawOrder(), (Order{"back-layer", "back", "late-a", "late-b", "front-layer"}));
}

TEST_F(SortingTest, WorldCommandsComeBeforeScreenSpaceOnes) {
  DrawList list;
  DrawCommand ui;
  ui.screenSpace = true;
  ui.sortingLayer = -100;
  list.Add(ui);
  DrawCommand world;
  world.sortingLayer = 100;
  list.Add(world);
  list.Sort();
  EXPECT_FALSE(list.commands()[0].screenSpace);
  EXPECT_TRUE(list.commands()[1].screenSpace);
}

// Lists as producers make them: runs in order of varying length, or no order at all. The sort
// must give what a stable sort by screen space, layer and order gives.
TEST(DrawListSort, MatchesAStableSortOnRunsAndOnShuffledLists) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    std::mt19937 rnd(seed);
    const int n = 1 + static_cast<int>(rnd() % 700);
    const int runLength = 1 + static_cast<int>(rnd() % 90);  // 1: no order at all
    DrawList list;
    std::vector<DrawCommand> added;
    int layer = 0, order = 0;
    for (int i = 0; i < n; ++i) {
      DrawCommand c;
      if (i % runLength == 0) {
        layer = static_cast<int>(rnd() % 5) - 2;
        order = static_cast<int>(rnd() % 40) - 20;
      } else if (rnd() % 3 == 0) {
        order += static_cast<int>(rnd() % 3);  // runs hold equal keys too
      }
      c.sortingLayer = layer;
      c.sortingOrder = order;
      c.screenSpace = (i / runLength) % 3 == 0;
      c.texture = static_cast<TextureId>(i + 1);
      list.Add(c);
      added.push_back(list.commands().back());
    }
    std::stable_sort(added.begin(), added.end(), [](const DrawCommand& a, const DrawCommand& b) {
      if (a.screenSpace != b.screenSpace) return !a.screenSpace;
      if (a.sortingLayer != b.sortingLayer) return a.sortingLayer < b.sortingLayer;
      return a.sortingOrder < b.sortingOrder;
    });
    list.Sort();
    ASSERT_EQ(list.commands().size(), added.size()) << "seed " << seed;
    for (size_t i = 0; i < added.size(); ++i)
      ASSERT_EQ(list.commands()[i].texture, added[i].texture) << "seed " << seed << " at " << i;
  }
}

TEST_F(SortingTest, SortingGroupsKeepAUnitsPartsTogether) {
  // Two units drawn in the order of their groups; a loose sprite sorts between them even
  // though its own order lies between the parts' orders.
  GameObject* near = AddGroup("near", 0, 10);
  GameObject* far = AddGroup("far", 0, 3);
  AddSprite("near-weapon", 0, 20, &near->transform);
  AddSprite("near-body", 0, 0, &near->transform);
  AddSprite("loose", 0, 5);
  AddSprite("far-body", 0, 0, &far->transform);
  AddSprite("far-weapon", 0, 20, &far->transform);
  EXPECT_EQ(DrawOrder(), (Order{"far-body", "far-weapon", "loose", "near-body", "near-weapon"}));
}

TEST_F(SortingTest, NestedGroupsSortInsideTheirParent) {
  GameObject* unit = AddGroup("unit", 0, 1);
  GameObject* turret = AddGroup("turret", 0, 50);
  turret->transform.SetParent(&unit->transform);
  AddSprite("barrel", 0, -10, &turret->transform);
  AddSprite("hull", 0, 10, &unit->transform);
  AddSprite("flag", 0, 100, &unit->transform);
  AddSprite("ground", 0, 0);
  AddSprite("sky", 0, 2);
  EXPECT_EQ(DrawOrder(), (Order{"ground", "hull", "barrel", "flag", "sky"}));
}

// Each sprite keeps the chain of groups it worked out; every change to the hierarchy or the groups
// between two frames must show in the next frame's order.
TEST_F(SortingTest, KeptGroupChainsFollowChangesBetweenFrames) {
  GameObject* unit = AddGroup("unit", 0, 10);
  AddSprite("body", 0, 0, &unit->transform);
  SpriteRenderer* loose = AddSprite("loose", 0, 5);
  AddSprite("ground", 0, 1);
  EXPECT_EQ(DrawOrder(), (Order{"ground", "loose", "body"}));
  // Moved into the unit: sorts inside its block.
  loose->transform().SetParent(&unit->transform);
  EXPECT_EQ(DrawOrder(), (Order{"ground", "body", "loose"}));
  // The group switched off: its sprites sort by their own orders again.
  unit->GetComponent<SortingGroup>()->SetEnabled(false);
  EXPECT_EQ(DrawOrder(), (Order{"body", "ground", "loose"}));
  unit->GetComponent<SortingGroup>()->SetEnabled(true);
  EXPECT_EQ(DrawOrder(), (Order{"ground", "body", "loose"}));
  // A group added above the ground takes it to the front.
  auto* lift = scene.Find("ground")->AddComponent<SortingGroup>();
  lift->sortingOrder = 50;
  EXPECT_EQ(DrawOrder(), (Order{"body", "loose", "ground"}));
  // The unit's group destroyed: its sprites are loose.
  scene.Destroy(unit->GetComponent<SortingGroup>());
  scene.Frame(0.02f);
  EXPECT_EQ(DrawOrder(), (Order{"body", "loose", "ground"}));
  lift->sortingOrder = 3;
  EXPECT_EQ(DrawOrder(), (Order{"body", "ground", "loose"}));
}

TEST_F(SortingTest, AnInstantiatedUnitSortsByItsOwnGroup) {
  GameObject* unit = AddGroup("unit", 0, 10);
  AddSprite("body", 0, 0, &unit->transform);
  AddSprite("middle", 0, 7);
  EXPECT_EQ(DrawOrder(), (Order{"middle", "body"}));
  GameObject* copy = scene.Instantiate(*unit);
  copy->GetComponent<SortingGroup>()->sortingOrder = 1;
  // The copy's body has the same fake texture as the original's, so the names repeat.
  EXPECT_EQ(DrawOrder(), (Order{"body", "middle", "body"}));
}

TEST_F(SortingTest, InactiveOrDisabledOrEmptySpritesAreSkipped) {
  AddSprite("shown", 0, 0);
  AddSprite("disabled", 0, 0)->SetEnabled(false);
  AddSprite("inactive", 0, 0)->gameObject().SetActive(false);
  AddSprite("no-sprite", 0, 0)->sprite = Sprite{};
  GameObject* group = AddGroup("off-group", 0, -5);
  group->GetComponent<SortingGroup>()->SetEnabled(false);
  AddSprite("ungrouped", 0, 1, &group->transform);
  EXPECT_EQ(DrawOrder(), (Order{"shown", "ungrouped"}));
}

TEST_F(SortingTest, ProducersAppendAfterSpritesAndTheListIsRebuiltEachFrame) {
  AddSprite("sprite", 0, 0);
  NullRenderer null;
  RenderSystem rs(null);
  scene.AddSystem(&rs);
  int calls = 0;
  const int handle = rs.AddProducer([&](DrawList& list) {
    ++calls;
    DrawCommand c;
    c.texture = 999;
    c.sortingOrder = -1;  // sorts before the sprite
    list.Add(c);
  });
  scene.Frame(1.f / 60);
  scene.Frame(1.f / 60);
  ASSERT_EQ(rs.drawList().commands().size(), 2u);
  EXPECT_EQ(rs.drawList().commands()[0].texture, 999u);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(null.stats().commands, 2u);
  rs.RemoveProducer(handle);
  scene.Frame(1.f / 60);
  EXPECT_EQ(rs.drawList().commands().size(), 1u);
  scene.RemoveSystem(&rs);
}

TEST(SpriteRenderer, MaterialPropertiesByName) {
  Scene scene;
  auto* r = scene.CreateObject("s")->AddComponent<SpriteRenderer>();
  r->SetFloat("_FlashAmount", 0.75f);
  r->SetFloat("_ClipAngle", 360);
  r->SetColor("_Color", {1, 0, 0, 0.5f});
  r->SetFloat("_Other", 3);
  EXPECT_FLOAT_EQ(r->flashAmount, 0.75f);
  EXPECT_FLOAT_EQ(r->clipAngle, 360);
  EXPECT_EQ(r->color, Color(1, 0, 0, 0.5f));
  EXPECT_FLOAT_EQ(r->GetFloat("_FlashAmount"), 0.75f);
  EXPECT_FLOAT_EQ(r->GetFloat("_Other"), 3);
  EXPECT_FLOAT_EQ(r->GetFloat("_Unset"), 0);
  EXPECT_TRUE(r->HasProperty("_Other"));
  EXPECT_FALSE(r->HasProperty("_Unset"));
}

TEST(SpriteRenderer, QuadFollowsTransformAndPivot) {
  Scene scene;
  GameObject* parent = scene.CreateObject("unit");
  parent->transform.localPosition = {10, 0, 0};
  parent->transform.localScale = {-1, 1, 1};  // facing left
  GameObject* obj = scene.CreateObject("body", &parent->transform);
  auto* r = obj->AddComponent<SpriteRenderer>();
  r->sprite.texture = 1;
  r->sprite.region = {0, 0, 200, 100};
  r->sprite.pixelsPerUnit = 100;
  r->sprite.pivot = {0.5f, 0};  // feet
  DrawCommand c;
  ASSERT_TRUE(r->BuildCommand(c));
  // Mirrored: the sprite's top-left corner lands on the right.
  EXPECT_NEAR(c.quad[0].x, 11, 1e-4);
  EXPECT_NEAR(c.quad[0].y, 1, 1e-4);
  EXPECT_NEAR(c.quad[2].x, 9, 1e-4);
  EXPECT_NEAR(c.quad[2].y, 0, 1e-4);
  const Rect b = r->bounds();
  EXPECT_NEAR(b.x, 9, 1e-4);
  EXPECT_NEAR(b.w, 2, 1e-4);
  EXPECT_NEAR(b.h, 1, 1e-4);

  parent->transform.localScale = Vec3::One();
  parent->transform.localRotation = 90;
  r->size = {4, 2};  // the override replaces the sprite's own size
  ASSERT_TRUE(r->BuildCommand(c));
  EXPECT_NEAR(c.quad[3].x, 10, 1e-4);  // bottom-left = pivot corner offset (-2, 0) rotated
  EXPECT_NEAR(c.quad[3].y, -2, 1e-4);
  EXPECT_NEAR(c.quad[0].x, 8, 1e-4);   // top-left (-2, 2) rotated by 90 degrees
  EXPECT_NEAR(c.quad[0].y, -2, 1e-4);
}

TEST(SpriteRenderer, InstantiateCopiesTheMaterial) {
  Scene scene;
  GameObject* obj = scene.CreateObject("s");
  auto* r = obj->AddComponent<SpriteRenderer>();
  r->sprite.texture = 7;
  r->sprite.region = {0, 0, 10, 10};
  r->SetFloat("_ClipAngle", 90);
  r->SetFloat("_Custom", 2);
  r->sortingOrder = 4;
  obj->AddComponent<SortingGroup>()->sortingOrder = 9;
  GameObject* copy = scene.Instantiate(*obj);
  auto* rc = copy->GetComponent<SpriteRenderer>();
  ASSERT_NE(rc, nullptr);
  ASSERT_NE(rc, r);
  EXPECT_EQ(rc->sprite.texture, 7u);
  EXPECT_FLOAT_EQ(rc->GetFloat("_ClipAngle"), 90);
  EXPECT_FLOAT_EQ(rc->GetFloat("_Custom"), 2);
  EXPECT_EQ(rc->sortingOrder, 4);
  ASSERT_NE(copy->GetComponent<SortingGroup>(), nullptr);
  EXPECT_EQ(copy->GetComponent<SortingGroup>()->sortingOrder, 9);
}

}  // namespace
