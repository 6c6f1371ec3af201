/*
 * Checks the bars that turn an amount and its maximum into something drawn: the sprite bars over
 * units in the field, and the image bars of the screens. The sprite bars are wired while inactive,
 * switched on, given a value through SetValue and then read back from the renderer's size, clip
 * angle or sprite. The trailing bar and the scrolling texture also depend on time, so those tests
 * run scene frames by hand. Bad maximums, amounts beyond the maximum and copied units are covered
 * too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/battle/HealthBar.h"
#include "game/battle/ProgressBarController.h"
#include "game/shell/Menus.h"
#include "game/shell/ProgressBarScreen.h"

using engine::render::SpriteRenderer;
using Type = ProgressBarController::Type;

namespace {

struct BarTest : ::testing::Test {
  engine::Scene scene{1};

  // A bar with its parts, wired before it is enabled (as the scene configures it).
  ProgressBarController* MakeBar(Type type, engine::Vec2 limit, bool x, bool y, bool back = false, bool text = false) {
    auto* root = scene.CreateObject("bar");
    // Keeps the bar inactive until all its fields are set. Tests then expect isBack and showText
    // to reflect the optional parts, so the parts must be in place before the bar is switched on.
    root->SetActive(false);
    auto* fill = scene.CreateObject("fill", &root->transform)->AddComponent<SpriteRenderer>();
    auto* bar = root->AddComponent<ProgressBarController>();
    bar->type = type;
    bar->progress = fill;
    bar->limit = limit;
    bar->x = x;
    bar->y = y;
    // The size on an axis the value does not drive; with y off, the fill keeps the height 0.2.
    bar->defaultScale = {limit.y, 0.2f, 1};
    if (back) bar->backSr = scene.CreateObject("back", &root->transform)->AddComponent<SpriteRenderer>();
    if (text) bar->shower_txt = scene.CreateObject("txt", &root->transform)->AddComponent<engine::ui::TextMesh>();
    root->SetActive(true);
    return bar;
  }
  static engine::render::Sprite Named(const std::string& n) {
    engine::render::Sprite s;
    s.name = n;
    return s;
  }
};

TEST_F(BarTest, SetValueSizesTheFillOrClipsIt) {
  struct Case {
    const char* what;
    Type type;
    engine::Vec2 limit;
    bool x, y;
    BigDouble now, full;
    float sizeX, sizeY, clip, cashValue;
  };
  // A straight bar's size runs from limit.x to limit.y: a quarter between 0.2 and 1.2 gives 0.2 +
  // 1 * 0.25 = 0.45. A radial bar clips what is missing: a quarter leaves 360 * 0.75 = 270
  // degrees. BigDouble takes mantissa and exponent, so 5e300 of 1e301 is one half. The share ends
  // at 1: 150 of 100 counts as full, and so does a maximum of zero.
  const Case cases[] = {
      {"half, x only", Type::Vertical, {0, 1}, true, false, 50, 100, 0.5f, 0.2f, 0, 0.5f},
      {"both axes from a minimum", Type::Vertical, {0.2f, 1.2f}, true, true, 25, 100, 0.45f, 0.45f, 0, 0.25f},
      {"empty of any maximum", Type::Vertical, {0.1f, 1}, true, false, 0, BigDouble(7, 40), 0.1f, 0.2f, 0, 0},
      {"full", Type::Vertical, {0, 2}, true, false, 9, 9, 2, 0.2f, 0, 1},
      {"huge amounts", Type::Vertical, {0, 1}, true, false, BigDouble(5, 300), BigDouble(1, 301), 0.5f, 0.2f, 0, 0.5f},
      {"radial quarter", Type::Fill_360, {0, 1}, true, false, 25, 100, 0, 0, 270, 0.25f},
      {"radial empty", Type::Fill_360, {0, 1}, true, false, 0, 100, 0, 0, 360, 0},
      {"radial full", Type::Fill_360, {0, 1}, true, false, 100, 100, 0, 0, 0, 1},
      // A broken maximum must not draw outside the bar.
      {"zero maximum", Type::Fill_360, {0, 1}, true, false, 5, 0, 0, 0, 0, 1},
      {"over the maximum", Type::Vertical, {0, 1}, true, false, 150, 100, 1, 0.2f, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* bar = MakeBar(c.type, c.limit, c.x, c.y);
    // A value outside the 0 to 360 range of real clip angles, so any write by a straight bar would
    // be noticed.
    bar->progress->SetFloat("_ClipAngle", -1);
    bar->SetValue(c.now, c.full);
    EXPECT_FLOAT_EQ(bar->cashValue, c.cashValue);
    if (c.type == Type::Vertical) {
      EXPECT_NEAR(bar->progress->size.x, c.sizeX, 1e-5);
      EXPECT_NEAR(bar->progress->size.y, c.sizeY, 1e-5);
      EXPECT_FLOAT_EQ(bar->progress->GetFloat("_ClipAngle"), -1);  // untouched
    } else {
      EXPECT_NEAR(bar->progress->GetFloat("_ClipAngle"), c.clip, 1e-3);
      EXPECT_EQ(bar->progress->size, engine::Vec2{});  // untouched
    }
  }
}

// Five sprites split the range into bands of 0.2. 59 of 100 lies at 2.95 bands and shows s2; 100
// lies at 5, one past the last index, and must be held at s4.
TEST_F(BarTest, TheSteppedLookShowsOneSpritePerBandAndTheLastAtFull) {
  auto* bar = MakeBar(Type::Fill_360, {0, 1}, true, false);
  bar->changeSprite = true;
  bar->sr = bar->progress;
  for (const char* n : {"s0", "s1", "s2", "s3", "s4"}) bar->sprites.push_back(Named(n));
  const std::pair<double, const char*> cases[] = {
      {0, "s0"}, {19, "s0"}, {20, "s1"}, {59, "s2"}, {99, "s4"}, {100, "s4"},
  };
  for (auto [now, sprite] : cases) {
    bar->SetValue(now, 100);
    EXPECT_EQ(bar->sr->sprite.name, sprite) << now;
  }
  // The sprites were added after MakeBar had switched the bar on, so the count and the band width
  // are checked only once SetValue has run.
  EXPECT_EQ(bar->length, 5);
  EXPECT_FLOAT_EQ(bar->step, 0.2f);
}

TEST_F(BarTest, TheNumberShowsTheHitPointsInTheShortForm) {
  auto* bar = MakeBar(Type::Vertical, {0, 1}, true, false, false, true);
  // Nothing here sets showText; it follows from the text component wired in MakeBar.
  EXPECT_TRUE(bar->showText);
  bar->SetValue(1234, 2000);
  EXPECT_EQ(bar->shower_txt->text, "1.23K");
}

TEST_F(BarTest, TheBackBarTrailsSlowlyAndResetObjJumpsIt) {
  auto* bar = MakeBar(Type::Vertical, {0, 1}, true, false, true);
  ASSERT_TRUE(bar->isBack);
  bar->SetValue(50, 100);
  // A new value restarts the trail's clock, which the frames below then advance.
  EXPECT_FLOAT_EQ(bar->timerBack, 0);
  for (int i = 0; i < 25; ++i) scene.Frame(0.02f);
  // 0.15 per second: half a second closes 0.075 of the 0.5 gap.
  EXPECT_NEAR(bar->backSr->size.x, 1 - 0.075f, 1e-4);
  EXPECT_NEAR(bar->timerBack, 0.5f, 1e-4);
  // Eight seconds, far more than the remaining 0.425 needs at 0.15 per second (under three), so an
  // overshoot would have time to show.
  for (int i = 0; i < 400; ++i) scene.Frame(0.02f);
  EXPECT_FLOAT_EQ(bar->backSr->size.x, 0.5f);  // lands on the fill, never past it

  // Leaves the trail well away from the fill, so the jump is visible: ResetObj must bring the back
  // sprite and both remembered positions to 0.1 without a frame running.
  bar->SetValue(100, 100);
  bar->SetValue(10, 100);
  bar->ResetObj();
  EXPECT_FLOAT_EQ(bar->backSr->size.x, 0.1f);
  EXPECT_FLOAT_EQ(bar->followCash.x, 0.1f);
  EXPECT_FLOAT_EQ(bar->startDeeault.x, 0.1f);
}

TEST_F(BarTest, AHealthBarIsFoundByItsUnitAndCopiesWithIt) {
  auto* unit = scene.CreateObject("unit");
  auto* barObj = BuildHealthBar(scene, &unit->transform, false);
  auto* enemyBar = BuildHealthBar(scene, &scene.CreateObject("enemy")->transform, true);
  auto* bar = barObj->GetComponent<ProgressBarController>();
  ASSERT_NE(bar, nullptr);
  // Hit points look their bar up among the unit's children.
  EXPECT_EQ(dynamic_cast<ProgressBarController*>(unit->GetComponentInChildren<IHealthBar>(true)), bar);
  EXPECT_EQ(bar->type, Type::Vertical);
  EXPECT_TRUE(bar->isBack);
  // The last argument of BuildHealthBar picks the side, and the two sides must be told apart by
  // colour.
  EXPECT_NE(bar->progress->color, enemyBar->GetComponent<ProgressBarController>()->progress->color);

  bar->SetValue(0, 100);
  EXPECT_FLOAT_EQ(bar->progress->size.x, bar->limit.x);
  // An empty bar shrinks along x alone; its height has to survive.
  EXPECT_GT(bar->progress->size.y, 0.f);

  // A unit template copied for the field: the copy's bar drives the copy's own sprites.
  auto* copy = scene.Instantiate(*unit);
  auto* copyBar = copy->GetComponentInChildren<ProgressBarController>(true);
  ASSERT_NE(copyBar, nullptr);
  ASSERT_NE(copyBar, bar);
  // The copied component must refer to the copied sprite. If it still held the original's pointer,
  // damage to one unit would redraw another's bar.
  EXPECT_TRUE(copyBar->progress->transform().IsChildOf(&copy->transform));
  // The original was left empty above. Filling the copy and finding the original still at limit.x
  // shows that the two share no sprite.
  copyBar->SetValue(100, 100);
  EXPECT_FLOAT_EQ(copyBar->progress->size.x, copyBar->limit.y);
  EXPECT_FLOAT_EQ(bar->progress->size.x, bar->limit.x);
}

TEST_F(BarTest, TheScreenBarShowsTheFillAndTheNumbers) {
  auto* obj = scene.CreateObject("food");
  auto* bar = obj->AddComponent<ProgresBar>();
  bar->progesBar = scene.CreateObject("fill", &obj->transform)->AddComponent<engine::ui::Image>();
  bar->value_txt = scene.CreateObject("txt", &obj->transform)->AddComponent<engine::ui::Text>();
  bar->Show(5, 20);
  EXPECT_FLOAT_EQ(bar->progesBar->fillAmount, 0.25f);
  // The maximum is written first, then the current amount.
  EXPECT_EQ(bar->value_txt->text, "20/5");
  bar->Show(2.5f, 0);
  EXPECT_FLOAT_EQ(bar->progesBar->fillAmount, 0);  // no capacity: empty, not NaN
  // Takes a finished share and a finished text, and computes neither.
  bar->ShowJustValue(0.6f, "12");
  EXPECT_FLOAT_EQ(bar->progesBar->fillAmount, 0.6f);
  EXPECT_EQ(bar->value_txt->text, "12");
}

TEST_F(BarTest, TheAnimatedBarScalesItsWindowAndScrolls) {
  auto* obj = scene.CreateObject("speed");
  // Inactive while the image and its window are set up, because the bar remembers the window's
  // width of 2 when it comes alive.
  obj->SetActive(false);
  auto* raw = scene.CreateObject("raw", &obj->transform)->AddComponent<engine::ui::RawImage>();
  raw->uvRect = {0, 0, 2, 1};
  auto* bar = obj->AddComponent<AnimatedProgressbar>();
  bar->m_barUI = raw;
  bar->m_speed = 0.01f;
  obj->SetActive(true);
  // Values are held between 0 and 1. The order matters: 0.25 comes after a window of width 0,
  // which could not grow back if the bar scaled the current width instead of the remembered one.
  const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {1.5f, 1}, {-2, 0}, {0.25f, 0.25f}};
  for (auto [set, shown] : cases) {
    bar->FillAmount(set);
    EXPECT_FLOAT_EQ(bar->FillAmount(), shown);
    EXPECT_FLOAT_EQ(raw->transform().localScale.x, shown);
    EXPECT_FLOAT_EQ(raw->uvRect.w, 2 * shown);  // of the width remembered at creation
  }
  scene.Frame(1.f / 60);
  scene.Frame(1.f / 60);
  // At this frame length each frame moves the window by the full m_speed, to the negative side: 2
  // * 0.01.
  EXPECT_NEAR(raw->uvRect.x, -0.02f, 1e-6);
}

}  // namespace
