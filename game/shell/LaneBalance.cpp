/*
 * Measures the campaign by booting real headless games and letting a bot play them. RunLaneBalance
 * boots one probe to learn how many eras and stages there are, then runs four separate trials for
 * each stage: wave 1 plain, wave 1 after spending a budget, and the two winning streaks. Each
 * trial has its own data directory, so purchases and progress do not leak into the next. The
 * controllers are reached through GameManager's statics, so trials must live one at a time, which
 * is why each sits in its own block.
 */
#include "game/shell/LaneBalance.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <sstream>

#include <unistd.h>

#include "engine/core/Log.h"
#include "game/battle/LevelManager.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/NameCurrency.h"
#include "game/progress/TimeLineManager.h"
#include "game/progress/UpgradeData.h"
#include "game/shell/Game.h"
#include "game/shell/GameManager.h"
#include "game/shell/LaneBot.h"

namespace {

constexpr int kCoin = static_cast<int>(SpecialData::NameCurrency::Coin);

// One fresh game in its own data directory, put at a stage of the campaign.
class Trial {
public:
  explicit Trial(const LaneBalanceOptions& o) {
    // The process id keeps simultaneous runs apart and the serial keeps the trials of one run
    // apart. The directory is still emptied first, since process ids are reused and an old save
    // would change the starting point.
    static std::atomic<int> serial{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("lashkar-balance-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(dir_);
    GameOptions g;
    g.dataDir = dir_;
    g.contentDir = o.contentDir;
    g.assetDir = o.assetDir;
    g.args = {"--set", "tutorial.skip=true"};
    game_ = std::make_unique<Game>(g);
    ok_ = game_->Boot();
    Advance(0.1);
  }
  ~Trial() {
    // Quit commits to the data directory, so the game has to be gone before the directory is
    // removed. The error code overload keeps a failed removal from throwing out of the destructor.
    if (game_) game_->Quit();
    game_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // timeLine() and level() dereference their references unchecked, so both must exist before a
  // trial is used.
  bool ok() const { return ok_ && GameManager::timeLine.get() && GameManager::level.get(); }

  void Advance(double seconds) {
    // Runs whole frames of a sixtieth of a second, rounded to the nearest: 0.1 seconds gives 6
    // frames. Game time therefore does not depend on the speed of the machine.
    for (long long i = 0, n = static_cast<long long>(seconds * 60 + 0.5); i < n; ++i) game_->Frame(1.f / 60.f);
  }
  TimeLineManager& timeLine() { return *GameManager::timeLine; }
  LevelManager& level() { return *GameManager::level; }

  void Place(int era, int stage) {
    TimeLineManager& t = timeLine();
    t.indexTimeLine.setValue(static_cast<float>(era));
    // The stage index belongs to the era that now() returns, so the era is set and initialised
    // first. The second Init then picks up the stage.
    t.Init();
    t.now().indexStage.setValue(static_cast<float>(stage));
    t.Init();
  }
  BigDouble Wallet() { return CurrencyManager::Instance()->CountCurrency(kCoin); }
  void SetWallet(const BigDouble& v) {
    auto* c = CurrencyManager::Instance()->GetCurrency(kCoin);
    c->nowCount = v;
    c->SetAllCount();
  }

  // Seconds to win the wave, or -1 when it was lost or took longer than the limit.
  double Battle(int wave, double limit) {
    TimeLine& era = timeLine().now();
    // The reached wave is only ever raised, so replaying an earlier wave does not lower progress.
    // The selection is clamped to the era: with 6 waves, asking for wave 9 selects index 5.
    if (era.indexWave.GetInt() < wave) era.indexWave.setValue(static_cast<float>(wave));
    era.selecetedWave = std::clamp(wave, 0, static_cast<int>(era.waves.size()) - 1);
    era.UpdateShower();
    GameManager::SetState(GameManagerState::GamePlay);
    const double start = game_->scene().time.time;
    // Relies on lastOutcome being empty when play begins; a leftover result would end the loop at
    // once. The limit is in game seconds, and the bot gets one chance to buy before each frame
    // while the battle is playing.
    while (level().lastOutcome.empty() && game_->scene().time.time - start < limit) {
      if (GameManager::playing && level().friend_) LaneBot::BuyCheapest(*level().friend_);
      game_->Frame(1.f / 60.f);
    }
    const double took = game_->scene().time.time - start;
    // A battle that ran out of time is ended as a loss, so the level is not left in mid-fight.
    if (level().lastOutcome.empty()) level().Lose(false);
    // Read before MainMenu leaves the battle, as the elapsed time was, so the extra frames below
    // do not count.
    const bool won = level().lastOutcome == "win";
    level().MainMenu(false);
    Advance(0.1);
    return won ? took : -1;
  }

  // Spends the wallet on the stage's two tracks, the cheaper next level first.
  std::pair<int, int> BuyUpgrades() {
    StageData* s = timeLine().nowStage();
    int hp = 0, food = 0;
    while (true) {
      UpgradeData* pick = nullptr;
      for (UpgradeData* t : {s->hp, s->power}) {
        // max() is tested first, so the price is read only for a track that can still rise. If hp
        // costs 30 and power 20, power is bought first; at equal prices hp wins, because only a
        // strictly lower price replaces the pick.
        if (!t || t->max() || !t->nowLevel().price.Available()) continue;
        if (!pick || t->nowLevel().price.count < pick->nowLevel().price.count) pick = t;
      }
      // Stopping when LevelUp refuses keeps the loop from picking the same track forever.
      if (!pick || !pick->LevelUp()) break;
      (pick == s->hp ? hp : food) += 1;
    }
    return {hp, food};
  }

private:
  std::filesystem::path dir_;
  std::unique_ptr<Game> game_;
  bool ok_ = false;
};

std::string Seconds(double s) {
  if (s < 0) return "not won";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f s", s);
  return buf;
}

}  // namespace

std::vector<LaneBalanceRow> RunLaneBalance(const LaneBalanceOptions& options) {
  std::vector<LaneBalanceRow> rows;
  int eras = 0, stages = 0;
  {
    Trial probe(options);
    if (!probe.ok()) return rows;
    eras = static_cast<int>(probe.timeLine().times.size());
    // The first era's stage count is used for all eras: 3 eras of 4 stages would give 12 rows.
    stages = static_cast<int>(probe.timeLine().times[0]->stages.size());
  }
  const bool logs = engine::log::Enabled();
  engine::log::SetEnabled(false);
  for (int e = 0; e < eras; ++e)
    for (int s = 0; s < stages; ++s) {
      LaneBalanceRow row;
      BigDouble firstPay;
      {
        Trial t(options);
        t.Place(e, s);
        row.stage = t.timeLine().nowStage()->name;
        row.waves = static_cast<int>(t.timeLine().now().waves.size());
        row.wave1Plain = t.Battle(0, options.battleLimit);
        // Kept for the next trial, which starts as a new game and could not see this pay
        // otherwise.
        firstPay = t.level().paidReward;
      }
      {
        // A newcomer starts with the first count; later stages begin with an empty wallet (the
        // evolution took it) and have what their first win paid.
        Trial t(options);
        t.Place(e, s);
        // The first stage of the first era keeps the wallet a new game starts with; elsewhere the
        // pay of the plain battle above is the budget.
        row.budget = e == 0 && s == 0 ? t.Wallet().ToDouble() : firstPay.ToDouble();
        t.SetWallet(BigDouble(row.budget));
        const auto [hp, food] = t.BuyUpgrades();
        row.upgrades = "base +" + std::to_string(hp) + ", food +" + std::to_string(food);
        row.wave1Upgraded = t.Battle(0, options.battleLimit);
      }
      {
        // One game fights on without buying anything. furthestPlain is both the number of wins and
        // the index of the next wave: winning waves 0 and 1 and losing wave 2 leaves it at 2.
        Trial t(options);
        t.Place(e, s);
        while (row.furthestPlain < row.waves && t.Battle(row.furthestPlain, options.battleLimit) >= 0) ++row.furthestPlain;
      }
      {
        Trial t(options);
        t.Place(e, s);
        // Only the very first stage starts with coins; all others must earn theirs in battle.
        t.SetWallet(e == 0 && s == 0 ? t.Wallet() : BigDouble::Zero);
        while (row.furthestUpgraded < row.waves) {
          t.BuyUpgrades();
          if (t.Battle(row.furthestUpgraded, options.battleLimit) >= 0) {
            ++row.furthestUpgraded;
            continue;
          }
          // One more try with what the loss paid.
          t.BuyUpgrades();
          // Two failures on the same wave end the streak, while a win on either try moves on to
          // the next wave with a fresh pair of tries.
          if (t.Battle(row.furthestUpgraded, options.battleLimit) < 0) break;
          ++row.furthestUpgraded;
        }
      }
      rows.push_back(row);
    }
  engine::log::SetEnabled(logs);
  return rows;
}

std::string LaneBalanceTable(const std::vector<LaneBalanceRow>& rows) {
  std::ostringstream out;
  out << "| stage | wave 1, no upgrades | budget | upgrades bought | wave 1, upgraded | waves won in a row, no upgrades |"
         " the same, buying upgrades as it goes |\n";
  out << "|---|---|---|---|---|---|---|\n";
  // The budget loses its fraction in the table, so 37.9 prints as 37, while the row keeps the
  // exact value.
  for (auto& r : rows)
    out << "| " << r.stage << " | " << Seconds(r.wave1Plain) << " | " << static_cast<long long>(r.budget) << " | "
        << r.upgrades << " | " << Seconds(r.wave1Upgraded) << " | " << r.furthestPlain << " of " << r.waves << " | "
        << r.furthestUpgraded << " of " << r.waves << " |\n";
  return out.str();
}
