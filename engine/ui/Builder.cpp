/*
 * Builds UI trees in code: a call creates scene objects, adds components, fills them in from its
 * arguments and the current style, and returns a raw pointer the caller can go on adjusting. The
 * Place helpers reduce a layout wish to anchors, pivot, position and size, which Object copies
 * onto a new RectTransform. Widgets stack on each other, so Button, Toggle and InputField start
 * from Image, and Image starts from Object. Style values are copied while an object is built, so
 * changing style later affects only what is built afterwards. The builder keeps no list of what it
 * made.
 */
#include "engine/ui/Builder.h"

namespace engine::ui {

// With anchors on opposite corners, size is a difference from the parent's size, so insets make it
// negative. The position moves the centre pivot by half the imbalance: insets of 0 on the left and
// 96 on the right give a width 96 less than the parent's and a shift of -48.
Place Place::Fill(Padding in) {
  Place p;
  p.anchorMin = {0, 0};
  p.anchorMax = {1, 1};
  p.size = {-(in.left + in.right), -(in.top + in.bottom)};
  p.position = {(in.left - in.right) / 2, (in.top - in.bottom) / 2};
  return p;
}

Place Place::Center(Vec2 size, Vec2 offset) { return At({0.5f, 0.5f}, size, offset); }

// Anchors and pivot share one point, so offset is the gap between matching points. At({0.5f, 1},
// {360, 120}, {0, -40}) rests the bottom edge 40 above the parent's bottom edge, in the middle of
// its width.
Place Place::At(Vec2 anchor, Vec2 size, Vec2 offset) {
  Place p;
  p.anchorMin = p.anchorMax = p.pivot = anchor;
  p.size = size;
  p.position = offset;
  return p;
}

Place Place::Pixels(Rect r) {
  Place p;
  p.anchorMin = p.anchorMax = p.pivot = {0, 0};
  p.position = {r.x, r.y};
  p.size = {r.w, r.h};
  return p;
}

// The anchors span the parent's width, so a size.x of 0 means exactly that width, while size.y is
// a real height because both anchors have the same y. The pivot on the top edge makes offset the
// gap down from the parent's top.
Place Place::Top(float height, float offset) {
  Place p;
  p.anchorMin = {0, 0};
  p.anchorMax = {1, 0};
  p.pivot = {0.5f, 0};
  p.size = {0, height};
  p.position = {0, offset};
  return p;
}

Place Place::Bottom(float height, float offset) {
  Place p;
  p.anchorMin = {0, 1};
  p.anchorMax = {1, 1};
  p.pivot = {0.5f, 1};
  p.size = {0, height};
  // Negated because y grows downwards: a positive offset moves the band inwards, as it does in
  // Top. Right does the same with x.
  p.position = {0, -offset};
  return p;
}

Place Place::Left(float width, float offset) {
  Place p;
  p.anchorMin = {0, 0};
  p.anchorMax = {0, 1};
  p.pivot = {0, 0.5f};
  p.size = {width, 0};
  p.position = {offset, 0};
  return p;
}

Place Place::Right(float width, float offset) {
  Place p;
  p.anchorMin = {1, 0};
  p.anchorMax = {1, 1};
  p.pivot = {1, 0.5f};
  p.size = {width, 0};
  p.position = {-offset, 0};
  return p;
}

void Place::ApplyTo(RectTransform& rt) const {
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.pivot = pivot;
  rt.anchoredPosition = position;
  rt.sizeDelta = size;
}

GameObject* Builder::Canvas(const std::string& name, int sortingOrder) {
  GameObject* o = scene_->CreateObject(name);
  o->AddComponent<RectTransform>()->StretchToParent({});
  o->AddComponent<ui::Canvas>()->sortingOrder = sortingOrder;
  return o;
}

// A null parent is passed on as a null transform, which is how a Parent made from nullptr ends up
// here. The RectTransform is added and placed before the object is returned, so callers can add
// graphics straight away.
GameObject* Builder::Object(Parent parent, const std::string& name, const Place& place) {
  GameObject* o = scene_->CreateObject(name, parent.t);
  place.ApplyTo(*o->AddComponent<RectTransform>());
  return o;
}

ui::Image* Builder::Panel(Parent parent, const Place& place, const render::Sprite& sprite, const std::string& name) {
  // The style supplies only a missing sprite; panelColor tints a sprite passed in as well.
  return Image(parent, place, sprite.valid() ? sprite : style.panelSprite, style.panelColor, name);
}

ui::Image* Builder::Image(Parent parent, const Place& place, const render::Sprite& sprite, Color color, const std::string& name) {
  auto* img = Object(parent, name, place)->AddComponent<ui::Image>();
  img->sprite = sprite;
  img->color = color;
  return img;
}

ui::Image* Builder::FilledImage(Parent parent, const Place& place, const render::Sprite& sprite, ui::Image::FillMethod method,
                                float amount, const std::string& name) {
  auto* img = Image(parent, place, sprite, Color::White(), name);
  img->type = ui::Image::Type::Filled;
  img->fillMethod = method;
  img->fillAmount = amount;
  // Lets touches through to whatever is behind the bar, such as a button it decorates.
  img->raycastTarget = false;
  return img;
}

ui::RawImage* Builder::RawImage(Parent parent, const Place& place, render::TextureId texture, const std::string& name) {
  auto* raw = Object(parent, name, place)->AddComponent<ui::RawImage>();
  raw->texture = texture;
  raw->raycastTarget = false;
  return raw;
}

ui::Text* Builder::Label(Parent parent, const Place& place, const std::string& text, int fontSize, TextAnchor alignment,
                         const std::string& name) {
  auto* t = Object(parent, name, place)->AddComponent<ui::Text>();
  t->text = text;
  // A size of 0 or less means the style's size, which is how the widgets below ask for it.
  t->fontSize = fontSize > 0 ? fontSize : style.fontSize;
  t->alignment = alignment;
  t->color = style.textColor;
  t->outline = style.textOutline;
  return t;
}

ui::Button* Builder::Button(Parent parent, const std::string& label, const Place& place, std::function<void()> onClick,
                            const std::string& name) {
  // A button sprite is drawn in its own colours; without one the plain quad takes buttonColor. The
  // Button sits on the same object as this image and uses it as its target graphic.
  auto* bg = Image(parent, place, style.buttonSprite, style.buttonSprite.valid() ? Color::White() : style.buttonColor, name);
  auto* btn = bg->gameObject().AddComponent<ui::Button>();
  btn->targetGraphic = bg;
  if (!label.empty()) {
    auto* t = Label(bg, Place::Fill(8), label, 0, TextAnchor::MiddleCenter, "Text");
    t->color = style.buttonTextColor;
    t->bestFit = true;
  }
  // An empty std::function would throw when called, so it is never registered.
  if (onClick) btn->onClick.AddListener(std::move(onClick));
  return btn;
}

// The box takes its side from the place's height. A stretched place has a size.y of 0 or less,
// which is not a height, so 80 is used instead.
ui::Toggle* Builder::Toggle(Parent parent, const Place& place, bool isOn, const std::string& label, const std::string& name) {
  GameObject* root = Object(parent, name, place);
  // A square box at the right end (where a right-to-left row starts), as wide as the toggle is tall.
  const float side = place.size.y > 0 ? place.size.y : 80.f;
  auto* bg = Image(root, Place::Right(side), style.toggleSprite,
                   style.toggleSprite.valid() ? Color::White() : Color{0.9f, 0.9f, 0.9f, 1}, "Background");
  auto* check = Image(bg, Place::Fill(10), style.checkSprite, style.checkSprite.valid() ? Color::White() : Color{0.15f, 0.7f, 0.3f, 1},
                      "Checkmark");
  check->raycastTarget = false;
  auto* tg = root->AddComponent<ui::Toggle>();
  tg->targetGraphic = bg;
  tg->graphic = check;
  tg->SetIsOnWithoutNotify(isOn);
  // The inset leaves a gap of 16 beside the box: a toggle 80 high keeps 96 free.
  if (!label.empty()) Label(root, Place::Fill(Padding{0, side + 16, 0, 0}), label, 0, TextAnchor::MiddleRight, "Label");
  return tg;
}

ui::ScrollRect* Builder::ScrollView(Parent parent, const Place& place, bool vertical, float spacing, const std::string& name) {
  auto* bg = Image(parent, place, {}, Color::Clear(), name);  // clear but touchable: drags start in the gaps too
  GameObject* root = &bg->gameObject();
  root->AddComponent<RectMask2D>();
  auto* sr = root->AddComponent<ScrollRect>();
  sr->vertical = vertical;
  sr->horizontal = !vertical;
  // Content starts with no length along the scroll axis and the fitter grows it from its children.
  // The pivot decides the direction: down from the top edge for a column, leftwards from the right
  // edge for a row.
  GameObject* content = Object(root, "Content", vertical ? Place::Top(0) : Place::Right(0));
  auto* fitter = content->AddComponent<ContentSizeFitter>();
  if (vertical) {
    auto* col = content->AddComponent<VerticalLayoutGroup>();
    col->spacing = spacing;
    col->childAlignment = TextAnchor::UpperCenter;
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  } else {
    auto* row = content->AddComponent<HorizontalLayoutGroup>();
    row->spacing = spacing;
    row->childAlignment = TextAnchor::MiddleRight;
    row->reverseArrangement = true;
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  }
  sr->content = content->GetComponent<RectTransform>();
  return sr;
}

ui::InputField* Builder::InputField(Parent parent, const Place& place, const std::string& placeholder, const std::string& name) {
  auto* bg = Image(parent, place, style.panelSprite, style.panelColor, name);
  auto* field = bg->gameObject().AddComponent<ui::InputField>();
  field->targetGraphic = bg;
  // Placeholder and text share the same inset and alignment, so typed text appears where the hint
  // stood.
  auto* ph = Label(bg, Place::Fill(16), placeholder, 0, TextAnchor::MiddleRight, "Placeholder");
  ph->color = style.placeholderColor;
  ph->wrap = false;
  auto* t = Label(bg, Place::Fill(16), "", 0, TextAnchor::MiddleRight, "Text");
  t->wrap = false;
  field->textComponent = t;
  field->placeholder = ph;
  field->caretColor = style.textColor;
  return field;
}

VerticalLayoutGroup* Builder::Column(Parent parent, const Place& place, float spacing, const std::string& name) {
  auto* g = Object(parent, name, place)->AddComponent<VerticalLayoutGroup>();
  g->spacing = spacing;
  g->childAlignment = TextAnchor::UpperCenter;
  return g;
}

HorizontalLayoutGroup* Builder::Row(Parent parent, const Place& place, float spacing, bool leftToRight, const std::string& name) {
  auto* g = Object(parent, name, place)->AddComponent<HorizontalLayoutGroup>();
  g->spacing = spacing;
  // Order and alignment change together, so the first child sits at the end where reading starts.
  g->reverseArrangement = !leftToRight;
  g->childAlignment = leftToRight ? TextAnchor::MiddleLeft : TextAnchor::MiddleRight;
  return g;
}

}  // namespace engine::ui
