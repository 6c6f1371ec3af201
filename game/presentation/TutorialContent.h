#pragma once
// The tutorial's scene reactions, authored as data in content/tutorial.json and built into tutorial
// objects at start-up. Each controller entry becomes one scene object with a TutorialController
// whose four event lists run actions on UI objects named in the content:
//   {"show": name} / {"hide": name}    switch the object on or off
//   {"block": name} / {"unblock": name} this entry stops (or no longer stops) the object's clicks
//   {"hint": text, "at": "top"|"middle"|"bottom", "with": name}
//                                       this entry's hint bubble; with an arrow it shows with the arrow,
//                                       with "with" only while that object can be seen
//   {"arrow": name}                      this entry's arrow, pointing at the object while it can be pressed
//   {"button": label, "completes": [steps]}
//                                       a button in the bubble that completes the entry's step (or the
//                                       steps listed, in order)
// A name is an object name ("make_btn") or a path of names ("MainMenu/footer/card_btn"), each looked
// for anywhere below the previous one, on the screen canvases first. Names resolve when an action
// runs, so content may name screens built later; what is still unknown at the first frame is logged
// with the file and the step. The bubble and the arrow belong to their entry: they are put away at
// the start of every update and shown again by whichever list says so.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Object.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class TutorialManager;

// ---- the content, as read ----

struct TutorialAction {
  enum class Kind { Show, Hide, Block, Unblock, Hint, Arrow, Button };
  enum class Place { Top, Middle, Bottom };
  Kind kind = Kind::Show;
  std::string value;           // the object's name, or the text of a hint or button
  Place at = Place::Middle;    // hint
  std::string with;            // hint
  std::vector<int> completes;  // button; empty = the entry's own step
};

struct TutorialEntry {
  enum List { InState = 0, NotState, TutorialState, NormalState };
  int step = 0;
  std::array<std::vector<TutorialAction>, 4> lists;
};

struct TutorialContentData {
  std::string file;  // names the source in messages
  std::vector<std::string> tutorials;
  std::vector<TutorialEntry> controllers;
};

// Strict reading (unknown keys, wrong types, unknown steps are a ContentError naming the file and
// the place inside it).
TutorialContentData ParseTutorialContent(const nlohmann::json& j, const std::string& file);
TutorialContentData LoadTutorialContent(const std::filesystem::path& contentDir);

// ---- the scene side ----

// A UI object named in the content, found when first needed and remembered while it lives.
class TutorialTarget {
public:
  explicit TutorialTarget(std::string name) : name_(std::move(name)) {}
  engine::GameObject* Resolve();
  const std::string& name() const { return name_; }
  // On screen and, for a button, pressable.
  bool Visible();

private:
  std::string name_;
  engine::Ref<engine::GameObject> cached_;
};

// Keeps an object's clicks off while any tutorial entry holds it (through a canvas group, so the
// screens' own interactable switches are left alone).
class TutorialLock : public engine::Component {
public:
  static TutorialLock& Of(engine::GameObject& target);
  void Hold(const void* owner);
  void Release(const void* owner);
  bool locked() const { return !holders_.empty(); }

private:
  void Apply();
  std::vector<const void*> holders_;
};

// The arrow's picture: the atlas arrow (drawn pointing right) turned towards its target.
class TutorialArrow : public engine::ui::Graphic {
public:
  enum class Direction { Down, Up, Left, Right };
  engine::render::Sprite sprite;
  Direction direction = Direction::Down;
  void Draw(engine::ui::Painter& painter, const engine::ui::NodeGeometry& geometry) override;
};

// One entry's hint bubble and arrow. Visibility follows the targets every frame: an arrow never
// points at something hidden or blocked, and its hint goes with it.
class TutorialPointer : public engine::Component {
public:
  engine::Ref<engine::GameObject> hint;
  engine::Ref<engine::ui::Text> hintText;
  engine::Ref<engine::ui::Button> hintButton;
  engine::Ref<engine::GameObject> arrow;
  engine::Ref<TutorialArrow> arrowGraphic;
  int step = 0;

  void Reset();
  void ShowHint(const std::string& text, TutorialAction::Place at, TutorialTarget* with);
  void ShowArrow(TutorialTarget* target);
  void ShowButton(const std::string& label, std::vector<int> completes);
  void Apply();
  // The bubble's button: completes its steps in order.
  void Press();

  bool hintShown() const { return hint && hint->activeSelf(); }
  bool arrowShown() const { return arrow && arrow->activeSelf(); }
  const std::string& arrowTargetName() const;

protected:
  void LateUpdate() override { Apply(); }

private:
  bool hintOn_ = false, arrowOn_ = false, buttonOn_ = false;
  TutorialAction::Place at_ = TutorialAction::Place::Middle;
  TutorialTarget* with_ = nullptr;
  TutorialTarget* arrowTarget_ = nullptr;
  std::vector<int> completes_;
};

// The root of the tutorial objects: owns the targets, and at the first frame says which names
// are still unknown, then re-applies the current step for screens built after the tutorial.
class TutorialContent : public engine::Component {
public:
  std::string file;
  std::vector<std::unique_ptr<TutorialTarget>> targets;
  std::vector<std::pair<int, TutorialTarget*>> uses;  // (step, target) for the start-up check

  TutorialTarget* Target(int step, const std::string& name);
  // (step, name) of every name that does not resolve now.
  std::vector<std::pair<int, std::string>> Unresolved() const;
  void Check() const;

protected:
  void Start() override;
};

// Builds the tutorial manager (with the step list) and the tutorial objects of the content file
// "tutorial.json". Call it after the player data exists and before the game manager starts, so the
// manager is found and initialised first. Bad content throws ContentError before anything is built.
void BuildTutorial(engine::Scene& scene, const std::filesystem::path& contentDir);
