// What the counters and the card draw cost on the real game: an enemy defeated in a battle, heard
// by the daily missions and the achievements (counted at once, written at the frame's end), and a
// paid draw of ten cards committed with its price.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "game/cards/CardController.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/DailyMission.h"
#include "game/economy/PlayerEvents.h"
#include "game/shell/Game.h"
#include "game/shell/GameManager.h"

namespace {

struct Booted {
  std::filesystem::path dir;
  std::unique_ptr<Game> game;
  Booted() {
    char tmpl[] = "/tmp/lashkar-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    GameOptions o;
    o.dataDir = dir;
    o.contentDir = LASHKAR_SOURCE_DIR "/content";
    o.assetDir = LASHKAR_BINARY_DIR;
    o.args = {"--set", "tutorial.skip=true", "--set", "server.online=false"};
    game = std::make_unique<Game>(o);
    game->Boot();
    game->Frame(1.f / 60.f);
  }
  ~Booted() {
    game.reset();
    std::filesystem::remove_all(dir);
  }
};

void BM_EnemyDefeatedCounted(benchmark::State& state) {
  Booted b;
  auto& missions = *GameManager::dailyMission;
  // The current mission counts defeated enemies, with a target that is never reached.
  for (auto& m : missions.missionSelected)
    if (m.name == "Defeat_Enemy") std::swap(m, missions.missionSelected.front());
  missions.missionSelected.front().capecity = 1 << 30;
  for (auto _ : state) PlayerEvents::Emit(PlayerEvents::Kind::EnemyDefeated);
}
BENCHMARK(BM_EnemyDefeatedCounted)->Unit(benchmark::kMicrosecond);

// A frame of a battle in which one enemy falls: the counts are written once, at the frame's end.
void BM_FrameWithAnEnemyDefeated(benchmark::State& state) {
  Booted b;
  auto& missions = *GameManager::dailyMission;
  for (auto& m : missions.missionSelected)
    if (m.name == "Defeat_Enemy") std::swap(m, missions.missionSelected.front());
  missions.missionSelected.front().capecity = 1 << 30;
  for (auto _ : state) {
    PlayerEvents::Emit(PlayerEvents::Kind::EnemyDefeated);
    b.game->Frame(1.f / 60.f);
  }
}
BENCHMARK(BM_FrameWithAnEnemyDefeated)->Unit(benchmark::kMicrosecond);

// The same frame without the event: what the frame costs on its own.
void BM_FrameAlone(benchmark::State& state) {
  Booted b;
  for (auto _ : state) b.game->Frame(1.f / 60.f);
}
BENCHMARK(BM_FrameAlone)->Unit(benchmark::kMicrosecond);

void BM_CardDrawOfTen(benchmark::State& state) {
  Booted b;
  auto& cards = *GameManager::card;
  auto* cm = CurrencyManager::Instance();
  const int coin = static_cast<int>(SpecialData::NameCurrency::Merge_Currency);
  cards.waitNew = cards.waitOld = 0;
  for (auto _ : state) {
    state.PauseTiming();
    cm->AddCurrency(coin, 900, "", "");
    while (cards.revealing()) b.game->Frame(1.f / 60.f);
    state.ResumeTiming();
    cards.Buy(10, cards.price_10, "Buy_10", nullptr);
  }
}
BENCHMARK(BM_CardDrawOfTen)->Unit(benchmark::kMicrosecond);

}  // namespace
