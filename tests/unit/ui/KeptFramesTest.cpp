// A still screen is drawn from what the last frames found and drew (parts of each node, labels'
// commands). Whatever changes between two frames must show in the next one exactly as a screen
// built afresh in that state draws it: the same commands, in the same order.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/Builder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextService.h"
#include "engine/ui/UISystem.h"

using namespace engine;
using namespace engine::ui;

namespace {

// A small screen with what the board's screens have: a panel holding a label, a row laid out by
// a group, a fitted label, an image with another overhanging it, a second canvas.
struct Screen {
  Scene scene;
  UISystem ui{scene};
  Builder b{scene};
  GameObject* canvas = nullptr;
  ui::Image* panel = nullptr;
  Text* label = nullptr;
  HorizontalLayoutGroup* row = nullptr;
  ui::Image* badge = nullptr;
  Text* fitted = nullptr;
  GameObject* top = nullptr;

  Screen() {
    canvas = b.Canvas("Canvas");
    panel = b.Image(canvas, Place::Pixels({100, 200, 800, 600}), {}, Color{0.2f, 0.3f, 0.4f, 1});
    label = b.Label(panel, Place::Pixels({20, 20, 700, 160}), "سکه ۱۲۳۴", 60);
    row = b.Row(canvas, Place::Pixels({0, 900, 1080, 200}), 10);
    for (int i = 0; i < 3; ++i) b.Image(row, Place::At({0, 0}, {150, 150}), {}, Color{0.9f, 0.1f * i, 0.2f, 1});
    badge = b.Image(canvas, Place::Pixels({40, 1300, 200, 200}), {}, Color{1, 1, 0, 1});
    b.Image(badge, Place::Pixels({100, 100, 300, 300}), {}, Color{0, 1, 0, 1});  // overhangs the badge
    GameObject* holder = b.Object(canvas, "Holder", Place::Pixels({300, 1300, 10, 10}));
    auto* fit = holder->AddComponent<ContentSizeFitter>();
    fit->horizontalFit = fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    fitted = b.Label(holder, Place::Fill(), "12", 50);
    fitted->wrap = false;
    holder->AddComponent<Text>()->text = "1";  // a second text of its own sizes the holder
    top = b.Canvas("Top", 5);
    b.Label(top, Place::Pixels({0, 0, 1080, 120}), "بالا", 40);
  }
  std::vector<render::DrawCommand> Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Frame(1 / 60.f);
    return ui.drawList().commands();
  }
};

struct Change {
  const char* name;
  std::function<void(Screen&)> apply;
};
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

// Where two lists first differ, for the failure message.
std::string FirstDifference(const std::vector<render::DrawCommand>& a, const std::vector<render::DrawCommand>& b) {
  if (a.size() != b.size()) return std::to_string(a.size()) + " commands against " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return "command " + std::to_string(i) + " differs";
  return "none";
}

class KeptFrames : public ::testing::TestWithParam<Change> {};

TEST_P(KeptFrames, AChangeShowsInTheNextFrameAsOnAScreenBuiltAfresh) {
  const Change& change = GetParam();
  const auto shownDigits = TextService::Shared().digits;
  Screen kept;
  const auto before = kept.Frames(3);
  change.apply(kept);
  // Two frames: a destroy takes effect at the end of the frame it is asked in.
  const auto after = kept.Frames(2);

  Screen fresh;
  change.apply(fresh);
  const auto expected = fresh.Frames(3);
  TextService::Shared().digits = shownDigits;

  EXPECT_FALSE(before == after) << "the change shows nothing: the case proves nothing";
  EXPECT_TRUE(after == expected) << FirstDifference(after, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KeptFrames,
    ::testing::Values(
        Change{"Text", [](Screen& s) { s.label->text = "سکه ۹۸۷۶۵"; }},
        Change{"TextBackAndForth",
               [](Screen& s) {
                 s.label->text = "x";
                 s.Frames(1);
                 s.label->text = "سکه ۱۲۳۴";
                 s.label->fontSize = 48;
               }},
        Change{"TextColour", [](Screen& s) { s.label->color = Color{1, 0, 0, 1}; }},
        Change{"TextTint", [](Screen& s) { s.label->stateTint = Color{0.5f, 0.5f, 0.5f, 1}; }},
        Change{"FontSize", [](Screen& s) { s.label->fontSize = 30; }},
        Change{"Outline", [](Screen& s) { s.label->outline = true; }},
        Change{"Alignment", [](Screen& s) { s.label->alignment = TextAnchor::LowerLeft; }},
        Change{"ServiceDigits", [](Screen& s) { TextService::Shared().digits = text::DigitShape::Persian; }},
        Change{"FittedText", [](Screen& s) { s.fitted->text = "123456"; }},
        Change{"ImageColour", [](Screen& s) { s.badge->color = Color{0, 1, 1, 0.5f}; }},
        Change{"ParentPosition", [](Screen& s) { s.panel->rectTransform()->anchoredPosition += Vec2{30, -40}; }},
        Change{"ParentSize", [](Screen& s) { s.panel->rectTransform()->sizeDelta += Vec2{-200, 50}; }},
        Change{"LabelSize", [](Screen& s) { s.label->rectTransform()->sizeDelta = {300, 80}; }},
        Change{"ParentScale", [](Screen& s) { s.panel->transform().localScale = {1.2f, 1.2f, 1}; }},
        Change{"LabelHidden", [](Screen& s) { s.label->gameObject().SetActive(false); }},
        Change{"LabelDisabled", [](Screen& s) { s.label->SetEnabled(false); }},
        Change{"LabelMoved", [](Screen& s) { s.label->transform().SetParent(&s.badge->transform(), false); }},
        Change{"LabelDestroyed", [](Screen& s) { s.scene.Destroy(&s.label->gameObject()); }},
        Change{"TextComponentDestroyed", [](Screen& s) { s.scene.Destroy(s.label); }},
        Change{"ImageAddedBesideTheText",
               [](Screen& s) { s.label->gameObject().AddComponent<ui::Image>()->color = Color{0, 0, 1, 1}; }},
        Change{"MaskAdded", [](Screen& s) { s.badge->gameObject().AddComponent<RectMask2D>(); }},
        Change{"GroupFaded", [](Screen& s) { s.panel->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f; }},
        Change{"RowChildAdded", [](Screen& s) { s.b.Image(s.row, Place::At({0, 0}, {100, 150}), {}, Color::White()); }},
        Change{"RowChildHidden", [](Screen& s) { s.row->transform().GetChild(0)->gameObject().SetActive(false); }},
        Change{"RowSpacing", [](Screen& s) { s.row->spacing = 40; }},
        Change{"RowChildResized",
               [](Screen& s) { s.row->transform().GetChild(1)->gameObject().GetComponent<RectTransform>()->sizeDelta = {60, 90}; }},
        Change{"CanvasOrder", [](Screen& s) { s.top->GetComponent<Canvas>()->sortingOrder = -1; }},
        Change{"CanvasNested", [](Screen& s) { s.top->transform.SetParent(&s.panel->transform(), false); }}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

}  // namespace
