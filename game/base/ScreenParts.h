#pragma once
// The small pieces every screen builder places: atlas sprites with a fallback, boxes in the
// parent's pixels, pictures that never take touches, and plain sprite buttons.
#include <string>

#include "engine/ui/Builder.h"

namespace ScreenParts {

// A sprite of the shared atlas, or the fallback while the first one is not drawn yet.
engine::render::Sprite Sprite(const std::string& name, const std::string& fallback = "ui/white_square");

// A rectangle in the parent's pixels from its top-left whose pivot is its centre, so a scale
// animation grows and shrinks it in place.
engine::ui::Place Box(float x, float y, float w, float h);

// Pictures never take touches: what lies under them must keep them.
engine::ui::Image* Picture(engine::ui::Builder& b, engine::ui::Parent parent, const engine::ui::Place& place,
                           const engine::render::Sprite& sprite, const std::string& name,
                           engine::Color color = engine::Color::White(), bool keepAspect = true);

// How a one-line label looks; it shrinks to fit its box rather than wrap.
struct Look {
  int size = 44;
  engine::ui::TextAnchor anchor = engine::ui::TextAnchor::MiddleCenter;
  bool bold = false;
  engine::Color color = engine::Color::White();
  bool outline = true;
  bool rtl = true;
};
engine::ui::Text* Label(engine::ui::Builder& b, engine::ui::Parent parent, const engine::ui::Place& place,
                        const std::string& text, const std::string& name, const Look& look = {});

// An image that is its own button.
engine::ui::Button* SpriteButton(engine::ui::Builder& b, engine::ui::Parent parent, const engine::ui::Place& place,
                                 const engine::render::Sprite& sprite, const std::string& name);
engine::ui::Button* SpriteButton(engine::ui::Builder& b, engine::ui::Parent parent, const engine::ui::Place& place,
                                 const std::string& sprite, const std::string& fallback, const std::string& name);

}  // namespace ScreenParts
