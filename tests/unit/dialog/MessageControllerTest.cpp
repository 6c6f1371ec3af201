/*
 * Drives the message dialog and the view helpers on a real canvas. The dialog tests open it with
 * Show, let a frame pass and tap the screen, so a press travels through input and hit testing to
 * the listener, and counters record which listeners ran. The helper tests call ViewHelper directly
 * and read back the component it changed.
 */
#include <gtest/gtest.h>

#include "engine/render/Texture.h"
#include "game/presentation/MessageController.h"
#include "game/presentation/ViewHelper.h"
#include "unit/ui/UiFixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

class Dialog : public uitest::UiTest {
protected:
  GameObject* canvas = b.Canvas("Dialogs", 100);
  // Members are initialised in order of declaration, so the canvas has to stay above the
  // controller built on it.
  MessageController* mc = MessageController::Create(b, canvas);
  int submits = 0, cancels = 0, others = 0;

  bool shown() const { return mc->panel->activeSelf(); }
  // Taps the middle of the button's screen rectangle instead of calling its listener, so a hidden
  // or covered button would fail the test.
  void Submit() { Tap(Centre(mc->submit_btn->GetComponent<RectTransform>())); }
  void Cancel() { Tap(Centre(mc->cancel_btn->GetComponent<RectTransform>())); }
  static Vec2 Centre(RectTransform* rt) { return rt->GetScreenRect().Center(); }
};

TEST_F(Dialog, RegistersAsInstanceAndStartsHidden) {
  EXPECT_EQ(MessageController::instance.get(), mc);
  EXPECT_FALSE(shown());
}

TEST_F(Dialog, ShowWithoutCancelActionHidesCancelButton) {
  // The empty last argument means there is no cancel action, which hides that button. The true
  // before it makes a submit close the dialog.
  mc->Show("مطمئن هستید؟", [&] { ++submits; }, true, {});
  EXPECT_TRUE(shown());
  EXPECT_EQ(mc->message_txt->text, "مطمئن هستید؟");
  EXPECT_FALSE(mc->cancel_btn->gameObject().activeSelf());
  Frame();
  Submit();
  EXPECT_EQ(submits, 1);
  EXPECT_FALSE(shown());
}

TEST_F(Dialog, SubmitWithoutAllowHideKeepsTheDialogOpen) {
  mc->Show("x", [&] { ++submits; }, false, {});
  Frame();
  Submit();
  // The second tap shows that the listener stays attached after it has run, as well as the dialog
  // staying open.
  Submit();
  EXPECT_EQ(submits, 2);
  EXPECT_TRUE(shown());
  mc->Hide();
  EXPECT_FALSE(shown());
}

TEST_F(Dialog, EachShowReplacesTheSubmitListeners) {
  mc->Show("first", [&] { ++others; }, false, {});
  mc->Show("second", [&] { ++submits; }, false, {});
  Frame();
  Submit();
  // If listeners piled up across calls to Show, the one tap would have raised both counters.
  EXPECT_EQ(others, 0);
  EXPECT_EQ(submits, 1);
  EXPECT_EQ(mc->message_txt->text, "second");
}

TEST_F(Dialog, CancelActionShowsCancelRunsItAndHides) {
  mc->Show("x", [&] { ++submits; }, true, [&] { ++others; });
  mc->Show("y", [&] { ++submits; }, true, [&] { ++cancels; });  // old cancel listener replaced too
  EXPECT_TRUE(mc->cancel_btn->gameObject().activeSelf());
  Frame();
  Cancel();
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(others, 0);
  EXPECT_EQ(submits, 0);
  EXPECT_FALSE(shown());
  // A later show without cancel hides the button again.
  mc->Show("z", {}, true, {});
  // The button was visible for "y", so Show has to set its state each time and not only when there
  // is a cancel action.
  EXPECT_FALSE(mc->cancel_btn->gameObject().activeSelf());
}

TEST_F(Dialog, OpenDialogKeepsTouchesFromTheBoard) {
  mc->Show("x", {}, true, {});
  Frame();
  Tap({100, 100});  // the dimmed backdrop, far from the buttons
  // The touch hits no button but is still claimed by the interface, which is what game code can
  // check before acting on a touch.
  EXPECT_TRUE(scene.input.pointerOverUI);
  EXPECT_TRUE(shown());
}

class Helper : public uitest::UiTest {
protected:
  GameObject* canvas = b.Canvas("Canvas");
};

TEST_F(Helper, SetTextPrefersPlainTextThenRichText) {
  GameObject* both = b.Object(canvas, "both");
  // The rich text is added first, so the plain one is preferred for its type and not for its place
  // in the component list.
  auto* rich = both->AddComponent<RichText>();
  auto* plain = both->AddComponent<Text>();
  ViewHelper::SetText("سلام", both);
  EXPECT_EQ(plain->text, "سلام");
  EXPECT_EQ(rich->text, "");
  GameObject* onlyRich = b.Object(canvas, "rich");
  auto* r = onlyRich->AddComponent<RichText>();
  ViewHelper::SetText("<b>۱۲</b>", onlyRich);
  EXPECT_EQ(r->text, "<b>۱۲</b>");
  // The text field keeps the markup as given, while DisplayText returns what is left without the
  // tags.
  EXPECT_EQ(r->DisplayText(), "۱۲");
  ViewHelper::SetText("x", nullptr);  // nothing to set: no crash
}

TEST_F(Helper, SetButtonTextFindsTheLabelAmongChildren) {
  auto* btn = b.Button(canvas, "قدیمی", Place::Center({300, 100}));
  ViewHelper::SetButtonText("جدید", &btn->gameObject());
  EXPECT_EQ(btn->gameObject().GetComponentInChildren<Text>()->text, "جدید");
}

TEST_F(Helper, SetImageMakesAWholeTextureSpriteOrFillsARawImage) {
  auto& reg = render::TextureRegistry::Global();
  // Width and height differ, so swapping them in the sprite's region would be noticed.
  const render::TextureId tex = reg.CreateTexture(64, 32, "avatar");
  auto* img = b.Image(canvas, Place::Center({100, 100}), {});
  ViewHelper::SetImage(tex, &img->gameObject());
  EXPECT_EQ(img->sprite.texture, tex);
  EXPECT_EQ(img->sprite.region, (Rect{0, 0, 64, 32}));
  EXPECT_EQ(img->sprite.pivot, (Vec2{0.5f, 0.5f}));
  auto* raw = b.RawImage(canvas, Place::Center({100, 100}), 0);
  ViewHelper::SetImage(tex, &raw->gameObject());
  EXPECT_EQ(raw->texture, tex);
  // The registry is global and outlives the test, so the texture has to be given back here.
  reg.DestroyTexture(tex);
}

}  // namespace
