#include "game/battle/ProgressBarController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "game/base/SceneUi.h"

namespace {

// Vector3.MoveTowards: at most maxDelta along the straight line, landing exactly on the target.
engine::Vec3 MoveTowards(engine::Vec3 current, engine::Vec3 target, float maxDelta) {
  const engine::Vec3 d = target - current;
  const float dist = d.Length();
  if (dist <= maxDelta || dist == 0.f) return target;
  return current + d / dist * maxDelta;
}

}  // namespace

void ProgressBarController::SetValue(const BigDouble& now, const BigDouble& full) {
  if (now == BigDouble(0)) {
    cashValue = 0;
  } else {
    value = now / full;
    const float ratio = static_cast<float>(value.ToDouble());
    // A broken maximum (zero, negative) or an overheal must not draw outside the bar.
    cashValue = std::isfinite(ratio) ? std::clamp(ratio, 0.f, 1.f) : (now > BigDouble(0) ? 1.f : 0.f);
  }
  if (showText && shower_txt) shower_txt->text = now.FormatCash();

  cash = limit.x + cashValue * (limit.y - limit.x);
  if (x) defaultScale.x = cash;
  if (y) defaultScale.y = cash;

  if (progress) {
    if (type == Type::Vertical)
      progress->size = {defaultScale.x, defaultScale.y};
    else
      progress->SetFloat("_ClipAngle", (1.f - cashValue) * 360.f);
  }

  if (changeSprite && sr) {
    if (length < 0) length = static_cast<int>(sprites.size());
    if (length > 0) {
      step = 1.f / static_cast<float>(length);
      const int index = std::min(static_cast<int>(cashValue / step), length - 1);
      sr->sprite = sprites[static_cast<size_t>(std::max(index, 0))];
    }
  }
  timerBack = 0;
}

void ProgressBarController::ResetObj() {
  startDeeault = defaultScale;
  followCash = defaultScale;
  if (backSr) backSr->size = {followCash.x, followCash.y};
}

void ProgressBarController::OnEnable() {
  showText = static_cast<bool>(shower_txt);
  isBack = static_cast<bool>(backSr);
  startDeeault = defaultScale;
  followCash = defaultScale;
}

void ProgressBarController::Update() {
  // A unit facing left mirrors its children; its bar must still empty towards the left.
  if (auto* parent = transform().parent()) {
    const float sx = std::fabs(transform().localScale.x);
    transform().localScale.x = parent->lossyScale().x < 0 ? -sx : sx;
  }
  if (!isBack || !backSr) return;
  const float dt = scene().time.deltaTime;
  followCash = MoveTowards(followCash, defaultScale, kBackSpeed * dt);
  backSr->size = {followCash.x, followCash.y};
  timerBack += dt;
}

using engine::Color;
using engine::GameObject;
using engine::Vec2;

void PaintHealthBar(ProgressBarController& bar, bool isEnemy) {
  if (bar.progress) bar.progress->color = isEnemy ? Color::FromHex("#e8412c") : Color::FromHex("#4cd137");
}

engine::GameObject* BuildHealthBar(engine::Scene& scene, engine::Transform* parent, bool isEnemy,
                                   const HealthBarLook& look) {
  using engine::render::SpriteRenderer;
  // The name keeps the unit's hit flash and tint off the bar (hit points skip "ProgesBar" objects).
  GameObject* root = scene.CreateObject("ProgesBar", parent);
  // Configured while inactive: the bar reads its parts when it is enabled.
  root->SetActive(false);
  root->transform.localPosition = {look.position.x, look.position.y, 0};
  const float w = look.size.x, h = look.size.y;

  // Every part is drawn from its left edge, so the fill shrinks towards the left.
  auto part = [&](const std::string& name, const std::string& sprite, Color color, Vec2 size, float left, int order) {
    GameObject* o = scene.CreateObject(name, &root->transform);
    o->transform.localPosition = {left, 0, 0};
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = SceneUi::SpriteOr(sprite, "ui/white_square");
    r->sprite.pivot = {0, 0.5f};
    r->color = color;
    r->size = size;
    r->sortingOrder = order;
    return r;
  };
  // Track, trailing damage band, fill, and the rim drawn over them (the artist's layering).
  const bool art = engine::render::SpriteAtlas::Shared().Has("hud/health_bar_fill");
  part("Track", "hud/health_bar_back", art ? Color::White() : Color::FromHex("#2b2233bf"), {w, h}, -w / 2,
       look.sortingOrder);
  auto* back = part("Back", "hud/health_bar_fill", Color::FromHex("#ffe27a"), {w, h}, -w / 2, look.sortingOrder + 1);
  auto* fill = part("Fill", "hud/health_bar_fill", Color::White(), {w, h}, -w / 2, look.sortingOrder + 2);
  if (art) part("Frame", "hud/health_bar_frame", Color::White(), {w, h}, -w / 2, look.sortingOrder + 3);

  auto* bar = root->AddComponent<ProgressBarController>();
  bar->type = ProgressBarController::Type::Vertical;
  bar->progress = fill;
  bar->backSr = back;
  bar->limit = {0, w};
  bar->x = true;
  bar->y = false;
  bar->defaultScale = {w, h, 1};
  bar->followCash = bar->startDeeault = bar->defaultScale;
  PaintHealthBar(*bar, isEnemy);
  if (look.showText) {
    GameObject* t = scene.CreateObject("shower_txt", &root->transform);
    t->transform.localPosition = {0, h + 0.12f, 0};
    auto* text = t->AddComponent<engine::ui::TextMesh>();
    text->fontSize = 28;
    text->outline = true;
    text->rtl = false;
    text->sortingOrder = look.sortingOrder + 4;
    bar->shower_txt = text;
  }
  root->SetActive(true);
  return root;
}
