/*
 * Helpers that screen code calls to place pictures, labels and buttons through a UI builder. Box
 * turns a top-left rectangle into a Place, which the other functions pass on to the builder before
 * adjusting the widget it returns. Sprite names go through SceneUi::SpriteOr, so a missing sprite
 * gives a substitute instead of an error.
 */
#include "game/base/ScreenParts.h"

#include "game/base/SceneUi.h"

namespace ScreenParts {

using engine::ui::Place;

engine::render::Sprite Sprite(const std::string& name, const std::string& fallback) {
  return SceneUi::SpriteOr(name, fallback);
}

Place Box(float x, float y, float w, float h) {
  Place p;
  // Both anchors on the same corner pin the box to one point, so its size is in plain pixels and
  // does not stretch with the parent.
  p.anchorMin = p.anchorMax = {0, 0};
  p.pivot = {0.5f, 0.5f};
  // The position is that of the pivot, hence the half sizes: Box(100, 200, 300, 80) is centred at
  // (250, 240).
  p.position = {x + w / 2, y + h / 2};
  p.size = {w, h};
  return p;
}

engine::ui::Image* Picture(engine::ui::Builder& b, engine::ui::Parent parent, const Place& place,
                           const engine::render::Sprite& sprite, const std::string& name, engine::Color color,
                           bool keepAspect) {
  auto* img = b.Image(parent, place, sprite, color, name);
  img->raycastTarget = false;
  img->preserveAspect = keepAspect;
  return img;
}

engine::ui::Text* Label(engine::ui::Builder& b, engine::ui::Parent parent, const Place& place, const std::string& text,
                        const std::string& name, const Look& look) {
  auto* t = b.Label(parent, place, text, look.size, look.anchor, name);
  t->bold = look.bold;
  t->color = look.color;
  t->outline = look.outline;
  t->rtl = look.rtl;
  // Wrapping is off and best fit on, so long text gets smaller instead of taking a second line; 18
  // is the smallest size it may reach.
  t->wrap = false;
  t->bestFit = true;
  t->minSize = 18;
  return t;
}

engine::ui::Button* SpriteButton(engine::ui::Builder& b, engine::ui::Parent parent, const Place& place,
                                 const engine::render::Sprite& sprite, const std::string& name) {
  // Unlike Picture, this leaves the image's raycastTarget as the builder set it, since the button
  // shares the image's object and uses it as its target graphic.
  auto* img = b.Image(parent, place, sprite, engine::Color::White(), name);
  auto* btn = img->gameObject().AddComponent<engine::ui::Button>();
  btn->targetGraphic = img;
  return btn;
}

engine::ui::Button* SpriteButton(engine::ui::Builder& b, engine::ui::Parent parent, const Place& place,
                                 const std::string& sprite, const std::string& fallback, const std::string& name) {
  return SpriteButton(b, parent, place, Sprite(sprite, fallback), name);
}

}  // namespace ScreenParts
