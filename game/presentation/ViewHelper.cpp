/*
 * Fills a scene object's image or text by looking up which widget it carries. Both text setters
 * gather the candidate components and share Write; a null object, or one with no fitting widget,
 * is left alone without an error.
 */
#include "game/presentation/ViewHelper.h"

#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using engine::ui::RichText;
using engine::ui::Text;

namespace {
// RichText is itself a Text, so the list can hold both kinds and only the cast tells them apart.
Text* PlainText(const std::vector<Text*>& texts) {
  for (auto* t : texts)
    if (!dynamic_cast<RichText*>(t)) return t;
  return nullptr;
}
Text* Rich(const std::vector<Text*>& texts) {
  for (auto* t : texts)
    if (dynamic_cast<RichText*>(t)) return t;
  return nullptr;
}
void Write(const std::vector<Text*>& texts, const std::string& text) {
  // Only the first match is written; further texts keep their content.
  if (Text* t = PlainText(texts))
    t->text = text;
  else if (Text* r = Rich(texts))
    r->text = text;
}
}  // namespace

void ViewHelper::SetImage(engine::render::TextureId texture, engine::GameObject* imageObject) {
  if (!imageObject) return;
  if (auto* img = imageObject->GetComponent<engine::ui::Image>()) {
    auto& reg = engine::render::TextureRegistry::Global();
    engine::render::Sprite s;
    s.texture = texture;
    // The region spans the registered size: a 256 by 128 texture gives {0, 0, 256, 128}.
    s.region = {0, 0, static_cast<float>(reg.Width(texture)), static_cast<float>(reg.Height(texture))};
    s.pivot = {0.5f, 0.5f};
    img->sprite = s;
  } else if (auto* raw = imageObject->GetComponent<engine::ui::RawImage>()) {
    raw->texture = texture;
  }
}

void ViewHelper::SetText(const std::string& text, engine::GameObject* textObject) {
  if (textObject) Write(textObject->GetComponents<Text>(), text);
}

void ViewHelper::SetButtonText(const std::string& text, engine::GameObject* buttonObject) {
  if (buttonObject) Write(buttonObject->GetComponentsInChildren<Text>(true), text);
}
