// The save stores: Data.Save of a parameter list of 500 entries (JSON, gzip, Base64) and its
// commit (one SQLite transaction on a file), and StorageData.Set on a document of 50 entries
// (re-serialised and merged into both cache lists).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/base/Services.h"
#include "game/online/Data.h"
#include "game/online/PlayerData.h"
#include "game/online/Storage.h"

namespace {

void BM_DataSave500Params(benchmark::State& state) {
  char tmpl[] = "/tmp/lashkar-bench-XXXXXX";
  const std::filesystem::path dir = mkdtemp(tmpl);
  auto player = PlayerData::Open(dir);
  Data& data = player->params();
  for (int i = 0; i < 500; ++i) data.SetInt("Merge_Level_" + std::to_string(i), i * 37);
  int gem = 0;
  for (auto _ : state) {
    data.Save(++gem);
    player->Commit();
  }
  player.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DataSave500Params)->Unit(benchmark::kMicrosecond);

void BM_StorageDataSetOn50Entries(benchmark::State& state) {
  auto player = PlayerData::InMemory();
  GameServices::Get().player = player.get();
  Storage::StorageData doc;
  doc.Load("Main");
  for (int i = 0; i < 50; ++i) doc.Set("currencyMantissa_" + std::to_string(i), std::string("1.2345"));
  int v = 0;
  for (auto _ : state) doc.Set("currencyMantissa_7", std::to_string(++v));
  GameServices::Get().player = nullptr;
}
BENCHMARK(BM_StorageDataSetOn50Entries)->Unit(benchmark::kMicrosecond);

}  // namespace
