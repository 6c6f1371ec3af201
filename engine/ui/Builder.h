#pragma once
// Screens built in code, short and readable:
//   ui::Builder b(scene);
//   auto* canvas = b.Canvas("Shop", 10);
//   auto* panel = b.Panel(canvas, ui::Place::Center({900, 1200}), atlas.Get("ui/panel"));
//   auto* buy = b.Button(panel, "خرید", ui::Place::At({0.5f, 1}, {360, 120}, {0, -40}), [&] { Buy(); });
// Every object gets a RectTransform; names follow the game's habits ("buy_btn", "title_txt").
#include <functional>
#include <string>

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::ui {

// Where a new object sits inside its parent (anchors and pivot in 0..1, y down; pixels).
struct Place {
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
  Vec2 position, size{100, 100};

  // Stretched over the parent, less the insets.
  static Place Fill(Padding insets = {});
  static Place Fill(float inset) { return Fill(Padding{inset, inset, inset, inset}); }
  // A fixed size at the parent's centre, moved by offset.
  static Place Center(Vec2 size, Vec2 offset = {});
  // A fixed size whose `anchor` point (0..1) sits on the same point of the parent, moved by offset:
  // At({1, 0}, ...) is the top-right corner.
  static Place At(Vec2 anchor, Vec2 size, Vec2 offset = {});
  // An absolute rectangle in the parent's pixels, from its top-left corner.
  static Place Pixels(Rect r);
  // Bands across the parent: full width at the top or bottom, full height at the left or right.
  static Place Top(float height, float offset = 0);
  static Place Bottom(float height, float offset = 0);
  static Place Left(float width, float offset = 0);
  static Place Right(float width, float offset = 0);

  void ApplyTo(RectTransform& rt) const;
};

// The parent of a new object: an object, any of its components, or a transform.
struct Parent {
  Transform* t = nullptr;
  Parent(std::nullptr_t) {}
  Parent(GameObject* o) : t(o ? &o->transform : nullptr) {}
  Parent(GameObject& o) : t(&o.transform) {}
  Parent(Transform* tr) : t(tr) {}
  Parent(const Component* c) : t(c ? &c->transform() : nullptr) {}
};

struct Style {
  int fontSize = 40;
  Color textColor = Color::White();
  bool textOutline = false;
  render::Sprite panelSprite;
  Color panelColor{0.1f, 0.1f, 0.15f, 0.9f};
  render::Sprite buttonSprite;
  Color buttonColor{0.2f, 0.45f, 0.85f, 1.f};
  Color buttonTextColor = Color::White();
  render::Sprite toggleSprite, checkSprite;
  Color placeholderColor{1, 1, 1, 0.5f};
};

class Builder {
public:
  explicit Builder(Scene& scene, Style style = {}) : scene_(&scene), style(std::move(style)) {}

  // A root canvas covering the reference screen.
  GameObject* Canvas(const std::string& name, int sortingOrder = 0);
  // An empty UI object (a group to show and hide, a layout slot).
  GameObject* Object(Parent parent, const std::string& name, const Place& place = Place::Fill());

  ui::Image* Panel(Parent parent, const Place& place, const render::Sprite& sprite = {}, const std::string& name = "Panel");
  ui::Image* Image(Parent parent, const Place& place, const render::Sprite& sprite, Color color = Color::White(),
                   const std::string& name = "Image");
  ui::Image* FilledImage(Parent parent, const Place& place, const render::Sprite& sprite, ui::Image::FillMethod method,
                         float amount = 1, const std::string& name = "Fill");
  ui::RawImage* RawImage(Parent parent, const Place& place, render::TextureId texture, const std::string& name = "RawImage");
  ui::Text* Label(Parent parent, const Place& place, const std::string& text, int fontSize = 0,
                  TextAnchor alignment = TextAnchor::MiddleCenter, const std::string& name = "Text");
  // A sprite (or coloured) button with a centred label child named "Text".
  ui::Button* Button(Parent parent, const std::string& label, const Place& place, std::function<void()> onClick = {},
                     const std::string& name = "Button");
  // A box with a check mark child ("Checkmark") and an optional label to its left.
  ui::Toggle* Toggle(Parent parent, const Place& place, bool isOn, const std::string& label = {},
                     const std::string& name = "Toggle");
  // A scroll view that clips to itself; its "Content" child stacks children in a column (or a
  // row when horizontal) and grows to hold them.
  ui::ScrollRect* ScrollView(Parent parent, const Place& place, bool vertical = true, float spacing = 0,
                             const std::string& name = "Scroll View");
  ui::InputField* InputField(Parent parent, const Place& place, const std::string& placeholder,
                             const std::string& name = "InputField");
  VerticalLayoutGroup* Column(Parent parent, const Place& place, float spacing = 0, const std::string& name = "Column");
  // Children from right to left unless leftToRight (our rows read right to left).
  HorizontalLayoutGroup* Row(Parent parent, const Place& place, float spacing = 0, bool leftToRight = false,
                             const std::string& name = "Row");

  Scene& scene() const { return *scene_; }

private:
  Scene* scene_;

public:
  Style style;
};

}  // namespace engine::ui
