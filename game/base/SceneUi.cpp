/*
 * Creates the three UI canvases, supplies the common look for widgets and finds UI objects by
 * name. Build must run before Find can return anything, because it fills the canvas pointers of
 * the single instance, and Reset sets them back to null through PerGame. Sprites come from the
 * shared atlas, and each lookup tolerates a missing name.
 */
#include "game/base/SceneUi.h"

#include "engine/render/SpriteAtlas.h"
#include "game/base/PerGame.h"

namespace {
const bool registered = PerGame::OnReset(&SceneUi::Reset);
}  // namespace

SceneUi& SceneUi::Get() {
  static SceneUi ui;
  return ui;
}

// Put together anew on each call, so a later call picks up sprites the atlas has gained since. A
// sprite that is not found leaves the Style's own default in place.
engine::ui::Style SceneUi::HouseStyle() {
  using engine::Color;
  auto& atlas = engine::render::SpriteAtlas::Shared();
  engine::ui::Style s;
  s.fontSize = 44;
  s.textColor = Color::White();
  s.textOutline = true;
  if (auto p = atlas.Find("ui/panel_rounded")) s.panelSprite = *p;
  s.panelColor = Color::FromHex("#1b2833e6");
  if (auto b = atlas.Find("ui/button_frame")) s.buttonSprite = *b;
  s.buttonColor = Color::FromHex("#2f7de1");
  s.buttonTextColor = Color::White();
  if (auto t = atlas.Find("ui/white_square")) s.toggleSprite = *t;
  if (auto c = atlas.Find("ui/circle")) s.checkSprite = *c;
  return s;
}

void SceneUi::Build(engine::Scene& scene) {
  auto& ui = Get();
  engine::ui::Builder b(scene, HouseStyle());
  ui.screens = b.Canvas("ScreensCanvas", 10);
  ui.popups = b.Canvas("PopupsCanvas", 20);
  ui.overlay = b.Canvas("OverlayCanvas", 30);
}

namespace {
// Depth first: a node is tested before its children, and one child's whole subtree before the next
// child. With duplicate names the first match on that path wins.
engine::Transform* FindIn(engine::Transform* t, const std::string& name) {
  if (!t) return nullptr;
  if (t->gameObject().name == name) return t;
  for (auto* c : t->children())
    if (auto* f = FindIn(c, name)) return f;
  return nullptr;
}
}  // namespace

// Searches screens, then popups, then overlay, so a name used on two layers gives the one on the
// lower canvas. Before Build or after Reset the roots are null and the result is null.
engine::Transform* SceneUi::Find(const std::string& name) const {
  for (auto* root : {screens, popups, overlay})
    if (root)
      if (auto* f = FindIn(&root->transform, name)) return f;
  return nullptr;
}

engine::render::Sprite SceneUi::SpriteOr(const std::string& name, const std::string& fallback) {
  auto& atlas = engine::render::SpriteAtlas::Shared();
  if (auto s = atlas.Find(name)) return *s;
  if (auto s = atlas.Find(fallback)) return *s;
  return {};  // no atlas (a bare test run): plain coloured quads
}
