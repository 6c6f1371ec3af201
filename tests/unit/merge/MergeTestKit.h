#pragma once
// The real game, headless, with the merge arena on the board: touches in world units, wallet
// top-ups and a stand-in result screen. Used by the merge unit tests and the merge scenarios.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "DeviceRows.h"
#include "GameFixture.h"
#include "engine/platform/PrefsStore.h"
#include "engine/render/Camera.h"
#include "game/base/Services.h"
#include "game/battle/Characater.h"
#include "game/battle/Gun.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/NameCurrency.h"
#include "game/merge/ItemMerge.h"
#include "game/merge/LevelEnemyEditor.h"
#include "game/merge/MergeArena.h"
#include "game/merge/MergeManager.h"
#include "game/online/Data.h"
#include "game/online/Storage.h"
#include "game/shell/GameManager.h"

namespace merge_test {

using SpecialData::NameCurrency;
inline int Idx(NameCurrency n) { return static_cast<int>(n); }

inline std::filesystem::path ContentDir() { return LASHKAR_SOURCE_DIR "/content"; }

// A result screen that keeps its close button for the test to press.
struct ResultCatcher {
  struct Shown {
    bool win = false;
    std::vector<CurrencyManager::CurrencyNeeded> rewards;
    std::function<void(bool)> close;
  };
  std::vector<Shown> shown;
  ResultCatcher() {
    MergeHooks::SetResultScreen([this](bool win, const std::vector<CurrencyManager::CurrencyNeeded>& rewards, bool,
                                       std::function<void(bool)> close) { shown.push_back({win, rewards, close}); });
  }
  ~ResultCatcher() { MergeHooks::SetResultScreen(nullptr); }
};

class ArenaRun {
public:
  ArenaRun() {
    run_ = std::make_unique<GameRun>(dir_.path());
    Attach();
  }
  ~ArenaRun() { MergeManager::ResetStatics(); }

  MergeManager& m() { return *m_; }
  engine::Scene& scene() { return run_->scene(); }
  GameRun& run() { return *run_; }
  const std::filesystem::path& dataDir() const { return dir_.path(); }

  void Restart() {
    run_->Restart();
    Attach();
  }

  void Advance(double seconds) { run_->Advance(seconds); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) run_->game().Frame(1.f / 60.f);
  }

  engine::Vec2 ToScreen(engine::Vec2 world) {
    if (auto* cam = engine::render::Camera::main()) return cam->WorldToScreenPoint({world.x, world.y, 0}).xy();
    engine::render::CameraView v;
    v.orthographicSize = 8;
    return v.WorldToScreen(world);
  }
  void Queue(engine::InputEvent::Kind k, engine::Vec2 world) { scene().input.Queue({k, ToScreen(world)}); }
  // Presses at `from`, moves in a few frames to `to` and releases there.
  void Drag(engine::Vec2 from, engine::Vec2 to, int steps = 4) {
    Queue(engine::InputEvent::Kind::TouchDown, from);
    Frames(1);
    for (int i = 1; i <= steps; ++i) {
      Queue(engine::InputEvent::Kind::TouchMove, engine::Vec2::Lerp(from, to, static_cast<float>(i) / steps));
      Frames(1);
    }
    Queue(engine::InputEvent::Kind::TouchUp, to);
    Frames(2);
  }
  void Tap(engine::Vec2 world) { Drag(world, world, 0); }

  // Rewards fly to their counter before they count; this lets every flight land.
  void SettleRewards() { Advance(8); }

  CurrencyManager* cm() { return CurrencyManager::Instance(); }
  BigDouble Amount(NameCurrency c) { return cm()->CountCurrency(Idx(c)); }
  void Give(NameCurrency c, long long amount) { cm()->AddCurrency(Idx(c), amount, "", ""); }
  DeviceRows prefs() { return RunningRows(); }

  // The player's units in list order, and their world points.
  std::vector<Characater*> Army() { return m_->friend_.characaters; }
  engine::Vec2 Pos(Characater* c) { return c->transform().position().xy(); }
  std::vector<std::string> ArmyNames() {
    std::vector<std::string> out;
    for (auto* c : Army()) out.push_back(c->data ? c->data->name : "?");
    return out;
  }
  // The army as stored on the device.
  nlohmann::json SavedArmy() {
    const auto text = prefs().GetString("Merge_01", "");
    return text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
  }
  // Places one soldier of the catalogue at a world point, as a purchase would.
  Characater* Place(const std::string& record, engine::Vec2 at) {
    auto* item = m_->poolItemFriend.EmptyObject();
    item->Born(at, m_->FindChar(record), false);
    return item->characater;
  }
  Characater* PlaceEnemy(const std::string& record, engine::Vec2 at) {
    m_->MakeEnemy({at, m_->FindChar(record)});
    return m_->enemy.characaters.empty() ? nullptr : m_->enemy.characaters.back();
  }

private:
  void Attach() {
    // The game's first frame runs its start-up (and the first Game_Merge broadcast).
    Frames(1);
    m_ = scene().FindObjectOfType<MergeManager>(true);
    if (!m_) {
      MergeManager::ResetStatics();
      auto content = MergeArenaContent::Load(ContentDir());
      m_ = BuildMergeArena(scene(), content);
      m_->Init();
      GameManager::SetState(GameManagerState::Game_Merge);
    }
    // A returning player has met every soldier: no new-soldier banner covers the board.
    if (auto* d = Data::instance())
      for (auto& s : m_->soldiers)
        if (s->character) d->SetInt("Showe_" + s->character->Name, 1);
    Frames(1);
  }

  TempDir dir_;
  std::unique_ptr<GameRun> run_;
  MergeManager* m_ = nullptr;
};

}  // namespace merge_test
