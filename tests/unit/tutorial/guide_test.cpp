// Floating messages: placement at the screen's edges, the two animations, pooling.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "TutorialWorld.h"
#include "engine/render/Camera.h"
#include "game/presentation/GuideShow.h"

namespace {

// Drives the floating messages through Guide::Show and ShowGuideMessage in a headless scene, then
// reads back the pooled GuideController objects to check where they stand, which way they float
// and when they are freed. Guide::Show takes a point in screen pixels, while ShowGuideMessage
// first turns a world point or a UI element into one. The scene's UI must be built before a
// message is shown, because messages hang under its overlay. Time moves only through Advance, so a
// message stays at its first frame until a test steps the world. Screen coordinates are 1080 by
// 1920 with y growing downwards.
struct GuideWorld : TutorialWorld {
  GuideWorld() { SceneUi::Build(scene); }

  std::vector<GuideController*> Shown() {
    std::vector<GuideController*> out;
    // Guide::instance is empty until the first message is shown, so a world without messages gives
    // an empty list instead of a null access.
    if (auto* g = Guide::instance.get())
      g->pool.ForEach([&](GuideController* m) {
        // The pool keeps finished messages for reuse, so GetState separates those on screen from
        // the idle ones.
        if (m->GetState()) out.push_back(m);
      });
    return out;
  }
  // The one message on screen.
  GuideController* Only() {
    auto shown = Shown();
    // An EXPECT is used because a gtest ASSERT cannot return from a function that yields a value.
    // Callers therefore check for null themselves, and with several messages they get the first.
    EXPECT_EQ(shown.size(), 1u);
    return shown.empty() ? nullptr : shown.front();
  }
  static engine::Vec2 Centre(GuideController* m) { return m->rect->GetScreenRect().Center(); }
};

TEST(Guide, AMessageNearAnEdgeMovesInwardsAndNearTheTopFloatsDown) {
  struct Case {
    engine::Vec2 at;
    engine::Vec2 placed;
    const char* state;
  };
  const Case cases[] = {
      {{540, 960}, {540, 960}, "Show"},       // the middle stays where it is
      {{1030, 960}, {930, 960}, "Show"},      // right edge: 100 to the left
      {{60, 1400}, {160, 1400}, "Show"},      // left edge: 100 to the right
      {{540, 120}, {540, 120}, "ShowDown"},   // top: floats down instead of up
      {{1050, 40}, {950, 40}, "ShowDown"},    // top-right corner: both
      {{540, 1880}, {540, 1880}, "Show"},     // the bottom is no edge for messages
      {{130, 220}, {130, 220}, "Show"},       // just inside both limits
  };
  for (const auto& c : cases) {
    // A fresh world per case keeps earlier messages out of Only, which expects exactly one.
    GuideWorld w;
    Guide::Show("طلا کافی نداری", engine::Vec3{c.at.x, c.at.y, 0});
    auto* m = w.Only();
    ASSERT_NE(m, nullptr);
    // place() is the point after the edge shift, not the centre of the drawn box: x 1030 becomes
    // 930, while y is kept even at the top, where only the animation changes.
    EXPECT_FLOAT_EQ(m->place().x, c.placed.x) << c.at.x << "," << c.at.y;
    EXPECT_FLOAT_EQ(m->place().y, c.placed.y) << c.at.x << "," << c.at.y;
    EXPECT_EQ(m->ani->GetCurrentStateName(), c.state) << c.at.x << "," << c.at.y;
    EXPECT_EQ(m->txt->text, "طلا کافی نداری");
    // Drawn beside its point, not over it: above it (below it near the top), clear of a button's
    // half height there, and wholly on screen for its whole float.
    const engine::Rect r = m->rect->GetScreenRect();
    // drawnAt() is where the box is really centred, offset from place() so that the text does not
    // cover the point.
    EXPECT_NEAR(w.Centre(m).x, m->drawnAt().x, 0.01f);
    EXPECT_NEAR(w.Centre(m).y, m->drawnAt().y, 0.01f);
    EXPECT_GE(r.x, 0.f) << c.at.x << "," << c.at.y;
    EXPECT_LE(r.x + r.w, 1080.f) << c.at.x << "," << c.at.y;
    const bool down = std::string(c.state) == "ShowDown";
    // The rectangle is read once, before any time passes, so the 90 pixels of travel are added by
    // hand on the side the message floats towards: upwards for Show, downwards for ShowDown.
    EXPECT_GE(down ? r.y : r.y - 90, 0.f) << c.at.x << "," << c.at.y;
    EXPECT_LE(down ? r.y + r.h + 90 : r.y + r.h, 1920.f) << c.at.x << "," << c.at.y;
    // Clear of the band a button at the point takes, above it or below it.
    const bool above = r.y + r.h <= c.placed.y - GuideController::kButtonClear;
    const bool below = r.y >= c.placed.y + GuideController::kButtonClear;
    EXPECT_TRUE(above || below) << c.at.x << "," << c.at.y;
    // Near the top there is no room above the point, so being clear on either side is not enough
    // and the message has to be below.
    if (down) {
      EXPECT_TRUE(below) << c.at.x << "," << c.at.y;
    }
  }
}

TEST(Guide, AMessageAtAButtonStandsAboveItAndInsideTheScreenAtEachEdge) {
  // A button at each edge of the screen; its message is beside it and fully visible.
  const engine::Rect buttons[] = {{900, 1500, 170, 120}, {10, 1500, 170, 120}, {455, 10, 170, 120}, {455, 1790, 170, 120}};
  for (const auto& at : buttons) {
    GuideWorld w;
    auto b = SceneUi::Get().builder(w.scene);
    auto* btn = b.Button(SceneUi::Get().screens, "خرید", engine::ui::Place::Pixels(at), {}, "buy_btn");
    ShowGuideMessage("الماس کافی نداری!", btn->transform());
    auto* m = w.Only();
    ASSERT_NE(m, nullptr);
    for (double t : {0.0, 0.7, 1.4}) {
      // Advance takes a time difference, so the steps 0, 0.7 and 0.7 reach the totals 0, 0.7 and
      // 1.4, all within the message's life.
      w.Advance(t == 0 ? 0 : 0.7);
      const engine::Rect r = m->rect->GetScreenRect();
      EXPECT_GE(r.x, 0.f) << at.x << "," << at.y << " at " << t;
      EXPECT_LE(r.x + r.w, 1080.f) << at.x << "," << at.y << " at " << t;
      EXPECT_GE(r.y, 0.f) << at.x << "," << at.y << " at " << t;
      EXPECT_LE(r.y + r.h, 1920.f) << at.x << "," << at.y << " at " << t;
      // Never over the button it belongs to.
      const bool overlaps = r.x < at.x + at.w && at.x < r.x + r.w && r.y < at.y + at.h && at.y < r.y + r.h;
      EXPECT_FALSE(overlaps) << at.x << "," << at.y << " at " << t;
    }
  }
}

TEST(Guide, AWorldPointIsPlacedThroughTheMainCamera) {
  GuideWorld w;
  auto* camObj = w.scene.CreateObject("Main Camera");
  // The tag, not the object's name, is what marks the main camera; the expected point below comes
  // from this same camera.
  camObj->tag = "MainCamera";
  auto* cam = camObj->AddComponent<engine::render::Camera>();
  cam->orthographicSize = 8;
  const engine::Vec3 nearRight{4.4f, -6, 0};  // a button at the right end of the view
  const engine::Vec2 screen = cam->WorldToScreenPoint(nearRight).xy();
  // Guards the premise: the point must project beyond x = 972, close enough to the right edge for
  // the shift to apply, or the check on place() below would mean nothing.
  ASSERT_GT(screen.x / 1080.f, 0.9f);
  ShowGuideMessage("آخرشه", nearRight);
  auto* m = w.Only();
  ASSERT_NE(m, nullptr);
  // The 100 is in pixels, so the shift has to come after the projection and not in world units.
  EXPECT_NEAR(m->place().x, screen.x - 100, 0.01f);
  EXPECT_NEAR(m->place().y, screen.y, 0.01f);
}

TEST(Guide, AUiElementGivesTheCentreOfItsRectangle) {
  GuideWorld w;
  auto b = SceneUi::Get().builder(w.scene);
  auto* btn = b.Button(SceneUi::Get().screens, "خرید", engine::ui::Place::Pixels({700, 1500, 300, 120}), {}, "buy_btn");
  ShowGuideMessage("طلا کافی نداری", btn->transform());
  auto* m = w.Only();
  ASSERT_NE(m, nullptr);
  // 700 + 300 / 2 = 850 and 1500 + 120 / 2 = 1560. The centre is far enough from the edges that no
  // shift mixes into the result.
  EXPECT_FLOAT_EQ(m->place().x, 850);
  EXPECT_FLOAT_EQ(m->place().y, 1560);
}

TEST(Guide, AMessageFloatsFadesAndGoesBackToThePool) {
  struct Case {
    engine::Vec2 at;
    bool up;
  };
  // One case for each animation: the middle floats up, y = 60 floats down.
  for (Case c : {Case{{540, 960}, true}, Case{{540, 60}, false}}) {
    GuideWorld w;
    Guide::Show("سلام", engine::Vec3{c.at.x, c.at.y, 0});
    auto* m = w.Only();
    ASSERT_NE(m, nullptr);
    w.Advance(0.8);
    const float y = w.Centre(m).y;
    if (c.up)
      EXPECT_LT(y, c.at.y - 20);  // screen y grows down
    else
      EXPECT_GT(y, c.at.y + 20);
    // At 0.8 seconds the message is still fully opaque; fading belongs to the later part of the
    // animation.
    EXPECT_FLOAT_EQ(m->group->alpha, 1.f);
    // The total is now 1.4 seconds: the message is fading but still in use, so the pool must not
    // hand it out yet.
    w.Advance(0.6);
    EXPECT_TRUE(m->GetState());
    EXPECT_LT(m->group->alpha, 1.f);
    // At 1.7 seconds the animation is over and the message has switched itself off, which makes it
    // available again.
    w.Advance(0.3);
    EXPECT_FALSE(m->GetState());
  }
}

TEST(Guide, SeveralMessagesAtOnceComeFromThePool) {
  GuideWorld w;
  for (int i = 0; i < 4; ++i) Guide::Show("پیام " + std::to_string(i), engine::Vec3{540, 400.f + 200 * i, 0});
  auto shown = w.Shown();
  ASSERT_EQ(shown.size(), 4u);
  // A set drops duplicates, so four entries prove that no message object was handed out twice
  // while in use.
  std::set<GuideController*> distinct(shown.begin(), shown.end());
  EXPECT_EQ(distinct.size(), 4u);
  std::set<std::string> texts;
  for (auto* m : shown) texts.insert(m->txt->text);
  EXPECT_EQ(texts.size(), 4u);
  auto* guide = Guide::instance.get();
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(guide->pool.Items.size(), static_cast<size_t>(Guide::kPoolSize));
  EXPECT_EQ(guide->pool.extraItem.size(), 1u);  // one more than the pool held
  // Messages are drawn on the overlay.
  for (auto* m : shown) EXPECT_TRUE(m->transform().IsChildOf(&SceneUi::Get().overlay->transform));

  // Longer than the 1.7 seconds after which a message is known to be finished, so all four are
  // free again.
  w.Advance(2);
  EXPECT_TRUE(w.Shown().empty());
  for (int i = 0; i < 4; ++i) Guide::Show("دوباره", engine::Vec3{540, 960, 0});
  // Four at once again need the extra item as well as the regular ones, so an unchanged extraItem
  // count shows that it is recycled too.
  EXPECT_EQ(w.Shown().size(), 4u);
  EXPECT_EQ(guide->pool.extraItem.size(), 1u);  // reused, not grown
}

TEST(Guide, ALaterMessageRestartsAFreedOneFromItsFirstFrame) {
  GuideWorld w;
  Guide::Show("یک", engine::Vec3{540, 960, 0});
  auto* first = w.Only();
  w.Advance(1.8);
  ASSERT_FALSE(first->GetState());
  // The point near the top asks for the other animation, so a reused message that kept its old
  // state, time or faded alpha would fail the checks below.
  Guide::Show("دو", engine::Vec3{540, 60, 0});
  auto* again = w.Only();
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->ani->GetCurrentStateName(), "ShowDown");
  EXPECT_LT(again->ani->GetNormalizedTime(), 0.05f);
  EXPECT_FLOAT_EQ(again->group->alpha, 1.f);
}

TEST(Guide, OneOfSeveralTextsIsShown) {
  GuideWorld w;
  const std::vector<std::string> texts{"آفرین", "عالی", "ادامه بده"};
  std::set<std::string> seen;
  // No time passes between the calls, so the messages stay up and the set gathers the texts of all
  // of them.
  for (int i = 0; i < 12; ++i) {
    Guide::Show(texts, engine::Vec3{540, 960, 0});
    for (auto* m : w.Shown()) seen.insert(m->txt->text);
  }
  for (const auto& s : seen) EXPECT_NE(std::find(texts.begin(), texts.end(), s), texts.end()) << s;
  // The choice is random, so the test asks for two different texts and not all three. With equal
  // chances, twelve equal picks would happen about once in 177,000 runs.
  EXPECT_GT(seen.size(), 1u);
}

TEST(Guide, TheGuideComesFromItsResourceTemplateOnce) {
  GuideWorld w;
  // Nothing is created with the scene: the first Show builds the guide, and the second has to find
  // that same one.
  EXPECT_EQ(w.scene.FindObjectOfType<Guide>(true), nullptr);
  Guide::Show("یک", engine::Vec3{540, 960, 0});
  Guide::Show("دو", engine::Vec3{540, 960, 0});
  auto* g = Guide::instance.get();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->gameObject().name, "Guide");
  EXPECT_TRUE(g->gameObject().activeInHierarchy());
  int live = 0;
  // The search includes inactive objects, so only active ones are counted; a second live guide
  // would mean that Show had built another.
  for (auto* each : w.scene.FindObjectsOfType<Guide>(true)) live += each->gameObject().activeInHierarchy() ? 1 : 0;
  EXPECT_EQ(live, 1);
}

}  // namespace
