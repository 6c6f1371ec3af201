#pragma once
// Small setters screens use to fill an object without knowing which kind of widget it holds.
#include <string>

#include "engine/core/Object.h"
#include "engine/render/DrawList.h"

class ViewHelper {
public:
  // Puts the texture on the object's image (as a sprite covering the whole texture, pivot at the
  // centre) or, failing that, on its raw image.
  static void SetImage(engine::render::TextureId texture, engine::GameObject* imageObject);
  // Sets the object's plain text, or failing that its rich text.
  static void SetText(const std::string& text, engine::GameObject* textObject);
  // The same for the text among the button's children.
  static void SetButtonText(const std::string& text, engine::GameObject* buttonObject);
};
