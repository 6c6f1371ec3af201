/*
 * Reads the tutorial's content file into plain data, then builds from it one scene object per
 * entry, whose controller events run the authored actions. Parsing finishes before building
 * starts. MakeAction turns an action into a delegate holding a TutorialTarget, a name that is
 * looked up in the scene only when the delegate runs. Hints, arrows and buttons go to the entry's
 * TutorialPointer, which stores what is wanted and lets Apply decide, on each change and every
 * frame, what can be seen. The targets belong to TutorialContent, and delegates and pointers hold
 * them by raw address, so it must outlive their use.
 */
#include "game/presentation/TutorialContent.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Builder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/base/Content.h"
#include "game/base/SceneUi.h"
#include "game/presentation/Guide.h"
#include "game/presentation/TutorialController.h"
#include "game/presentation/TutorialManager.h"

using engine::GameObject;
using engine::Rect;
using engine::Transform;
using engine::Vec2;
using engine::ui::Place;

namespace {

constexpr const char* kFileName = "tutorial.json";
// The order must match TutorialEntry::List and the event array in BuildTutorial, because all three
// are joined by index alone.
constexpr const char* kListKeys[4] = {"inState", "notState", "tutorialState", "normalState"};

// Bubble and arrow sizes, reference pixels.
constexpr float kHintWidth = 940, kHintHeight = 230, kHintButtonRoom = 120;
constexpr float kArrowSize = 140, kArrowGap = 8, kArrowBob = 12;

// Drops the trailing slash of the node's path for use in messages; the document root, left empty
// by that, is shown as "/".
std::string NodePath(const ContentNode& n) {
  std::string p = n.PathOf("");
  if (!p.empty() && p.back() == '/') p.pop_back();
  return p.empty() ? "/" : p;
}

// Accepts a step as an integer in range or as an exact step name. A JSON number such as 3.0 is not
// an integer to the parser and ends at the last failure.
int ParseStep(const ContentNode& n) {
  const auto& v = n.Raw("step");
  if (v.is_number_integer()) {
    const int s = v.get<int>();
    if (s < 0 || s >= SpecialData::kTutorialCount) n.Fail("step", "expected a step from 0 to 16");
    return s;
  }
  if (v.is_string()) {
    for (int s = 0; s < SpecialData::kTutorialCount; ++s)
      if (v.get<std::string>() == SpecialData::TutorialName(s)) return s;
    n.Fail("step", "\"" + v.get<std::string>() + "\" is not a tutorial step");
  }
  n.Fail("step", "expected a step number or name");
}

TutorialAction ParseAction(const ContentNode& n) {
  using Kind = TutorialAction::Kind;
  static const std::pair<const char*, Kind> kinds[] = {{"show", Kind::Show},   {"hide", Kind::Hide},
                                                       {"block", Kind::Block}, {"unblock", Kind::Unblock},
                                                       {"hint", Kind::Hint},   {"arrow", Kind::Arrow},
                                                       {"button", Kind::Button}};
  TutorialAction a;
  const char* key = nullptr;
  int count = 0;
  // Goes through all the kinds instead of stopping at the first, so that {"show": "a", "hide":
  // "b"} counts 2 and is refused. key and kind are used only when the count is 1.
  for (const auto& [k, kind] : kinds)
    if (n.json().contains(k)) {
      ++count;
      key = k;
      a.kind = kind;
    }
  if (count != 1)
    throw ContentError(n.file() + ": " + NodePath(n) +
                       ": an action has exactly one of show, hide, block, unblock, hint, arrow, button");
  a.value = n.Required<std::string>(key);
  if (a.value.empty()) n.Fail(key, "must not be empty");
  // "at" and "with" are read for a hint only, and "completes" for a button only, so on another
  // kind of action they remain unknown keys.
  if (a.kind == Kind::Hint) {
    const auto at = n.Optional<std::string>("at", "middle");
    if (at == "top")
      a.at = TutorialAction::Place::Top;
    else if (at == "middle")
      a.at = TutorialAction::Place::Middle;
    else if (at == "bottom")
      a.at = TutorialAction::Place::Bottom;
    else
      n.Fail("at", "expected \"top\", \"middle\" or \"bottom\"");
    a.with = n.Optional<std::string>("with", "");
  }
  if (a.kind == Kind::Button) {
    // An empty list is kept as it is; MakeAction replaces it with the entry's own step, which is
    // not known here.
    a.completes = n.Optional<std::vector<int>>("completes", {});
    for (int s : a.completes)
      if (s < 0 || s >= SpecialData::kTutorialCount) n.Fail("completes", "expected steps from 0 to 16");
  }
  n.Finish();
  return a;
}

// Depth-first, inactive objects included; `self` says whether `t` itself may match.
Transform* FindBelow(Transform* t, const std::string& name, bool self) {
  if (!t) return nullptr;
  // A destroyed object may still be in the tree, so it is passed over as a match while its
  // children are still searched.
  if (self && t->gameObject().name == name && !t->gameObject().destroyed()) return t;
  for (auto* c : t->children())
    if (auto* f = FindBelow(c, name, true)) return f;
  return nullptr;
}

// Canvases are tried before the scene's roots, so a UI object wins over a world object of the same
// name. Among the roots the first match in order is taken.
Transform* FindAnywhere(const std::string& name) {
  if (auto* t = SceneUi::Get().Find(name)) return t;
  if (auto* scene = engine::Scene::Current())
    for (auto* root : scene->roots())
      if (auto* t = FindBelow(&root->transform, name, true)) return t;
  return nullptr;
}

// The target's rectangle on the reference screen: a UI object's rectangle, or a world object's point.
std::optional<Rect> ScreenRectOf(GameObject& o) {
  if (auto* rt = o.GetComponent<engine::ui::RectTransform>()) return rt->GetScreenRect();
  // A world object gives a rectangle of zero size, so the arrow points at its position. With no
  // main camera there is no result, and Apply hides the arrow.
  if (auto* cam = engine::render::Camera::main()) {
    const Vec2 p = cam->WorldToScreenPoint(o.transform.position()).xy();
    return Rect{p.x, p.y, 0, 0};
  }
  return std::nullopt;
}

// Returns null when the button, its direct child "Text" or the text component is absent, so
// callers have to test the result.
engine::ui::Text* LabelOf(engine::ui::Button* b) {
  if (!b) return nullptr;
  auto* t = b->gameObject().transform.Find("Text");
  return t ? t->gameObject().GetComponent<engine::ui::Text>() : nullptr;
}

}  // namespace

// ---- reading ----

TutorialContentData ParseTutorialContent(const nlohmann::json& j, const std::string& file) {
  TutorialContentData data;
  data.file = file;
  ContentNode root(j, file, "");
  data.tutorials = root.Required<std::vector<std::string>>("tutorials");
  if (data.tutorials.empty() || static_cast<int>(data.tutorials.size()) > SpecialData::kTutorialCount)
    root.Fail("tutorials", "expected 1 to 17 step names");
  for (const auto& c : root.Array("controllers")) {
    TutorialEntry e;
    e.step = ParseStep(c);
    // A list that is absent stays empty. Actions keep their authored order, which is the order
    // they are later added to the event in.
    for (int l = 0; l < 4; ++l)
      if (c.Has(kListKeys[l]))
        for (const auto& a : c.Array(kListKeys[l])) e.lists[static_cast<size_t>(l)].push_back(ParseAction(a));
    c.Finish();
    data.controllers.push_back(std::move(e));
  }
  root.Finish();
  return data;
}

TutorialContentData LoadTutorialContent(const std::filesystem::path& contentDir) {
  return ParseTutorialContent(LoadContentFile(contentDir, kFileName), (contentDir / kFileName).string());
}

// ---- targets and locks ----

GameObject* TutorialTarget::Resolve() {
  // The found object is kept until it is destroyed, then the name is searched again. A failed
  // search stores nothing, so the next call tries afresh and can find a screen built in the
  // meantime.
  if (auto* o = cached_.get())
    if (!o->destroyed()) return o;
  Transform* at = nullptr;
  size_t from = 0;
  bool first = true;
  // Walks the path part by part: for "MainMenu/footer/card_btn" the first part is looked for
  // anywhere, and the others strictly below the object just found. Empty parts are skipped, so
  // "a//b" equals "a/b". After the last part from is size + 1, which ends the loop; a name with no
  // parts leaves at null.
  while (from <= name_.size()) {
    size_t to = name_.find('/', from);
    if (to == std::string::npos) to = name_.size();
    const std::string part = name_.substr(from, to - from);
    from = to + 1;
    if (part.empty()) continue;
    at = first ? FindAnywhere(part) : FindBelow(at, part, false);
    first = false;
    if (!at) return nullptr;
  }
  if (!at) return nullptr;
  cached_ = engine::Ref<GameObject>(&at->gameObject());
  return &at->gameObject();
}

bool TutorialTarget::Visible() {
  auto* o = Resolve();
  if (!o || !o->activeInHierarchy()) return false;
  // A control that cannot be pressed counts as not visible, which is how a locked button also
  // loses the arrow pointing at it.
  if (auto* s = o->GetComponent<engine::ui::Selectable>()) return s->IsInteractable();
  return true;
}

TutorialLock& TutorialLock::Of(GameObject& target) {
  if (auto* l = target.GetComponent<TutorialLock>()) return *l;
  return *target.AddComponent<TutorialLock>();
}

// Holders form a set: an entry that blocks the same object on several updates is stored once, so a
// single Release undoes them all.
void TutorialLock::Hold(const void* owner) {
  for (auto* h : holders_)
    if (h == owner) return;
  holders_.push_back(owner);
  Apply();
}

// Releasing an owner that holds nothing changes nothing. With two entries holding an object, the
// first release leaves one holder and the object stays locked.
void TutorialLock::Release(const void* owner) {
  for (size_t i = 0; i < holders_.size(); ++i)
    if (holders_[i] == owner) {
      holders_.erase(holders_.begin() + static_cast<std::ptrdiff_t>(i));
      Apply();
      return;
    }
}

// Writes both states in full from holders_, so it can be repeated at will. A canvas group already
// on the object is reused, and its interactable and alpha are overwritten.
void TutorialLock::Apply() {
  auto* group = gameObject().GetComponent<engine::ui::CanvasGroup>();
  if (!group) group = gameObject().AddComponent<engine::ui::CanvasGroup>();
  group->interactable = holders_.empty();
  // A held control looks held: faded as a whole, its caption and icon too.
  group->alpha = holders_.empty() ? 1.f : 0.45f;
}

// ---- the arrow ----

void TutorialArrow::Draw(engine::ui::Painter& painter, const engine::ui::NodeGeometry& g) {
  const Rect r = g.screen;
  if (r.w <= 0 || r.h <= 0) return;
  engine::render::DrawCommand c;
  c.texture = sprite.valid() ? sprite.texture : 0;
  c.src = sprite.region;
  c.tint = DrawColor();
  const Vec2 tl{r.x, r.y}, tr{r.x + r.w, r.y}, br{r.x + r.w, r.y + r.h}, bl{r.x, r.y + r.h};
  // Where the picture's corners (top-left, top-right, bottom-right, bottom-left) land; its tip is
  // the middle of its right side.
  Vec2 q[4] = {tl, tr, br, bl};
  // The tip lies between q[1] and q[2], so those two corners decide the direction: for Down they
  // land on the bottom right and bottom left, for Up on the top left and top right. Left is a
  // mirror image, not a half turn, so the picture's top stays on top.
  switch (direction) {
    case Direction::Right: break;
    case Direction::Left: q[0] = tr, q[1] = tl, q[2] = bl, q[3] = br; break;
    case Direction::Down: q[0] = tr, q[1] = br, q[2] = bl, q[3] = tl; break;
    case Direction::Up: q[0] = bl, q[1] = tl, q[2] = tr, q[3] = br; break;
  }
  for (int i = 0; i < 4; ++i) c.quad[i] = q[i];
  painter.Command(c, r);
}

// ---- one entry's bubble and arrow ----

void TutorialPointer::Reset() {
  // Clears the wishes but not the texts, which the next ShowHint or ShowButton replaces. Apply
  // then hides the objects at once instead of waiting for LateUpdate.
  hintOn_ = arrowOn_ = buttonOn_ = false;
  with_ = arrowTarget_ = nullptr;
  completes_.clear();
  Apply();
}

void TutorialPointer::ShowHint(const std::string& text, TutorialAction::Place at, TutorialTarget* with) {
  hintOn_ = true;
  at_ = at;
  with_ = with;
  if (auto* t = hintText.get()) t->text = text;
  Apply();
}

void TutorialPointer::ShowArrow(TutorialTarget* target) {
  arrowOn_ = target != nullptr;
  arrowTarget_ = target;
  Apply();
}

void TutorialPointer::ShowButton(const std::string& label, std::vector<int> completes) {
  buttonOn_ = true;
  completes_ = std::move(completes);
  if (auto* t = LabelOf(hintButton.get())) t->text = label;
  Apply();
}

void TutorialPointer::Press() {
  // A copy: the first completed step resets this pointer.
  const std::vector<int> steps = completes_;
  for (int s : steps)
    if (auto* manager = TutorialManager::Get()) manager->Next(s);
}

const std::string& TutorialPointer::arrowTargetName() const {
  // A static empty string, because the function returns a reference that has to outlive the call.
  static const std::string none;
  return arrowTarget_ ? arrowTarget_->name() : none;
}

// Works out visibility from the stored wishes and the targets' present state. Since it runs every
// frame, it calls SetActive only where the state differs.
void TutorialPointer::Apply() {
  const bool arrowVisible = arrowOn_ && arrowTarget_ && arrowTarget_->Visible();
  bool bubble = hintOn_ || buttonOn_;
  if (bubble) {
    // "with" takes precedence over the arrow: a hint that names an object follows that object,
    // else it follows the arrow if there is one, else it simply shows.
    if (with_)
      bubble = with_->Visible();
    else if (arrowOn_)
      bubble = arrowVisible;
  }

  if (auto* h = hint.get()) {
    if (h->activeSelf() != bubble) h->SetActive(bubble);
    if (bubble) {
      if (auto* rt = h->GetComponent<engine::ui::RectTransform>()) {
        // Top clears the header and the arena's capacity gauge; bottom stays above the arena's buttons.
        const float y = at_ == TutorialAction::Place::Top ? 400.f : at_ == TutorialAction::Place::Bottom ? 1160.f : 720.f;
        rt->anchoredPosition = {0, y};
        // With a button the bubble grows from 230 to 350, and the text's padding below grows by
        // the same 120, so caption and button do not overlap.
        rt->sizeDelta = {kHintWidth, kHintHeight + (buttonOn_ ? kHintButtonRoom : 0)};
      }
      if (auto* t = hintText.get()) {
        if (t->gameObject().activeSelf() != hintOn_) t->gameObject().SetActive(hintOn_);
        if (auto* trt = t->GetComponent<engine::ui::RectTransform>())
          trt->StretchToParent(engine::ui::Padding{36, 36, 24, 24 + (buttonOn_ ? kHintButtonRoom : 0)});
      }
      if (auto* b = hintButton.get())
        if (b->gameObject().activeSelf() != buttonOn_) b->gameObject().SetActive(buttonOn_);
    }
  }

  if (auto* a = arrow.get()) {
    std::optional<Rect> r;
    // An arrow that is switched off or whose target is not visible leaves r empty, and that alone
    // hides it.
    if (arrowVisible)
      if (auto* o = arrowTarget_->Resolve()) r = ScreenRectOf(*o);
    const bool show = r.has_value();
    if (a->activeSelf() != show) a->SetActive(show);
    if (show) {
      // Unscaled time keeps the arrow moving while the game's time is slowed or stopped. The swing
      // is 12 pixels either way.
      const float bob = kArrowBob * std::sin(static_cast<float>(scene().time.unscaledTime) * 5.f);
      // The arrow goes above the target if it fits at the top of its swing, 140 + 8 + 12 = 160
      // pixels. For a target at y = 200 its centre rises to 110 and its upper edge to 40; for one
      // at y = 100 it goes below and points up.
      const bool above = r->y >= kArrowSize + kArrowGap + kArrowBob;
      const Vec2 c = above ? Vec2{r->Center().x, r->y - kArrowGap - kArrowSize / 2 - bob}
                           : Vec2{r->Center().x, r->y + r->h + kArrowGap + kArrowSize / 2 + bob};
      if (auto* g = arrowGraphic.get()) g->direction = above ? TutorialArrow::Direction::Down : TutorialArrow::Direction::Up;
      if (auto* rt = a->GetComponent<engine::ui::RectTransform>()) rt->SetScreenPosition(c);
    }
  }
}

// ---- the root ----

TutorialTarget* TutorialContent::Target(int step, const std::string& name) {
  TutorialTarget* t = nullptr;
  for (auto& existing : targets)
    if (existing->name() == name) t = existing.get();
  if (!t) {
    targets.push_back(std::make_unique<TutorialTarget>(name));
    t = targets.back().get();
  }
  for (auto& [s, u] : uses)
    if (s == step && u == t) return t;
  uses.emplace_back(step, t);
  return t;
}

std::vector<std::pair<int, std::string>> TutorialContent::Unresolved() const {
  std::vector<std::pair<int, std::string>> out;
  for (const auto& [step, t] : uses)
    if (!t->Resolve()) out.emplace_back(step, t->name());
  return out;
}

// Logs and carries on instead of throwing, since a missing name may belong to a screen that is
// built later.
void TutorialContent::Check() const {
  for (const auto& [step, name] : Unresolved())
    engine::log::Warning(file + ": step " + std::to_string(step) + " (" + SpecialData::TutorialName(step) +
                         "): no UI object named \"" + name + "\"; its reactions wait until it exists");
}

void TutorialContent::Start() {
  Check();
  // Screens built after the tutorial missed the first update.
  if (auto* manager = TutorialManager::Get()) manager->CallUpdateAction();
}

// ---- building ----

namespace {

// Looks through all four lists, because a pointer's parts are built once and any list may ask for
// them.
bool Uses(const TutorialEntry& e, TutorialAction::Kind kind) {
  for (const auto& list : e.lists)
    for (const auto& a : list)
      if (a.kind == kind) return true;
  return false;
}

TutorialPointer* BuildPointer(engine::ui::Builder& b, GameObject* obj, const TutorialEntry& e) {
  using Kind = TutorialAction::Kind;
  // Builds only the parts the entry uses. The references to the others stay empty, and
  // TutorialPointer tests each before use.
  auto* p = obj->AddComponent<TutorialPointer>();
  p->step = e.step;
  if (Uses(e, Kind::Hint) || Uses(e, Kind::Button)) {
    auto* panel = b.Panel(obj, Place::At({0.5f, 0}, {kHintWidth, kHintHeight}), {}, "Hint");
    panel->raycastTarget = false;  // the board under it stays playable
    panel->color.a = 0.72f;        // and in sight: a soldier bought under a hint must not vanish
    auto* t = b.Label(panel, Place::Fill(), "", 46, engine::ui::TextAnchor::MiddleCenter, "hint_txt");
    t->bestFit = true;
    p->hint = engine::Ref<GameObject>(&panel->gameObject());
    p->hintText = t;
    if (Uses(e, Kind::Button)) {
      // The caption is a placeholder until ShowButton sets the real one. The raw p is captured,
      // which relies on the button sitting under the object that carries the pointer.
      auto* btn = b.Button(panel, "…", Place::At({0.5f, 1}, {400, 104}, {0, -24}), [p] { p->Press(); }, "next_btn");
      btn->gameObject().SetActive(false);
      p->hintButton = btn;
    }
    panel->gameObject().SetActive(false);
  }
  if (Uses(e, Kind::Arrow)) {
    auto* a = b.Object(obj, "Arrow", Place::At({0, 0}, {kArrowSize, kArrowSize}));
    // Apply computes the arrow's centre, so the pivot has to be the centre too.
    if (auto* rt = a->GetComponent<engine::ui::RectTransform>()) rt->pivot = {0.5f, 0.5f};
    auto* g = a->AddComponent<TutorialArrow>();
    if (auto s = engine::render::SpriteAtlas::Shared().Find("ui/arrow")) g->sprite = *s;
    // The arrow must not take the touches meant for what lies under it.
    g->raycastTarget = false;
    p->arrow = engine::Ref<GameObject>(a);
    p->arrowGraphic = g;
    a->SetActive(false);
  }
  return p;
}

// Names become targets now, which also records them for the start-up check, while objects are
// found when the delegate runs. pointer may be null for show, hide, block and unblock; the other
// three use it unchecked, and BuildTutorial creates it whenever an entry has one of them.
engine::Delegate<void()> MakeAction(const TutorialAction& a, TutorialContent& content, int step, TutorialController* owner,
                                    TutorialPointer* pointer) {
  using Kind = TutorialAction::Kind;
  switch (a.kind) {
    case Kind::Show:
    case Kind::Hide: {
      TutorialTarget* t = content.Target(step, a.value);
      const bool on = a.kind == Kind::Show;
      return [t, on] {
        if (auto* o = t->Resolve()) o->SetActive(on);
      };
    }
    case Kind::Block: {
      TutorialTarget* t = content.Target(step, a.value);
      // The controller is the lock's owner, so entries that block the same object hold it
      // independently.
      return [t, owner] {
        if (auto* o = t->Resolve()) TutorialLock::Of(*o).Hold(owner);
      };
    }
    case Kind::Unblock: {
      TutorialTarget* t = content.Target(step, a.value);
      return [t, owner] {
        if (auto* o = t->Resolve())
          if (auto* l = o->GetComponent<TutorialLock>()) l->Release(owner);
      };
    }
    case Kind::Hint: {
      TutorialTarget* with = a.with.empty() ? nullptr : content.Target(step, a.with);
      return [pointer, text = a.value, at = a.at, with] { pointer->ShowHint(text, at, with); };
    }
    case Kind::Arrow: {
      TutorialTarget* t = content.Target(step, a.value);
      return [pointer, t] { pointer->ShowArrow(t); };
    }
    case Kind::Button: {
      std::vector<int> completes = a.completes.empty() ? std::vector<int>{step} : a.completes;
      return [pointer, label = a.value, completes] { pointer->ShowButton(label, completes); };
    }
  }
  return {};
}

}  // namespace

void BuildTutorial(engine::Scene& scene, const std::filesystem::path& contentDir) {
  // Read everything first: bad content stops here, before any object exists.
  TutorialContentData data = LoadTutorialContent(contentDir);

  Guide::RegisterResource();

  auto* managerObj = scene.CreateObject("TutorialManager");
  // Kept inactive until the step list is filled in, as activation is what makes the manager read
  // its state. The root below is held back likewise until its controllers have their step and
  // events.
  managerObj->SetActive(false);
  auto* manager = managerObj->AddComponent<TutorialManager>();
  for (auto& name : data.tutorials) manager->tutorials.push_back({name});

  engine::ui::Builder b(scene, SceneUi::HouseStyle());
  GameObject* root = b.Object(SceneUi::Get().overlay, "Tutorial", Place::Fill());
  root->SetActive(false);
  auto* content = root->AddComponent<TutorialContent>();
  content->file = data.file;

  std::vector<int> perStep(SpecialData::kTutorialCount, 0);
  for (const auto& e : data.controllers) {
    // Several entries may share a step; the first keeps the plain name and later ones get a
    // number: Tutorial_3, Tutorial_3_1, Tutorial_3_2.
    const int k = perStep[static_cast<size_t>(e.step)]++;
    const std::string name = "Tutorial_" + std::to_string(e.step) + (k ? "_" + std::to_string(k) : "");
    GameObject* obj = b.Object(root, name, Place::Fill());
    auto* ctrl = obj->AddComponent<TutorialController>();
    ctrl->state = e.step;
    using Kind = TutorialAction::Kind;
    TutorialPointer* pointer =
        Uses(e, Kind::Hint) || Uses(e, Kind::Arrow) || Uses(e, Kind::Button) ? BuildPointer(b, obj, e) : nullptr;
    engine::Event<>* lists[4] = {&ctrl->inState, &ctrl->notState, &ctrl->tutorialState, &ctrl->normalState};
    if (pointer) {
      // Exactly one of inState and notState runs first on every update: the entry's bubble and
      // arrow are put away, and the lists that follow show them again when they say so.
      for (int l : {0, 1}) lists[l]->Add(engine::Delegate<void()>([pointer] { pointer->Reset(); }));
    }
    // Comes after the Reset delegates were added: with the order reversed, Reset would wipe out a
    // hint or arrow that inState or notState had just shown.
    for (int l = 0; l < 4; ++l)
      for (const auto& a : e.lists[static_cast<size_t>(l)]) lists[l]->Add(MakeAction(a, *content, e.step, ctrl, pointer));
  }

  // The manager goes first, because the controllers woken by the next line register with it and
  // need its current step.
  managerObj->SetActive(true);  // reads the stored step
  root->SetActive(true);        // every controller registers and takes the current step
}
