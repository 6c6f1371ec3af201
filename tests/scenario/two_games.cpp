// Two games one after the other in one process (a restarted session, the simulator's runs, the
// tests themselves): the second, on a data directory of its own, starts exactly as the first
// did however much the first played, and the same play ends the same way. "Exactly" is what a
// player and the code below the screen can see: every object of the scene with its place,
// texts, buttons and components, the game's own snapshot, and the listeners on the broadcasts
// that outlive a scene.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "engine/core/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/base/GameState.h"
#include "game/base/tools/Clock.h"
#include "game/battle/BattleField.h"
#include "game/battle/TapRecognizer.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/EnergySystem.h"
#include "game/merge/MergeBoard.h"
#include "game/presentation/TutorialContent.h"

using nlohmann::json;
using Korvel::system::Currency::CurrencyManager;

namespace {

std::string TypeName(const engine::Component& c) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status), std::free);
  return status == 0 ? name.get() : typeid(c).name();
}

json Describe(const engine::Transform& t) {
  const auto& o = t.gameObject();
  const auto p = t.localPosition;
  json components = json::array();
  for (const auto& c : o.components()) {
    json cj = {{"type", TypeName(*c)}, {"enabled", c->enabled()}};
    if (auto* text = dynamic_cast<const engine::ui::Text*>(c.get())) cj["text"] = text->text;
    if (auto* s = dynamic_cast<const engine::ui::Selectable*>(c.get())) cj["interactable"] = s->interactable;
    components.push_back(std::move(cj));
  }
  json children = json::array();
  for (const auto* child : t.children()) children.push_back(Describe(*child));
  return {{"name", o.name}, {"active", o.activeSelf()}, {"at", {p.x, p.y, p.z}}, {"components", components},
          {"children", children}};
}

// Everything the comparison covers.
json Look(GameRun& run) {
  json scene = json::array();
  for (auto* root : run.scene().roots()) scene.push_back(Describe(root->transform));
  json listeners = {{"state", GameState::action.Count()},
                    {"energyShowers", EnergySystem::UpdateShowerAction.Count()},
                    {"taps", TapRecognizer::onTap.Count()}};
  if (auto* cm = CurrencyManager::Instance())
    for (auto& c : cm->data.currencies)
      listeners[c.name] = {{"change", c.changeValueEvents.Count()}, {"displays", c.showers.size()}};
  // Flags kept beside the objects, which no object's end puts back.
  const json flags = {{"boardChanged", MergeBoard::isSave},
                      {"soldierInHand", MergeBoard::selected != nullptr},
                      {"battleField", IBattleField::Current() != nullptr}};
  return {{"snapshot", run.game().Snapshot()}, {"scene", scene}, {"listeners", listeners}, {"flags", flags}};
}

// Where two looks part, as a JSON patch: short enough to read in a failure.
std::string Difference(const json& a, const json& b) {
  const json patch = json::diff(a, b);
  std::string text = patch.dump();
  return text.size() > 4000 ? text.substr(0, 4000) + "..." : text;
}

class Session {
public:
  explicit Session(GameRun& run) : run_(run) {}

  engine::GameObject* Find(const std::string& name) { return TutorialTarget(name).Resolve(); }
  bool Shown(const std::string& name) {
    auto* o = Find(name);
    return o && o->activeInHierarchy();
  }
  void Tap(const std::string& name) {
    auto* o = Find(name);
    ASSERT_TRUE(o && o->activeInHierarchy()) << name << " is not on screen";
    auto* rt = o->GetComponent<engine::ui::RectTransform>();
    ASSERT_NE(rt, nullptr) << name;
    run_.Tap(rt->GetScreenRect().Center());
    run_.Advance(0.3);
  }

  // What a player does in a first minute: buys, looks at the upgrades, the settings and the
  // other tabs, exchanges gems for coins, then fights a battle to its end and collects.
  void Play() {
    for (int i = 0; i < 3; ++i) {
      ASSERT_NO_FATAL_FAILURE(Tap("MergePanel/make_btn"));
      if (Shown("MergeNewShower/banner")) {
        ASSERT_NO_FATAL_FAILURE(Tap("MergeNewShower/banner"));
      }
    }
    ASSERT_NO_FATAL_FAILURE(Tap("MergePanel/upgrade_btn"));
    ASSERT_TRUE(Shown("MergeUpgradePanel/root"));
    ASSERT_NO_FATAL_FAILURE(Tap("MergeUpgradePanel/close_btn"));
    ASSERT_NO_FATAL_FAILURE(Tap("MainMenu/header/setting_btn"));
    ASSERT_TRUE(Shown("SettingPage/back_btn"));
    ASSERT_NO_FATAL_FAILURE(Tap("SettingPage/back_btn"));
    ASSERT_NO_FATAL_FAILURE(Tap("MainMenu/footer/upgrade_btn"));
    ASSERT_NO_FATAL_FAILURE(Tap("MainMenu/footer/card_btn"));
    ASSERT_NO_FATAL_FAILURE(Tap("MainMenu/footer/mainMenu_btn"));
    ASSERT_EQ(GameState::state, GameManagerState::Game_Merge);
    ASSERT_NO_FATAL_FAILURE(Tap("CoinSlot/OpenExchange"));
    ASSERT_NO_FATAL_FAILURE(Tap("ExchangePage/Offer0/convert_Btn"));
    ASSERT_NO_FATAL_FAILURE(Tap("ExchangePage/back_btn"));

    ASSERT_NO_FATAL_FAILURE(Tap("MergePanel/play_btn"));
    run_.Advance(0.5);
    ASSERT_NO_FATAL_FAILURE(Tap("MergePanel/startFigth_btn"));
    ASSERT_TRUE(GameState::playing);
    for (int i = 0; i < 240 && !Shown("Win/root") && !Shown("GameOver/root"); ++i) run_.Advance(0.5);
    const std::string result = Shown("Win/root") ? "Win" : "GameOver";
    ASSERT_TRUE(Shown(result + "/root")) << "the battle did not end in two minutes";
    ASSERT_NO_FATAL_FAILURE(Tap(result + "/mainMenu_btn"));
    run_.Advance(12);  // the reward lands, the counters settle
  }

  // The way a session often ends: in the middle of the next fight, a finger on the field.
  void LeaveInTheMiddleOfAFight() {
    ASSERT_NO_FATAL_FAILURE(Tap("MergePanel/play_btn"));
    run_.Advance(0.5);
    ASSERT_NO_FATAL_FAILURE(Tap("MergePanel/startFigth_btn"));
    run_.Advance(1);
    ASSERT_TRUE(GameState::playing);
    run_.scene().input.Queue({engine::InputEvent::Kind::TouchDown, {540, 900}});
    run_.Advance(0.1);
  }

private:
  GameRun& run_;
};

struct TwoGames : ::testing::Test {
  // The energy meter counts wall time: both games see the same moment.
  void SetUp() override { Korvel::Tool::Clock::Freeze(); }
  void TearDown() override { Korvel::Tool::Clock::ResetOffset(); }
};

TEST_F(TwoGames, TheSecondStartsAndPlaysExactlyLikeTheFirst) {
  json firstStart, firstEnd;
  {
    TempDir dir;
    GameRun run(dir.path());
    run.Advance(1);
    firstStart = Look(run);
    ASSERT_NO_FATAL_FAILURE(Session(run).Play());
    firstEnd = Look(run);
    ASSERT_NE(firstStart["snapshot"], firstEnd["snapshot"]) << "the first game should have changed what the player owns";
    ASSERT_NO_FATAL_FAILURE(Session(run).LeaveInTheMiddleOfAFight());
  }
  TempDir dir;
  GameRun run(dir.path());
  run.Advance(1);
  const json secondStart = Look(run);
  EXPECT_TRUE(secondStart == firstStart) << "the second game starts otherwise: " << Difference(firstStart, secondStart);
  ASSERT_NO_FATAL_FAILURE(Session(run).Play());
  const json secondEnd = Look(run);
  EXPECT_TRUE(secondEnd == firstEnd) << "the same play ends otherwise: " << Difference(firstEnd, secondEnd);
}

}  // namespace
