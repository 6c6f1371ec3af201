// One soldier purchase on the merge board of the real game, saved to a real store on disk: the
// make button's work (price, army, the saves it causes) and the frame it happens in, so that
// writes made at the end of the frame are counted too. "commits" is the number of SQLite
// transactions (each one a sync to the disk) one purchase costs. The idle frame beside it is the
// frame's own cost, to subtract.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "game/economy/CurrencyManager.h"
#include "game/merge/MergeManager.h"
#include "game/shell/Game.h"
#include "game/online/PlayerData.h"
#include "game/base/Services.h"

namespace {

std::uint64_t Commits() { return GameServices::Get().player->sqliteCommits(); }

struct PurchaseWorld {
  std::filesystem::path dir;
  std::unique_ptr<Game> game;
  MergeManager* m = nullptr;

  PurchaseWorld() {
    char tmpl[] = "/tmp/lashkar-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    GameOptions o;
    o.dataDir = dir / "player";
    o.contentDir = LASHKAR_SOURCE_DIR "/content";
    o.assetDir = LASHKAR_BINARY_DIR;
    // Measured offline: a game server would add its own round trips.
    o.args = {"--set", "tutorial.skip=true", "--set", "showLog=false", "--set", "server.online=false", "--set",
              "gameCenter.enabled=false"};
    game = std::make_unique<Game>(o);
    if (!game->Boot()) std::abort();
    for (int i = 0; i < 10; ++i) game->Frame(1.f / 60.f);
    m = MergeManager::Instance.get();
  }
  ~PurchaseWorld() {
    game.reset();
    std::filesystem::remove_all(dir);
  }
  // An empty board and the money for one soldier, outside the measurement.
  void Prepare() {
    m->Clear();
    auto* cm = CurrencyManager::Instance();
    cm->AddCurrency(m->price, "", "");
    game->Frame(1.f / 60.f);
  }
};

void BM_SoldierPurchase(benchmark::State& state) {
  PurchaseWorld w;
  std::uint64_t commits = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.Prepare();
    const std::uint64_t before = Commits();
    state.ResumeTiming();
    w.m->MakeItem();
    w.game->Frame(1.f / 60.f);
    state.PauseTiming();
    commits += Commits() - before;
    state.ResumeTiming();
  }
  state.counters["commits"] = benchmark::Counter(static_cast<double>(commits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SoldierPurchase)->Unit(benchmark::kMicrosecond);

void BM_IdleFrame(benchmark::State& state) {
  PurchaseWorld w;
  for (auto _ : state) w.game->Frame(1.f / 60.f);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
