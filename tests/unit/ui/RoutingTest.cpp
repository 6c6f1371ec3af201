/*
 * Checks which control a touch reaches and what it does there. Each test builds controls on a
 * canvas, sends scripted touches that each run a frame, and then reads counters, listener logs or
 * the input's pointerOverUI flag. The press picks the control, a release over the same control
 * makes the click, and a drag can take the gesture away from it. Order of drawing, canvas order,
 * groups, clipping and active state decide what the press can hit.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// The canvas is built in a member initialiser, which works because the base class has already
// constructed the builder. The two counters tell which button reacted.
class Routing : public uitest::UiTest {
protected:
  GameObject* canvas = b.Canvas("Canvas");
  int lower = 0, upper = 0;
};

TEST_F(Routing, ClickGoesToTopMostButtonOnly) {
  // Two buttons on the same spot: the later sibling draws on top and takes the click.
  b.Button(canvas, "", Place::Center({300, 120}), [&] { ++lower; }, "lower_btn");
  b.Button(canvas, "", Place::Center({300, 120}), [&] { ++upper; }, "upper_btn");
  // The centre of the 1080 x 1920 reference screen. A centred 300 x 120 button covers x 390..690
  // and y 900..1020, so this point is inside it.
  Tap({540, 960});
  EXPECT_EQ(upper, 1);
  EXPECT_EQ(lower, 0);
}

TEST_F(Routing, HigherCanvasWinsOverLaterSiblingOfLowerCanvas) {
  // The order 5 puts the popup above the default canvas. The popup's button is made first, so
  // creation order alone would give the opposite result.
  GameObject* popup = b.Canvas("Popup", 5);
  b.Button(popup, "", Place::Center({300, 120}), [&] { ++upper; });
  b.Button(canvas, "", Place::Center({300, 120}), [&] { ++lower; });  // made later, but on the lower canvas
  Tap({540, 960});
  EXPECT_EQ(upper, 1);
  EXPECT_EQ(lower, 0);
}

TEST_F(Routing, BlockingPanelAboveSwallowsTheClick) {
  b.Button(canvas, "", Place::Center({300, 120}), [&] { ++lower; });
  b.Panel(canvas, Place::Fill());  // a full-screen panel drawn over the button
  Tap({540, 960});
  EXPECT_EQ(lower, 0);
  // The panel has no listener, yet it still counts as UI: code that reads this flag can tell that
  // the touch was not meant for the world.
  EXPECT_TRUE(scene.input.pointerOverUI);
}

TEST_F(Routing, LabelOfButtonDoesNotHideTheButton) {
  auto* btn = b.Button(canvas, "خرید", Place::Center({300, 120}), [&] { ++lower; });
  btn->gameObject().GetComponentInChildren<Text>()->raycastTarget = true;  // even a touchable label leads to its button
  Tap({540, 960});
  EXPECT_EQ(lower, 1);
}

TEST_F(Routing, PointerOverUIOnlyForPressesOnControls) {
  b.Button(canvas, "", Place::At({0, 0}, {200, 200}), [&] { ++lower; });
  // On the button: set on the press frame, while held, and on the release frame.
  Down({100, 100});
  // The flag is decided at the press and kept for the whole gesture, then cleared on the first
  // frame after the release.
  EXPECT_TRUE(scene.input.pointerOverUI);
  Move({110, 100});
  EXPECT_TRUE(scene.input.pointerOverUI);
  Up({110, 100});
  EXPECT_TRUE(scene.input.pointerOverUI);
  Frame();
  EXPECT_FALSE(scene.input.pointerOverUI);
  // On empty canvas: never set, even when the finger later slides over the button.
  Down({700, 1500});
  EXPECT_FALSE(scene.input.pointerOverUI);
  Move({100, 100});
  EXPECT_FALSE(scene.input.pointerOverUI);
  Up({100, 100});
  EXPECT_FALSE(scene.input.pointerOverUI);
  // Only the first gesture clicked. The second was released over the button as well, but its press
  // began on empty canvas.
  EXPECT_EQ(lower, 1);
}

TEST_F(Routing, ClickNeedsReleaseOnTheSameButton) {
  b.Button(canvas, "", Place::At({0, 0}, {200, 200}), [&] { ++lower; });
  b.Button(canvas, "", Place::At({1, 0}, {200, 200}), [&] { ++upper; });
  Down({100, 100});
  // Neither button reacts: the first did not get the release and the second did not get the press.
  Up({1000, 100});  // released on the other button
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 0);
  Down({100, 100});
  // Leaving the button does not cancel the press for good; only where the finger is at the release
  // matters here, as nothing in this tree takes drags.
  Move({300, 600});  // slid off ...
  Up({100, 100});    // ... and back
  EXPECT_EQ(lower, 1);
}

TEST_F(Routing, InactiveAndHiddenButtonsAreNotHit) {
  auto* btn = b.Button(canvas, "", Place::Center({300, 120}), [&] { ++lower; });
  btn->gameObject().SetActive(false);
  Tap({540, 960});
  EXPECT_EQ(lower, 0);
  EXPECT_FALSE(scene.input.pointerOverUI);
  btn->gameObject().SetActive(true);
  // The button itself is active again, so this second miss comes from its inactive ancestor alone.
  canvas->SetActive(false);
  Tap({540, 960});
  EXPECT_EQ(lower, 0);
}

TEST_F(Routing, NonInteractableButtonIgnoresClicksButStillBlocks) {
  auto* btn = b.Button(canvas, "", Place::Center({300, 120}), [&] { ++lower; });
  btn->interactable = false;
  Tap({540, 960});
  EXPECT_EQ(lower, 0);
  EXPECT_TRUE(scene.input.pointerOverUI);  // the board still must not get a touch on a greyed button
  // A press made from code obeys the same flag as a touch and reports the refusal by returning
  // false.
  EXPECT_FALSE(btn->Press());
  // Turning the flag back on makes the same tap work, which shows that the flag alone had stopped
  // it.
  btn->interactable = true;
  Tap({540, 960});
  EXPECT_EQ(lower, 1);
}

TEST_F(Routing, LockedCanvasGroupMakesButtonsNonInteractable) {
  GameObject* group = b.Object(canvas, "group");
  group->AddComponent<CanvasGroup>()->interactable = false;
  auto* btn = b.Button(group, "", Place::Center({300, 120}), [&] { ++lower; });
  Tap({540, 960});
  EXPECT_EQ(lower, 0);
  // The button's own flag was never touched: IsInteractable also takes in the groups above it, so
  // read it rather than the field.
  EXPECT_FALSE(btn->IsInteractable());
}

TEST_F(Routing, GroupThatDoesNotBlockLetsTouchesThrough) {
  b.Button(canvas, "", Place::Center({300, 120}), [&] { ++lower; });
  auto* overlay = b.Panel(canvas, Place::Fill());
  // The same full-screen panel swallows the click in BlockingPanelAboveSwallowsTheClick; the group
  // flag alone makes the difference.
  overlay->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
  Tap({540, 960});
  EXPECT_EQ(lower, 1);
}

TEST_F(Routing, RemoveAllListenersThenAddListenerLeavesOneReaction) {
  auto* btn = b.Button(canvas, "", Place::Center({300, 120}), [&] { ++lower; });
  btn->onClick.AddListener([&] { ++lower; });
  // A screen's Init replaces its handler, and may run more than once.
  for (int i = 0; i < 3; ++i) {
    // Clears the handler passed to b.Button as well as the one added above. Without this call,
    // three rounds would leave five listeners instead of one.
    btn->onClick.RemoveAllListeners();
    btn->onClick.AddListener([&] { ++upper; });
  }
  Tap({540, 960});
  EXPECT_EQ(upper, 1);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(btn->onClick.GetListenerCount(), 1u);
}

TEST_F(Routing, ListenerThatHidesItsPanelDoesNotBreakTheClick) {
  auto* panel = b.Panel(canvas, Place::Fill());
  auto* btn = b.Button(panel, "", Place::Center({300, 120}));
  // This runs in the middle of the dispatch and deactivates the button's own parent. The listener
  // after it must still be called, so the event may not stop when its owner is hidden.
  btn->onClick.AddListener([&] { panel->gameObject().SetActive(false); });
  btn->onClick.AddListener([&] { ++lower; });
  Tap({540, 960});
  EXPECT_EQ(lower, 1);
  EXPECT_FALSE(panel->gameObject().activeSelf());
}

TEST_F(Routing, PressedLookTintsTheTargetGraphicUntilRelease) {
  auto* btn = b.Button(canvas, "", Place::Center({300, 120}));
  auto* img = btn->GetComponent<Image>();
  Down({540, 960});
  EXPECT_EQ(img->stateTint, btn->colors.pressedColor);
  Up({540, 960});
  EXPECT_EQ(img->stateTint, btn->colors.normalColor);
  btn->interactable = false;
  // The disabled tint is checked after a frame has run, not straight after the assignment.
  Frame();
  EXPECT_EQ(img->stateTint, btn->colors.disabledColor);
}

TEST_F(Routing, ToggleFlipsOnClickAndNotifiesOnlyOnChange) {
  auto* tg = b.Toggle(canvas, Place::Center({400, 100}), true, "صدا");
  std::vector<bool> seen;
  tg->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
  Tap({540 + 150, 960});  // on the box at the right end
  EXPECT_FALSE(tg->isOn());
  EXPECT_FALSE(tg->graphic->enabled());
  tg->SetIsOn(false);  // no change: no event
  // Changes the value and the check mark but sends nothing, so the next SetIsOn(false) is a real
  // change. The log therefore holds two entries: one from the tap and one from that last call.
  tg->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(tg->graphic->enabled());
  tg->SetIsOn(false);
  EXPECT_EQ(seen, (std::vector<bool>{false, false}));
  tg->interactable = false;
  Tap({540 + 150, 960});
  EXPECT_FALSE(tg->isOn());
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Routing, DragFromButtonInsideScrollViewScrollsAndDoesNotClick) {
  auto* sv = b.ScrollView(canvas, Place::Center({600, 800}));
  for (int i = 0; i < 10; ++i) {
    // All the items ask for the same place; the content stacks them, so ten of 200 make a list of
    // 2000 in a viewport of 800.
    b.Button(sv->content.get(), "", Place::At({0, 0}, {600, 200}), [&] { ++lower; });
  }
  Frame();
  const float before = sv->content->anchoredPosition.y;
  Down({540, 900});
  for (int y = 880; y >= 700; y -= 20) Move({540, static_cast<float>(y)});
  Up({540, 700});
  EXPECT_EQ(lower, 0);
  // The finger moved up by 200, but the part spent reaching the drag threshold is not scrolled, so
  // the test asks only for more than 150. Scrolling down the list makes y more negative.
  EXPECT_LT(sv->content->anchoredPosition.y, before - 150);
  // A plain tap on an item still clicks it.
  Frame(120);
  Tap({540, 900});
  EXPECT_EQ(lower, 1);
}

TEST_F(Routing, ClippedPartOfScrollContentIsNotTouchable) {
  auto* sv = b.ScrollView(canvas, Place::Pixels({0, 0, 1080, 400}));
  // Four items of 300 make the content 1200 tall while the viewport shows only y 0..400. The tap
  // at y 700 is thus over content but outside the clip.
  for (int i = 0; i < 4; ++i) {
    b.Button(sv->content.get(), "", Place::At({0, 0}, {1080, 300}), [&] { ++lower; });
  }
  Frame();
  Tap({540, 700});  // the second item lies here, but outside the viewport
  EXPECT_EQ(lower, 0);
  EXPECT_FALSE(scene.input.pointerOverUI);
}

TEST_F(Routing, InstantiatedButtonIsWiredToItsOwnPartsAndStartsWithoutListeners) {
  auto* templ = b.Button(canvas, "قالب", Place::At({0, 0}, {200, 200}), [&] { ++lower; });
  GameObject* copy = scene.Instantiate(templ->gameObject(), &canvas->transform);
  auto* btn = copy->GetComponent<Button>();
  ASSERT_NE(btn, nullptr);
  // A reference inside the copied tree must point at the copy's own part; left on the template,
  // pressing the copy would tint the template.
  EXPECT_EQ(btn->targetGraphic.get(), copy->GetComponent<Image>());
  // Listeners are not copied, so whoever instantiates a button has to add its own. A copied one
  // would raise lower here.
  EXPECT_EQ(btn->onClick.GetListenerCount(), 0u);
  btn->onClick.AddListener([&] { ++upper; });
  Tap({100, 100});  // the copy is the later sibling: on top
  EXPECT_EQ(upper, 1);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(copy->GetComponentInChildren<Text>()->text, "قالب");
}

TEST_F(Routing, InstantiatedScrollViewScrollsItsOwnContent) {
  auto* sv = b.ScrollView(canvas, Place::Center({600, 800}));
  GameObject* copy = scene.Instantiate(sv->gameObject(), &canvas->transform);
  auto* sv2 = copy->GetComponent<ScrollRect>();
  // If this still pointed at the template's content, dragging the copy would scroll the original
  // list.
  EXPECT_TRUE(sv2->content->transform().IsChildOf(&copy->transform));
}

TEST_F(Routing, EventTriggerThatTakesDragsKeepsTheWholeGesture) {
  auto* pad = b.Image(canvas, Place::At({0, 0}, {400, 400}), {});
  auto* trig = pad->gameObject().AddComponent<EventTrigger>();
  // Asks for drag events on top of the press events, so this one component gets both halves of the
  // gesture.
  trig->receiveDrags = true;
  std::vector<std::string> seen;
  trig->pointerDown.AddListener([&](const PointerEventData&) { seen.push_back("down"); });
  trig->beginDrag.AddListener([&](const PointerEventData& e) { seen.push_back("begin@" + std::to_string(int(e.position.x))); });
  trig->drag.AddListener([&](const PointerEventData&) { seen.push_back("drag"); });
  trig->endDrag.AddListener([&](const PointerEventData&) { seen.push_back("end"); });
  trig->pointerUp.AddListener([&](const PointerEventData&) { seen.push_back("up"); });
  trig->pointerClick.AddListener([&](const PointerEventData&) { seen.push_back("click"); });
  Down({100, 100});
  Move({110, 100});  // under the threshold: still a press
  // 50 away from the press, this move starts the drag and also delivers its first drag event, so
  // begin reports x 150 and two moves give two drags. At the release the order is up, click, end.
  Move({150, 100});
  Move({200, 100});
  Up({200, 100});
  // The same handler presses and drags, so the press stays with it: released over it, it clicks.
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "begin@150", "drag", "drag", "up", "click", "end"}));
}

}  // namespace
