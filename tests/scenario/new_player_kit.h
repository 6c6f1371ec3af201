#pragma once
// A new player at the real game: a fresh data directory, the shipped content, and a finger.
// Everything is reached the way a player reaches it: buttons by the rectangle they cover on the
// reference screen (found by their names in the screens), soldiers by where they stand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "engine/core/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/battle/Characater.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/NameCurrency.h"
#include "game/economy/RewardShower.h"
#include "game/merge/MergeManager.h"
#include "game/presentation/TutorialContent.h"
#include "game/presentation/TutorialManager.h"
#include "game/shell/GameManager.h"

namespace new_player {

using SpecialData::NameCurrency;

class Player {
public:
  static constexpr std::uint64_t kSeed = 7;

  explicit Player(const std::filesystem::path& dataDir) : run_(dataDir, kSeed, /*freshPlayer=*/true) {}

  GameRun& run() { return run_; }
  engine::Scene& scene() { return run_.scene(); }
  void Advance(double seconds) { run_.Advance(seconds); }
  void Restart() { run_.Restart(); }

  // ---- what is on the screen ----

  // A UI object by name or by a path of names ("Win/mainMenu_btn"), as the tutorial names them.
  engine::GameObject* Find(const std::string& name) {
    TutorialTarget t(name);
    return t.Resolve();
  }
  bool Shown(const std::string& name) {
    auto* o = Find(name);
    return o && o->activeInHierarchy();
  }
  // On screen and taking taps (not greyed out, not held by the tutorial).
  bool Pressable(const std::string& name) {
    auto* o = Find(name);
    if (!o || !o->activeInHierarchy()) return false;
    auto* s = o->GetComponent<engine::ui::Selectable>();
    return s && s->IsInteractable();
  }
  std::string TextOf(const std::string& name) {
    auto* o = Find(name);
    auto* t = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->text : std::string("<no text " + name + ">");
  }
  engine::Rect ScreenRect(const std::string& name) {
    auto* o = Find(name);
    auto* rt = o ? o->GetComponent<engine::ui::RectTransform>() : nullptr;
    return rt ? rt->GetScreenRect() : engine::Rect{};
  }
  // A tap at the middle of the object's rectangle; whatever is on top there gets it. False
  // when the object is not on screen at all.
  bool Tap(const std::string& name) {
    auto* o = Find(name);
    if (!o || !o->activeInHierarchy()) return false;
    auto* rt = o->GetComponent<engine::ui::RectTransform>();
    if (!rt) return false;
    run_.Tap(rt->GetScreenRect().Center());
    return true;
  }

  // Typing into a text field as a keyboard does: a tap on it, then the text.
  void Type(const std::string& field, const std::string& text) {
    Tap(field);
    scene().input.Queue({engine::InputEvent::Kind::Text, {}, text});
    Advance(2.0 / 60.0);
  }

  // The naming step: a name in the prompt, submitted.
  bool Name(const std::string& name) {
    Advance(0.1);
    Type("SubmitUserName_Panel/userName_If", name);
    return Tap("SubmitUserName_Panel/submit_btn") && !Shown("SubmitUserName_Panel/root");
  }

  // The bubble and the arrow of a tutorial entry ("Tutorial_8", "Tutorial_8_1").
  TutorialPointer* Pointer(const std::string& entry) {
    auto* o = Find(entry);
    return o ? o->GetComponent<TutorialPointer>() : nullptr;
  }
  bool HintShown(const std::string& entry) {
    auto* p = Pointer(entry);
    return p && p->hintShown() && p->hint->activeInHierarchy();
  }
  bool ArrowShown(const std::string& entry) {
    auto* p = Pointer(entry);
    return p && p->arrowShown() && p->arrow->activeInHierarchy();
  }
  // Every tutorial entry whose bubble is on screen now.
  std::vector<std::string> HintsOnScreen() {
    std::vector<std::string> out;
    for (auto* p : scene().FindObjectsOfType<TutorialPointer>(true))
      if (p->hintShown() && p->hint->activeInHierarchy()) out.push_back(p->gameObject().name);
    return out;
  }
  int Step() { return TutorialManager::Get()->state; }

  // ---- what the player owns ----

  BigDouble Amount(NameCurrency c) { return CurrencyManager::Instance()->CountCurrency(static_cast<int>(c)); }
  double Coins() { return Amount(NameCurrency::Merge_Currency).ToDouble(); }
  // What the counters are told: the wallet without the coins still flying to them.
  double ShownCoins() {
    return CurrencyManager::Instance()->ShownCount(static_cast<int>(NameCurrency::Merge_Currency)).ToDouble();
  }
  // The rolling counter in a header slot ("CoinSlot", "CupSlot", "EnergySlot").
  std::string Counter(const std::string& slot) {
    auto* o = Find(slot);
    auto* c = o ? o->GetComponentInChildren<CurrencyShowerController>(true) : nullptr;
    return c && c->shower_Txt ? c->shower_Txt->text : std::string("<no counter>");
  }
  // Reward pieces in the air.
  int Flying() {
    int n = 0;
    for (auto* f : scene().FindObjectsOfType<Korvel::system::Currency::ItemRewardShower>(true))
      if (f->gameObject().activeInHierarchy()) ++n;
    return n;
  }
  MergeManager& arena() { return *MergeManager::Instance; }
  std::vector<Characater*> Army() { return arena().friend_.characaters; }
  std::vector<std::string> ArmyNames() {
    std::vector<std::string> out;
    for (auto* c : Army()) out.push_back(c->Name);
    return out;
  }

  // ---- the board, by touch ----

  engine::Vec2 ScreenOf(engine::Vec2 world) {
    return engine::render::Camera::main()->WorldToScreenPoint({world.x, world.y, 0}).xy();
  }
  // Finger down on one soldier's body, a few moves, up on the other's.
  void Drag(Characater* from, Characater* onto) {
    const engine::Vec2 grip{0, 0.3f};
    const engine::Vec2 a = from->transform().position().xy() + grip;
    const engine::Vec2 b = onto->transform().position().xy() + grip;
    auto& input = scene().input;
    input.Queue({engine::InputEvent::Kind::TouchDown, ScreenOf(a)});
    Advance(1.0 / 60);
    for (int i = 1; i <= 6; ++i) {
      input.Queue({engine::InputEvent::Kind::TouchMove, ScreenOf(engine::Vec2::Lerp(a, b, i / 6.f))});
      Advance(1.0 / 60);
    }
    input.Queue({engine::InputEvent::Kind::TouchUp, ScreenOf(b)});
    Advance(2.0 / 60);
  }

  // ---- pictures ----

  // docs/screens/first_<name>.png when LASHKAR_UPDATE_SCREENS is set (the pictures of the
  // walkthrough), else beside the test binary; a run never leaves files in the source tree.
  void Picture(const std::string& name) {
    const bool update = std::getenv("LASHKAR_UPDATE_SCREENS") != nullptr;
    const std::filesystem::path dir = update ? std::filesystem::path(LASHKAR_SOURCE_DIR) / "docs/screens"
                                             : std::filesystem::path(LASHKAR_BINARY_DIR) / "new_player_screens";
    std::filesystem::create_directories(dir);
    const auto file = dir / ("first_" + name + ".png");
    std::string error;
    ASSERT_TRUE(run_.game().Screenshot(file.string(), &error)) << error;
    EXPECT_GT(std::filesystem::file_size(file), 20000u) << file << " looks empty";
  }

  // ---- what the game told its analytics ----

  std::vector<std::string> DesignEvents() {
    std::vector<std::string> out;
    std::ifstream in(run_.game().dataDir() / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      const auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object() && j.value("kind", "") == "design") out.push_back(j.value("eventId", ""));
    }
    return out;
  }

private:
  GameRun run_;
};

}  // namespace new_player
