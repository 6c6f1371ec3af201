#include "game/presentation/Guide.h"

#include <algorithm>
#include <memory>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/Builder.h"
#include "engine/ui/Image.h"
#include "game/base/SceneUi.h"
#include "game/base/tools/Resources.h"

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kWidth = 640, kHeight = 120;
constexpr float kDuration = 1.6f;  // pop in, float, fade out
constexpr float kFloat = 90;       // pixels the message drifts over its life

std::shared_ptr<const engine::AnimationClip> MessageClip(const std::string& name, float rise) {
  using engine::ClipProperty;
  using engine::Curve;
  auto clip = std::make_shared<engine::AnimationClip>(name, kDuration, false);
  const Curve pop({{0, 0.4f}, {0.12f, 1.1f}, {0.22f, 1}});
  clip->AddCurve("", ClipProperty::ScaleX, pop);
  clip->AddCurve("", ClipProperty::ScaleY, pop);
  clip->AddCurve("", ClipProperty::PositionY, Curve({{0, 0}, {kDuration, rise}}));
  clip->AddCurve("", ClipProperty::ColorA, Curve({{0, 1}, {kDuration - 0.5f, 1}, {kDuration, 0}}));
  clip->AddEvent(kDuration, "Hide");
  return clip;
}

// The template the "Guide" resource is made from: the Guide and one hidden message. It is built
// inactive so that no lifecycle call runs on the template itself.
engine::GameObject* BuildGuideTemplate(engine::Scene& scene) {
  auto* root = scene.CreateObject(Guide::kResourceName);
  root->SetActive(false);
  auto* guide = root->AddComponent<Guide>();
  guide->dontDestory = true;  // lives as long as its template

  engine::ui::Builder b(scene, SceneUi::HouseStyle());
  auto* msg = b.Object(root, "GuideMessage");
  auto* rt = msg->GetComponent<engine::ui::RectTransform>();
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->pivot = {0.5f, 0.5f};
  rt->sizeDelta = {kWidth, kHeight};
  auto* group = msg->AddComponent<engine::ui::CanvasGroup>();
  group->blocksRaycasts = false;  // a message never swallows the next tap
  auto* panel = msg->AddComponent<engine::ui::Image>();
  panel->sprite = b.style.panelSprite;
  panel->color = b.style.panelColor;
  panel->raycastTarget = false;
  auto* txt = b.Label(msg, engine::ui::Place::Fill(engine::ui::Padding{24, 24, 10, 10}), "", 42,
                      engine::ui::TextAnchor::MiddleCenter, "txt");
  txt->bestFit = true;
  txt->outline = true;

  auto* ani = msg->AddComponent<engine::Animator>();
  ani->AddState("Show", MessageClip("Show", kFloat));
  ani->AddState("ShowDown", MessageClip("ShowDown", -kFloat));
  ani->SetDefaultState("Show");

  auto* ctrl = msg->AddComponent<GuideController>();
  ctrl->ani = ani;
  ctrl->txt = txt;
  ctrl->rect = rt;
  ctrl->group = group;

  guide->pool.template_ = ctrl;
  guide->pool.lengthItems = Guide::kPoolSize;
  return root;
}

}  // namespace

// ---- one message ----

void GuideController::Show(const std::string& text, Vec3 position) { ShowAt(text, Guide::ScreenPoint(position)); }

void GuideController::ShowAt(const std::string& text, Vec2 screen, float clear) {
  gameObject().SetActive(true);
  place_ = screen;
  clear_ = clear;
  if (auto* t = txt.get()) t->text = text;
  ShowAnimation();
}

void GuideController::Show(const std::vector<std::string>& texts, Vec3 position) {
  if (texts.empty()) return;
  Show(texts[static_cast<size_t>(scene().random.Range(0, static_cast<int>(texts.size())))], position);
}

void GuideController::ShowAnimation() {
  gameObject().SetActive(true);
  if (auto* a = ani.get()) {
    a->SetEnabled(false);  // back to the first frame of its default state
    a->SetEnabled(true);
  }
  const Vec2 viewport{place_.x / engine::ui::kReferenceWidth, 1 - place_.y / engine::ui::kReferenceHeight};
  const bool down = viewport.y > 0.9f;
  if (auto* a = ani.get()) a->Play(down ? "ShowDown" : "Show");
  if (viewport.x < 0.1f)
    place_.x += kEdgeShift;
  else if (viewport.x > 0.9f)
    place_.x -= kEdgeShift;
  // Beside the element, on the side it floats to: above it, or below it near the top.
  const float lift = clear_ + kHeight / 2 + 12;
  const float halfW = kWidth / 2 + kScreenMargin, halfH = kHeight / 2 + kScreenMargin;
  Vec2 centre{place_.x, down ? place_.y + lift : place_.y - lift};
  // No room above for its rise: below the element, far enough that the rise stops short of it.
  if (!down && centre.y < halfH + kFloat) centre.y = place_.y + lift + kFloat;
  // Wholly on screen for its whole float (it drifts kFloat up, or down near the top).
  centre.x = std::clamp(centre.x, halfW, engine::ui::kReferenceWidth - halfW);
  centre.y = std::clamp(centre.y, halfH + (down ? 0.f : kFloat), engine::ui::kReferenceHeight - halfH - (down ? kFloat : 0.f));
  shown_ = centre - place_;
  Apply();
}

void GuideController::Hide() { gameObject().SetActive(false); }

void GuideController::OnAnimationEvent(const std::string& name) {
  if (name == "Hide") Hide();
}

engine::Color GuideController::GetColor() const {
  return {1, 1, 1, group ? group->alpha : 1.f};
}

void GuideController::SetColor(engine::Color c) {
  if (auto* g = group.get()) g->alpha = c.a;
}

void GuideController::Apply() {
  // The clip's position is an offset in pixels with y up; the screen's y grows down.
  const Vec3 offset = transform().localPosition;
  if (auto* r = rect.get()) r->SetScreenPosition({place_.x + shown_.x + offset.x, place_.y + shown_.y - offset.y});
}

void GuideController::RemapReferences(const engine::CloneMap& map) {
  map.Remap(ani);
  map.Remap(txt);
  map.Remap(rect);
  map.Remap(group);
}

// ---- the pool of messages ----

void Guide::RegisterResource() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  Resources::Register(kResourceName, BuildGuideTemplate);
}

void Guide::RemapReferences(const engine::CloneMap& map) {
  pool.template_ = map.Remap(pool.template_);
  pool.parent = map.Remap(pool.parent);
}

void Guide::InitPool() {
  if (init) return;
  init = true;
  // Messages are drawn on the overlay canvas when the scene has one.
  if (auto* overlay = SceneUi::Get().overlay) pool.parent = &overlay->transform;
  if (!pool.parent) pool.parent = &transform();
  pool.Init();
}

GuideController* Guide::Take() {
  InitPool();
  return pool.template_ ? pool.EmptyObject() : nullptr;
}

namespace {
// The live Guide: loaded from its resource on first use, and again after its scene has gone.
Guide* LiveGuide() {
  Guide::RegisterResource();
  if (!Guide::instance) Guide::resetInit();
  Guide* g = Guide::Instance();
  if (g && !g->gameObject().activeInHierarchy()) {
    // The look-up found the template itself: make the live copy from it.
    auto* copy = g->scene().Instantiate(g->gameObject());
    copy->name = Guide::kResourceName;
    copy->SetActive(true);
    Guide::instance = g = copy->GetComponent<Guide>();
  }
  return g;
}
}  // namespace

void Guide::Show(const std::string& text, Vec3 position) {
  engine::log::Info("Guide: " + text);
  if (auto* g = LiveGuide())
    if (auto* m = g->Take()) m->Show(text, position);
}

void Guide::Show(const std::vector<std::string>& texts, Vec3 position) {
  if (texts.empty()) return;
  if (auto* g = LiveGuide())
    if (auto* m = g->Take()) {
      m->Show(texts, position);
      if (auto* t = m->txt.get()) engine::log::Info("Guide: " + t->text);
    }
}

void Guide::Show(const std::string& text, const engine::Transform& element) {
  engine::log::Info("Guide: " + text);
  if (auto* g = LiveGuide())
    if (auto* m = g->Take()) {
      const auto* rt = element.gameObject().GetComponent<engine::ui::RectTransform>();
      m->ShowAt(text, ScreenPoint(element), rt ? rt->GetScreenRect().h / 2 : GuideController::kButtonClear);
    }
}

Vec2 Guide::ScreenPoint(const engine::Transform& element) {
  if (auto* rt = element.gameObject().GetComponent<engine::ui::RectTransform>()) return rt->GetScreenRect().Center();
  return ScreenPoint(element.position());
}

Vec2 Guide::ScreenPoint(Vec3 world) {
  if (auto* cam = engine::render::Camera::main()) return cam->WorldToScreenPoint(world).xy();
  return world.xy();
}
