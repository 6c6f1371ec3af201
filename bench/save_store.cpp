// The save stores: Data.Save of a parameter list of 500 entries (JSON, gzip, Base64, one SQLite
// write) and StorageData.Set on a document of 50 entries (re-serialised and merged into both
// cache lists).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/PrefsStore.h"
#include "game/base/Services.h"
#include "game/online/Data.h"
#include "game/online/Storage.h"

namespace {

void BM_DataSave500Params(benchmark::State& state) {
  char tmpl[] = "/tmp/lashkar-bench-XXXXXX";
  const std::filesystem::path dir = mkdtemp(tmpl);
  auto prefs = engine::platform::PrefsStore::OpenInDataDir(dir);
  GameServices::Get().prefs = prefs.get();
  engine::Scene scene;
  engine::Scene::SetCurrent(&scene);
  Data::ResetStatics();
  Data* data = scene.CreateObject("Data")->AddComponent<Data>();
  for (int i = 0; i < 500; ++i) data->SetInt("Merge_Level_" + std::to_string(i), i * 37);
  for (auto _ : state) data->Save(20);
  Data::ResetStatics();
  GameServices::Get().prefs = nullptr;
  prefs.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DataSave500Params)->Unit(benchmark::kMicrosecond);

void BM_StorageDataSetOn50Entries(benchmark::State& state) {
  engine::Scene scene;
  engine::Scene::SetCurrent(&scene);
  Storage::ResetStatics();
  Storage::StorageData doc;
  doc.Load("Main");
  for (int i = 0; i < 50; ++i) doc.Set("currencyMantissa_" + std::to_string(i), std::string("1.2345"));
  int v = 0;
  for (auto _ : state) doc.Set("currencyMantissa_7", std::to_string(++v));
  Storage::ResetStatics();
}
BENCHMARK(BM_StorageDataSetOn50Entries)->Unit(benchmark::kMicrosecond);

}  // namespace
