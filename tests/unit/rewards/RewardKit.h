#pragma once
// The real game for tests of the wheel, the daily missions, the achievements and the rating
// prompt; the clock can be moved and the store edited between runs.
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>

#include "GameFixture.h"
#include "engine/platform/PrefsStore.h"
#include "game/base/Services.h"
#include "game/base/tools/Clock.h"
#include "game/economy/Achievement.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/DailyMission.h"
#include "game/economy/DailyMissionShower.h"
#include "game/economy/Spiner.h"
#include "game/online/PlayerData.h"
#include "game/online/Rate.h"
#include "game/online/SaveKeys.h"
#include "game/shell/GameManager.h"
#include "unit/cards/CardKit.h"

namespace reward_test {

using card_test::ContentCopy;
using Korvel::Tool::Clock;

constexpr int kCoin = static_cast<int>(SpecialData::NameCurrency::Merge_Currency);
constexpr int kGem = static_cast<int>(SpecialData::NameCurrency::Gem);

class RewardRun {
public:
  explicit RewardRun(std::filesystem::path contentDir = {}) : content_(std::move(contentDir)) {
    Clock::Freeze();
    run_ = std::make_unique<GameRun>(dir_.path() / "player", 1, false, content_);
    run_->Advance(1.0 / 60);
  }
  ~RewardRun() {
    run_.reset();
    Clock::ResetOffset();
    DailyMission::stageIndex = nullptr;
    Spiner::showVideo = nullptr;
  }
  GameRun& run() { return *run_; }
  void Restart() {
    run_->Restart();
    run_->Advance(1.0 / 60);
  }
  // Quits, edits the device store as another program would, and starts again.
  void RestartEditing(const std::function<void(engine::platform::PrefsStore&)>& edit) {
    run_->Restart([&] {
      auto store = engine::platform::PrefsStore::OpenInDataDir(dir_.path() / "player");
      edit(*store);
    });
    run_->Advance(1.0 / 60);
  }
  Spiner& wheel() { return *Spiner::Instance; }
  DailyMission& missions() { return *GameManager::dailyMission; }
  Achievement& achievements() { return *Achievement::Instance(); }
  Korvel::Controller::Rate::Rate& rate() { return *GameManager::rate; }
  CurrencyManager* cm() { return CurrencyManager::Instance(); }
  BigDouble Amount(int type) { return cm()->CountCurrency(type); }
  PlayerData& player() { return *GameServices::Get().player; }
  // A device row as a restart would read it (this frame's writes included).
  nlohmann::json Stored(const std::string& key) {
    const auto text = player().RawString(key).value_or("");
    return text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
  }

private:
  TempDir dir_;
  std::filesystem::path content_;
  std::unique_ptr<GameRun> run_;
};

}  // namespace reward_test
