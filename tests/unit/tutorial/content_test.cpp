// The tutorial's content: strict reading, the reactions it builds, and the shipped steps played
// through on screens named like the arena's.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TutorialWorld.h"
#include "engine/core/Log.h"
#include "engine/ui/Builder.h"
#include "game/base/Content.h"
#include "game/presentation/TutorialContent.h"

namespace {

using engine::ui::Place;
using nlohmann::json;

const std::filesystem::path kShipped = LASHKAR_SOURCE_DIR "/content";

json StepNames() {
  json names = json::array();
  for (int i = 0; i < SpecialData::kTutorialCount; ++i) names.push_back(SpecialData::TutorialName(i));
  return names;
}

// Supplies a valid step list, so that a mistake in the controllers is the only one in the
// document.
json WithControllers(json controllers) { return json{{"tutorials", StepNames()}, {"controllers", std::move(controllers)}}; }

// ---- reading ----

TEST(TutorialContentReading, MistakesNameTheFileAndThePlace) {
  // `where` is the path of the faulty value inside the JSON followed by the start of the message.
  // It is searched for as a substring, so the rest of the wording may change.
  struct Case {
    const char* what;
    json content;
    std::string where;
  };
  // One name more than the 17 allowed.
  json tooMany = StepNames();
  tooMany.push_back("Extra");
  // In a braced json list, pairs that start with a string become an object and anything else an
  // array. So {{"show", "a"}, {"hide", "b"}} is one action with two keys, and a further pair of
  // braces makes it a list of actions. json::array and json::object say it outright where braces
  // could be read either way.
  const Case cases[] = {
      {"unknown top key", json{{"tutorials", StepNames()}, {"controllers", json::array()}, {"steps", 1}}, "/steps: is not a known key"},
      {"no step list", json{{"controllers", json::array()}}, "/tutorials: is required"},
      {"too many steps", json{{"tutorials", tooMany}, {"controllers", json::array()}}, "/tutorials: expected 1 to 17"},
      {"unknown list", WithControllers({{{"step", 2}, {"inStat", json::array()}}}), "/controllers/0/inStat: is not a known key"},
      {"unknown step name", WithControllers({{{"step", "Fly"}}}), "/controllers/0/step: \"Fly\" is not a tutorial step"},
      {"step out of range", WithControllers({{{"step", 17}}}), "/controllers/0/step: expected a step from 0 to 16"},
      {"two kinds", WithControllers({{{"step", 1}, {"inState", {{{"show", "a"}, {"hide", "b"}}}}}}),
       "/controllers/0/inState/0: an action has exactly one of"},
      {"no kind", WithControllers({{{"step", 1}, {"notState", {{{"at", "top"}}}}}}), "/controllers/0/notState/0: an action"},
      {"bad place", WithControllers({{{"step", 1}, {"inState", {{{"hint", "x"}, {"at", "left"}}}}}}),
       "/controllers/0/inState/0/at: expected \"top\", \"middle\" or \"bottom\""},
      {"modifier of another kind", WithControllers({{{"step", 1}, {"normalState", json::array({json::object(), {{"show", "a"}, {"at", "top"}}})}}}),
       "/controllers/0/normalState/0"},
      {"modifier of another kind, second action", WithControllers({{{"step", 1}, {"normalState", {{{"show", "a"}}, {{"show", "a"}, {"at", "top"}}}}}}),
       "/controllers/0/normalState/1/at: is not a known key"},
      {"completes out of range", WithControllers({{{"step", 1}, {"inState", {{{"button", "ok"}, {"completes", {15, 20}}}}}}}),
       "/controllers/0/inState/0/completes: expected steps from 0 to 16"},
      {"empty name", WithControllers({{{"step", 1}, {"inState", {{{"block", ""}}}}}}), "/controllers/0/inState/0/block: must not be empty"},
      {"name not a text", WithControllers({{{"step", 1}, {"inState", {{{"arrow", 5}}}}}}), "/controllers/0/inState/0/arrow: expected a text"},
  };
  for (const auto& c : cases) {
    try {
      ParseTutorialContent(c.content, "test.json");
      // Reached only when parsing did not throw; a different exception type would escape the catch
      // and fail the test too.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const ContentError& e) {
      const std::string m = e.what();
      // rfind from position 0 can match only at the start, so the file name must come first.
      EXPECT_EQ(m.rfind("test.json: ", 0), 0u) << c.what << ": " << m;
      EXPECT_NE(m.find(c.where), std::string::npos) << c.what << ": " << m;
    }
  }
}

TEST(TutorialContentReading, AMissingOrBrokenFileIsAContentError) {
  TempDir dir;
  // The directory is still empty here, which covers the missing file. The truncated file written
  // next must also surface as a ContentError, not as the JSON library's own exception.
  EXPECT_THROW(LoadTutorialContent(dir.path()), ContentError);
  std::ofstream(dir.path() / "tutorial.json") << "{\"tutorials\": [";
  try {
    LoadTutorialContent(dir.path());
    ADD_FAILURE() << "broken JSON accepted";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("tutorial.json"), std::string::npos);
  }
}

TEST(TutorialContentReading, TheShippedContentListsTheStepsAndLetsEveryButtonStepBeCompleted) {
  const auto data = LoadTutorialContent(kShipped);
  ASSERT_EQ(data.tutorials.size(), 17u);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(data.tutorials[static_cast<size_t>(i)], SpecialData::TutorialName(i));
  // Steps the game itself never completes need a button that is shown while they are current
  // (the name prompt completes the naming step, 1).
  for (int step : {0, 12, 15, 16}) {
    bool completed = false;
    for (const auto& e : data.controllers)
      for (const auto& a : e.lists[TutorialEntry::InState])
        if (a.kind == TutorialAction::Kind::Button) {
          // An empty `completes` means the entry's own step. An entry at step 15 with {15, 16}
          // counts for 16, because the second value equals 15 + 1; with {15, 20} the walk stops
          // after 15.
          const auto steps = a.completes.empty() ? std::vector<int>{e.step} : a.completes;
          // A button completes its steps in order, starting from its own.
          for (size_t k = 0; k < steps.size() && steps[k] == e.step + static_cast<int>(k); ++k)
            if (steps[k] == step) completed = true;
        }
    EXPECT_TRUE(completed) << "nothing completes step " << step;
  }
}

// ---- screens named like the game's ----

struct Arena {
  // Plain pointers to objects that live in the scene given to the constructor; they are not to be
  // used once that scene has destroyed its objects.
  engine::ui::Button *make = nullptr, *play = nullptr, *upgrade = nullptr;
  engine::ui::Button *fight = nullptr, *change = nullptr, *back = nullptr;
  engine::ui::Button *arenaTab = nullptr, *upgradeTab = nullptr, *cardTab = nullptr, *rankTab = nullptr;
  engine::ui::Button* settingsBack = nullptr;
  engine::GameObject *board = nullptr, *opponent = nullptr;

  // Everything hangs below SceneUi's `screens`, so SceneUi::Build must have run for this scene
  // first.
  explicit Arena(engine::Scene& scene) {
    auto b = SceneUi::Get().builder(scene);
    auto* screens = SceneUi::Get().screens;
    // A page with a button of the same name as the arena's, found first by a bare name.
    auto* settings = b.Object(screens, "SettingPage");
    settingsBack = b.Button(settings, "x", Place::Pixels({40, 40, 100, 100}), {}, "back_btn");
    auto* menu = b.Object(screens, "MainMenu");
    auto* footer = b.Object(menu, "footer", Place::Bottom(200));
    arenaTab = b.Button(footer, "", Place::Pixels({815, 10, 255, 180}), {}, "mainMenu_btn");
    // The panel below has an upgrade_btn too, so content has to give enough of the path to tell
    // them apart.
    upgradeTab = b.Button(footer, "", Place::Pixels({550, 10, 255, 180}), {}, "upgrade_btn");
    cardTab = b.Button(footer, "", Place::Pixels({285, 10, 255, 180}), {}, "card_btn");
    rankTab = b.Button(footer, "", Place::Pixels({20, 10, 255, 180}), {}, "merge_btn");
    arenaTab->interactable = false;  // the current tab
    auto* panel = b.Object(screens, "MergePanel");
    board = b.Object(panel, "root");
    play = b.Button(board, "", Place::Pixels({60, 1500, 300, 150}), {}, "play_btn");
    make = b.Button(board, "", Place::Pixels({390, 1500, 300, 150}), {}, "make_btn");
    upgrade = b.Button(board, "", Place::Pixels({720, 1500, 300, 150}), {}, "upgrade_btn");
    // A sibling of the board, not its child, so either view can be hidden without the other.
    opponent = b.Object(panel, "fincMactchObj");
    fight = b.Button(opponent, "", Place::Pixels({390, 1400, 300, 150}), {}, "startFigth_btn");
    change = b.Button(opponent, "", Place::Pixels({60, 1600, 300, 120}), {}, "change_enemy_btn");
    back = b.Button(opponent, "", Place::Pixels({720, 1600, 300, 120}), {}, "back_btn");
    opponent->SetActive(false);
  }
  void ShowBoard() {
    board->SetActive(true);
    opponent->SetActive(false);
  }
  void ShowOpponent() {
    board->SetActive(false);
    opponent->SetActive(true);
  }
  // Hides both views but leaves MergePanel itself active. Tests also use it for being on another
  // screen, where the board is just as invisible.
  void Battle() {
    board->SetActive(false);
    opponent->SetActive(false);
  }
  // A tab of the footer was chosen: it is the one that cannot be pressed.
  void Tab(engine::ui::Button* current) {
    // Writes all four flags, so the tab that was current before becomes pressable again without
    // having to be remembered.
    for (auto* t : {arenaTab, upgradeTab, cardTab, rankTab}) t->interactable = t != current;
  }
};

// Deriving from TutorialWorld puts the current scene, the player data and the analytics sink in
// place before this constructor builds on them.
struct TutorialScene : TutorialWorld {
  // The order matters: the arena must exist before the first frame's check looks up its names, and
  // the step must be stored before BuildTutorial, because the manager takes its starting step from
  // the store.
  explicit TutorialScene(int step = 0, const std::filesystem::path& content = kShipped) {
    SceneUi::Build(scene);
    arena = std::make_unique<Arena>(scene);
    StoreStep(step);
    BuildTutorial(scene, content);
    Advance(1.0 / 60);  // the first frame: the start-up check and pointers placed
  }
  TutorialManager* manager() { return TutorialManager::Get(); }
  int step() { return manager()->state; }
  // Gives null both when no object has the name and when the object has no pointer, so tests
  // assert the result before using it.
  TutorialPointer* Pointer(const std::string& name) {
    auto* t = SceneUi::Get().Find(name);
    return t ? t->gameObject().GetComponent<TutorialPointer>() : nullptr;
  }
  // The entries whose bubble is on screen now.
  std::vector<std::string> Hints() {
    std::vector<std::string> out;
    // Names come in the order the scene finds them. The tests compare with one name or none, so a
    // second bubble on screen also fails them.
    for (auto* p : scene.FindObjectsOfType<TutorialPointer>(true))
      if (p->hintShown()) out.push_back(p->gameObject().name);
    return out;
  }
  // Where the arrows point now (every arrow on screen).
  std::vector<std::string> Arrows() {
    std::vector<std::string> out;
    for (auto* p : scene.FindObjectsOfType<TutorialPointer>(true))
      if (p->arrowShown()) out.push_back(p->arrowTargetName());
    return out;
  }
  // Offers step `s` as done; the manager moves on only if that is the current step. The frame
  // afterwards lets the pointers catch up with the new state.
  void Next(int s) {
    manager()->Next(s);
    Advance(1.0 / 60);
  }
  void Frame() { Advance(1.0 / 60); }
  std::unique_ptr<Arena> arena;
};

using Names = std::vector<std::string>;

TEST(TutorialContentScene, TheFirstStepsWelcomeThenPointAtTheMakeButton) {
  TutorialScene s;
  auto& a = *s.arena;
  EXPECT_EQ(s.Hints(), Names{"Tutorial_0"});
  EXPECT_TRUE(s.Arrows().empty());
  // These are held from the very start, before the player has reached any step that uses them.
  for (auto* locked : {a.make, a.play, a.upgrade, a.cardTab, a.upgradeTab, a.rankTab}) EXPECT_FALSE(locked->IsInteractable()) << locked->gameObject().name;
  EXPECT_TRUE(a.fight->IsInteractable());
  // The welcome's own button completes it; the name step has no button: the name prompt
  // completes it, as it does here.
  auto* start = s.Pointer("Tutorial_0");
  ASSERT_NE(start, nullptr);
  // The hint's button may exist and still be hidden, so being active in the hierarchy is what
  // counts.
  ASSERT_TRUE(start->hintButton && start->hintButton->gameObject().activeInHierarchy());
  EXPECT_TRUE(start->hintButton->Press());
  s.Frame();
  EXPECT_EQ(s.step(), 1);
  EXPECT_EQ(s.Hints(), Names{"Tutorial_1"});
  auto* naming = s.Pointer("Tutorial_1");
  // Either no button or a hidden one will do: this step must not be completed from the bubble.
  EXPECT_FALSE(naming->hintButton && naming->hintButton->gameObject().activeInHierarchy());
  TutorialManager::Get()->Next(SpecialData::Tutorial::Set_Name);
  s.Frame();
  EXPECT_EQ(s.step(), 2);
  EXPECT_EQ(s.Hints(), Names{"Tutorial_2"});
  EXPECT_EQ(s.Arrows(), Names{"MergePanel/make_btn"});
  EXPECT_TRUE(a.make->IsInteractable());
  EXPECT_FALSE(a.play->IsInteractable());
  // One event for each completed step, in order. Step 2 is current but not completed, so it has
  // none yet.
  EXPECT_EQ(s.analytics.DesignEventIds(), (Names{"Tutorial:0_Start", "Tutorial:1_Set_Name"}));
}

TEST(TutorialContentScene, TheArrowStandsOverItsButtonPointingDown) {
  TutorialScene s(2);
  auto* p = s.Pointer("Tutorial_2");
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->arrowShown());
  const auto target = s.arena->make->GetComponent<engine::ui::RectTransform>()->GetScreenRect();
  const auto arrow = p->arrow->GetComponent<engine::ui::RectTransform>()->GetScreenRect();
  EXPECT_NEAR(arrow.Center().x, target.Center().x, 0.5f);
  // y grows downwards, so the arrow's lower edge is compared with the button's top. With the top
  // at 1500 the edge must lie between 1440 and 1501: just above the button and hardly overlapping
  // it.
  EXPECT_LT(arrow.y + arrow.h, target.y + 1);
  EXPECT_GT(arrow.y + arrow.h, target.y - 60);
  EXPECT_EQ(p->arrowGraphic->direction, TutorialArrow::Direction::Down);
  // The arrow hangs in the overlay and not under the button, so it has to be shown and hidden by
  // its pointer, not by the board's own visibility.
  EXPECT_TRUE(p->arrow->transform.IsChildOf(&SceneUi::Get().overlay->transform));
}

TEST(TutorialContentScene, TheFirstAttackIsGuidedFromTheBoardToTheFight) {
  TutorialScene s(3);
  auto& a = *s.arena;
  EXPECT_EQ(s.Arrows(), Names{"MergePanel/play_btn"});
  EXPECT_FALSE(a.make->IsInteractable());  // one thing at a time
  EXPECT_TRUE(a.play->IsInteractable());
  s.Next(3);  // the search starts
  // Step 4 is about the opponent view, which is still hidden, so nothing is shown in between.
  EXPECT_TRUE(s.Hints().empty());
  EXPECT_TRUE(a.make->IsInteractable());
  a.ShowOpponent();
  s.Next(4);  // the opponent is shown
  EXPECT_EQ(s.Arrows(), Names{"MergePanel/startFigth_btn"});
  // Only the fight button is left free in this view until step 4 is completed.
  EXPECT_FALSE(a.change->IsInteractable());
  EXPECT_FALSE(a.back->IsInteractable());
  EXPECT_TRUE(a.settingsBack->IsInteractable());  // the other page's button of the same name is left alone
  a.Battle();
  s.Next(5);
  EXPECT_TRUE(a.change->IsInteractable());
  EXPECT_TRUE(a.back->IsInteractable());
  // During the battle the board's buttons are away, and so are the hints about them.
  EXPECT_TRUE(s.Hints().empty());
  EXPECT_TRUE(s.Arrows().empty());
  a.ShowBoard();
  // No step changes here: the frame alone notices that the board is back and brings the hint out.
  s.Frame();
  EXPECT_EQ(s.Hints(), Names{"Tutorial_6"});
  EXPECT_EQ(s.Arrows(), Names{"MergePanel/make_btn"});
}

TEST(TutorialContentScene, TheMergeHintShowsOnlyOnTheBoard) {
  TutorialScene s(7);
  EXPECT_EQ(s.Hints(), Names{"Tutorial_7"});
  EXPECT_TRUE(s.Arrows().empty());
  s.arena->ShowOpponent();
  // The step stays at 7 throughout; only the visibility of the board decides whether the bubble
  // shows.
  s.Frame();
  EXPECT_TRUE(s.Hints().empty());
  s.arena->ShowBoard();
  s.Frame();
  EXPECT_EQ(s.Hints(), Names{"Tutorial_7"});
}

TEST(TutorialContentScene, EachOfTheThreeBattleEndsPointsAtTheNextFight) {
  TutorialScene s(8);
  auto& a = *s.arena;
  // The scene is carried from round to round, and each round must end on the step the next one
  // starts with.
  for (int step : {8, 9, 10}) {
    // A step can have several entries. The second one's object gets the suffix "_1", so step 8 has
    // Tutorial_8 for the board and Tutorial_8_1 for the opponent view.
    const std::string board = "Tutorial_" + std::to_string(step), view = board + "_1";
    a.ShowBoard();
    s.Frame();
    EXPECT_EQ(s.Hints(), Names{board}) << step;
    EXPECT_EQ(s.Arrows(), Names{"MergePanel/play_btn"}) << step;
    a.ShowOpponent();
    s.Frame();
    EXPECT_EQ(s.Hints(), Names{view}) << step;
    EXPECT_EQ(s.Arrows(), Names{"MergePanel/startFigth_btn"}) << step;
    a.Battle();
    s.Frame();
    EXPECT_TRUE(s.Hints().empty()) << step;
    // The battle ends: the game offers 10, 9, 8.
    for (int offered : {10, 9, 8}) s.manager()->Next(offered);
    s.Frame();
    // The falling order keeps one battle to one step: at step 8 the offers 10 and 9 are ignored
    // and 8 leads to 9. Offered as 8, 9, 10, each would match in turn and the tutorial would run
    // on to 11.
    EXPECT_EQ(s.step(), step + 1);
  }
  EXPECT_FALSE(a.cardTab->IsInteractable() && s.step() < 11);
}

TEST(TutorialContentScene, CardsCapacityAndUpgradesOpenInTurn) {
  TutorialScene s(10);
  auto& a = *s.arena;
  EXPECT_FALSE(a.cardTab->IsInteractable());
  EXPECT_FALSE(a.rankTab->IsInteractable());
  for (int offered : {10, 9, 8}) s.manager()->Next(offered);
  s.Frame();
  // From step 10 the first offer is taken and leads to 11; the offers 9 and 8 then lie behind and
  // change nothing.
  ASSERT_EQ(s.step(), 11);
  EXPECT_TRUE(a.cardTab->IsInteractable());
  EXPECT_TRUE(a.rankTab->IsInteractable());
  EXPECT_EQ(s.Arrows(), Names{"MainMenu/footer/card_btn"});
  EXPECT_FALSE(a.upgradeTab->IsInteractable());

  // The card screen: the tab becomes the current one; the tutorial explains cards with a button.
  a.Tab(a.cardTab);
  // Without this the board would count as visible while the card screen is open, and hints tied to
  // it could appear.
  a.Battle();  // the arena's panel is hidden on other screens
  s.Next(11);
  EXPECT_EQ(s.Hints(), Names{"Tutorial_12"});
  EXPECT_TRUE(s.Pointer("Tutorial_12")->hintButton->Press());
  s.Frame();
  ASSERT_EQ(s.step(), 13);
  // Away from the arena the way back is shown; on the board, the make button.
  EXPECT_EQ(s.Arrows(), Names{"MainMenu/footer/mainMenu_btn"});
  a.Tab(a.arenaTab);
  a.ShowBoard();
  s.Frame();
  EXPECT_EQ(s.Arrows(), Names{"MergePanel/make_btn"});
  // Step 13 has two entries, and the one whose target is visible shows: the first away from the
  // arena, this one on the board.
  EXPECT_EQ(s.Hints(), Names{"Tutorial_13_1"});

  // Full board: the capacity hint points at the upgrade tab.
  s.Next(13);
  EXPECT_EQ(s.Hints(), Names{"Tutorial_14"});
  EXPECT_EQ(s.Arrows(), Names{"MainMenu/footer/upgrade_btn"});
  EXPECT_TRUE(a.upgradeTab->IsInteractable());
  // Both buttons are called upgrade_btn, so this also shows that opening the footer tab does not
  // free the panel's button.
  EXPECT_FALSE(a.upgrade->IsInteractable());  // the panel's own upgrade button waits for its step
  a.Tab(a.upgradeTab);
  s.Next(14);
  EXPECT_EQ(s.Hints(), Names{"Tutorial_15"});
  EXPECT_TRUE(a.upgrade->IsInteractable());

  // Opened just before the press, so the line it looks for must come from finishing the tutorial
  // and not from an earlier step.
  engine::log::Capture cap;
  EXPECT_TRUE(s.Pointer("Tutorial_15")->hintButton->Press());
  s.Frame();
  EXPECT_EQ(s.step(), 16);
  EXPECT_TRUE(cap.Contains("Edn Tutorial"));
  EXPECT_TRUE(s.Hints().empty());
  EXPECT_TRUE(s.Arrows().empty());
  const auto events = s.analytics.DesignEventIds();
  ASSERT_GE(events.size(), 2u);
  // The one press sends both events: completing step 15 reaches the last step, whose own event
  // follows at once while the state stays at 16.
  EXPECT_EQ(events[events.size() - 2], "Tutorial:15_Tou_Upgrade");
  EXPECT_EQ(events.back(), "Tutorial:16_End");
  // The upgrade tab is left out because it is the current tab, and so cannot be pressed whatever
  // the tutorial does.
  for (auto* b : {a.make, a.play, a.upgrade, a.fight, a.change, a.back, a.cardTab, a.rankTab})
    EXPECT_TRUE(b->IsInteractable()) << b->gameObject().name;
}

TEST(TutorialContentScene, AFinishedTutorialShowsNothingAtTheNextStart) {
  // Starts from a stored 16, the last step, so the start-up itself must release the buttons
  // without any step being completed.
  TutorialScene s(16);
  EXPECT_TRUE(s.Hints().empty());
  EXPECT_TRUE(s.Arrows().empty());
  for (auto* b : {s.arena->make, s.arena->play, s.arena->upgrade, s.arena->cardTab, s.arena->upgradeTab})
    EXPECT_TRUE(b->IsInteractable()) << b->gameObject().name;
}

// ---- the mechanics, on small content ----

struct SmallContent {
  // Holds the file for as long as this object lives; declare it before the scene that reads it.
  TempDir dir;
  // `controllers`: the JSON text of the controller list.
  explicit SmallContent(const std::string& controllers) {
    // Adds the full list of step names, so a test writes only the controllers it is about. The
    // stream closes with the statement, before anything loads the file.
    std::ofstream(dir.path() / "tutorial.json") << WithControllers(json::parse(controllers)).dump();
  }
  std::filesystem::path file() const { return dir.path() / "tutorial.json"; }
};

TEST(TutorialContentScene, AnUnknownNameIsLoggedAtStartUpAndWorksOnceItExists) {
  SmallContent c(R"([{"step": 1, "tutorialState": [{"block": "later_btn"}], "normalState": [{"unblock": "later_btn"}]}])");
  // Must be opened before the scene is built, because the check that logs unknown names runs while
  // TutorialScene is constructed.
  engine::log::Capture cap;
  TutorialScene s(0, c.dir.path());
  bool named = false;
  // The file, the step and the name must stand in the same line, so that whoever edits the content
  // can find the entry from that line alone.
  for (const auto& line : cap.lines())
    if (line.find(c.file().string()) != std::string::npos && line.find("step 1") != std::string::npos &&
        line.find("\"later_btn\"") != std::string::npos)
      named = true;
  EXPECT_TRUE(named);
  auto* content = s.scene.FindObjectOfType<TutorialContent>(true);
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->Unresolved(), (std::vector<std::pair<int, std::string>>{{1, "later_btn"}}));
  // The screen arrives; the next update reaches it.
  auto b = SceneUi::Get().builder(s.scene);
  auto* later = b.Button(SceneUi::Get().screens, "", Place::Pixels({0, 0, 10, 10}), {}, "later_btn");
  // Runs the lists again for the current step. The name is looked up anew, so the block now takes
  // hold and the name leaves the unresolved list.
  s.manager()->CallUpdateAction();
  EXPECT_FALSE(later->IsInteractable());
  EXPECT_TRUE(content->Unresolved().empty());
  // Completing step 0 reaches step 1, where normalState takes over from tutorialState and releases
  // the button.
  s.Next(0);
  EXPECT_TRUE(later->IsInteractable());
}

TEST(TutorialContentScene, AScreenBuiltAfterTheTutorialGetsItsStateAtTheFirstFrame) {
  SmallContent c(R"([{"step": 3, "tutorialState": [{"block": "late_btn"}]}])");
  // TutorialWorld is used directly because TutorialScene already runs the first frame in its
  // constructor, which would be too early for a button made afterwards.
  TutorialWorld w;
  SceneUi::Build(w.scene);
  BuildTutorial(w.scene, c.dir.path());
  auto b = SceneUi::Get().builder(w.scene);
  auto* late = b.Button(SceneUi::Get().screens, "", Place::Pixels({0, 0, 10, 10}), {}, "late_btn");
  // Still free, because its block could not find it during the build; the first frame applies the
  // state again.
  EXPECT_TRUE(late->IsInteractable());
  w.Advance(1.0 / 60);
  EXPECT_FALSE(late->IsInteractable());
}

TEST(TutorialContentScene, EachEntryHoldsOnlyItsOwnBlock) {
  // A blocks before step 2, B before step 4, C during step 5. When one lets go, the others keep
  // their hold: the button is free only while nobody holds it.
  SmallContent c(R"([{"step": 2, "tutorialState": [{"block": "x_btn"}], "normalState": [{"unblock": "x_btn"}]},
                      {"step": 4, "tutorialState": [{"block": "x_btn"}], "normalState": [{"unblock": "x_btn"}]},
                      {"step": 5, "inState": [{"block": "x_btn"}], "notState": [{"unblock": "x_btn"}]}])");
  TutorialWorld w;
  SceneUi::Build(w.scene);
  auto b = SceneUi::Get().builder(w.scene);
  auto* x = b.Button(SceneUi::Get().screens, "", Place::Pixels({0, 0, 10, 10}), {}, "x_btn");
  w.StoreStep(0);
  BuildTutorial(w.scene, c.dir.path());
  auto* m = TutorialManager::Get();
  // Indexed by step. At 0 and 1 both A and B hold the button, and at 2 and 3 only B does. At 4
  // nobody does, at 5 C takes it, and at 6 it is free again. A single shared flag would already
  // free it at step 2, when A lets go.
  const bool expected[] = {false, false, false, false, true, false, true};
  for (int step = 0; step < 7; ++step) {
    ASSERT_EQ(m->state, step);
    EXPECT_EQ(x->IsInteractable(), expected[step]) << "at step " << step;
    // The lists run inside Next itself, so the following round can check the button without a
    // frame in between.
    m->Next(step);
  }
}

TEST(TutorialContentScene, ShowAndHideSwitchNamedObjects) {
  SmallContent c(R"([{"step": 1, "inState": [{"show": "Banner"}], "notState": [{"hide": "Banner"}]}])");
  TutorialWorld w;
  SceneUi::Build(w.scene);
  auto b = SceneUi::Get().builder(w.scene);
  auto* banner = b.Object(SceneUi::Get().popups, "Banner");
  BuildTutorial(w.scene, c.dir.path());
  // The fresh in-memory store starts at step 0, so building the tutorial has already run notState
  // and hidden the banner.
  EXPECT_FALSE(banner->activeSelf());
  TutorialManager::Get()->Next(0);
  EXPECT_TRUE(banner->activeSelf());
  TutorialManager::Get()->Next(1);
  EXPECT_FALSE(banner->activeSelf());
}

TEST(TutorialContentScene, ABuildWithBadContentLeavesTheSceneUntouched) {
  TempDir dir;
  // "wave" is not a kind of action, so parsing fails although the rest of the document is valid.
  std::ofstream(dir.path() / "tutorial.json") << WithControllers(json::parse(R"([{"step": 1, "inState": [{"wave": "x"}]}])")).dump();
  TutorialWorld w;
  const size_t before = w.scene.objectCount();
  EXPECT_THROW(BuildTutorial(w.scene, dir.path()), ContentError);
  // The content is read in full before any object is created. A half-built tutorial would leave
  // extra objects or a registered manager behind.
  EXPECT_EQ(w.scene.objectCount(), before);
  EXPECT_EQ(TutorialManager::Get(), nullptr);
}

}  // namespace
