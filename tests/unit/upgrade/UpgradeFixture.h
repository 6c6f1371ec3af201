/*
 * Boots a game in a temporary directory for each test and supplies upgrade tracks and wallet
 * amounts to work with. The fixture swaps in recording analytics and resets the global upgrade
 * hooks on both sides of a test, so nothing carries over to the next. MakeTrack builds its data
 * without the running game.
 */
#pragma once
// The real game booted in a temp dir, with analytics recorded and helpers to make tracks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DeviceRows.h"
#include "GameFixture.h"
#include "engine/platform/PrefsStore.h"
#include "game/base/Services.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/NameCurrency.h"
#include "game/online/Analytics.h"
#include "game/online/Data.h"
#include "game/progress/UpgradeData.h"
#include "game/progress/UpgradeHooks.h"
#include "game/shell/GameManager.h"

inline constexpr int kMergeCurrency = static_cast<int>(SpecialData::NameCurrency::Merge_Currency);

// A track whose level i costs prices[i] Merge_Currency and whose only value is 10 * (i + 1).
inline UpgradeData MakeTrack(const std::string& name, const std::vector<double>& prices, bool resetByMap = false) {
  UpgradeData t;
  t.name = name;
  t.resetByMap = resetByMap;
  // Prices {5, 20} give two levels: level 0 costs 5 and is worth 10, level 1 costs 20 and is worth
  // 20.
  for (size_t i = 0; i < prices.size(); ++i) {
    UpgradeData::Level level;
    level.sprite = "icon_" + std::to_string(i);
    level.values.push_back({"", "", BigDouble(10.0 * static_cast<double>(i + 1))});
    level.price = {kMergeCurrency, BigDouble(prices[i])};
    t.levels.push_back(level);
  }
  // Called once all the levels are in place; keep it last.
  t.OnEnable();
  return t;
}

struct UpgradeGameTest : ::testing::Test {
  TempDir dir;
  RecordingAnalytics analytics;
  // Built from dir.path(), so dir must be declared first. The game is already up when the
  // constructor body installs the recorder.
  std::unique_ptr<GameRun> run = std::make_unique<GameRun>(dir.path());

  UpgradeGameTest() {
    Analytics::SetInstance(&analytics);
    UpgradeHooks::Reset();
  }
  ~UpgradeGameTest() override {
    // The game shuts down while the recorder is still installed; only then is the pointer to this
    // fixture's member cleared.
    run.reset();
    Analytics::SetInstance(nullptr);
    UpgradeHooks::Reset();
  }

  CurrencyManager& cm() { return *CurrencyManager::Instance(); }
  BigDouble Wallet() { return cm().CountCurrency(kMergeCurrency); }
  // Leaves exactly `amount` Merge_Currency in the wallet.
  void SetWallet(double amount) {
    // Spends the whole balance first, since the fill below adds to what is there. Both steps go
    // through the manager under the source "Test".
    cm().UseCurrency(kMergeCurrency, Wallet(), "Test", "reset");
    // Zero just leaves the wallet empty. Pass whole amounts, as the cast drops any fraction.
    if (amount > 0) cm().AddCurrency(kMergeCurrency, static_cast<long long>(amount), "Test", "fill");
  }
  DeviceRows prefs() { return RunningRows(); }
  Data& data() { return *Data::instance(); }
};
