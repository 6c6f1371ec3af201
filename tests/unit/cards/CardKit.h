/*
 * Runs a game in a temporary directory and reads its card and coin state, from the live objects as
 * well as from the stored player data. A test that needs other content edits a ContentCopy first
 * and then passes its path to CardRun, whose constructor creates the GameRun. The accessors look
 * the controller and managers up on each call, so they still work after a restart has replaced
 * those objects.
 */
#pragma once
// The real game with its card screen, for tests of draws, tiles and the multipliers; the content
// may be a copy edited by the test.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "GameFixture.h"
#include "game/base/Services.h"
#include "game/base/tools/StringCompressor.h"
#include "game/cards/CardController.h"
#include "game/cards/CardInfo.h"
#include "game/cards/CardShower.h"
#include "game/economy/CurrencyManager.h"
#include "game/online/PlayerData.h"
#include "game/shell/GameManager.h"

namespace card_test {

constexpr int kCoin = static_cast<int>(SpecialData::NameCurrency::Merge_Currency);

// A copy of the game's content whose files a test may change before the game boots.
class ContentCopy {
public:
  explicit ContentCopy(const std::filesystem::path& into) : dir_(into / "content") {
    std::filesystem::copy(LASHKAR_SOURCE_DIR "/content", dir_, std::filesystem::copy_options::recursive);
  }
  void Edit(const std::string& file, const std::function<void(nlohmann::json&)>& change) {
    nlohmann::json j;
    {
      // The inner scope closes the reader before the same file is opened again for writing.
      std::ifstream in(dir_ / file);
      j = nlohmann::json::parse(in);
    }
    change(j);
    std::ofstream(dir_ / file) << j.dump(1);
  }
  const std::filesystem::path& path() const { return dir_; }

private:
  std::filesystem::path dir_;
};

class CardRun {
public:
  explicit CardRun(std::filesystem::path contentDir = {}) {
    run_ = std::make_unique<GameRun>(dir_.path() / "player", 1, false, std::move(contentDir));
  }
  GameRun& run() { return *run_; }
  CardController& c() { return *GameManager::card; }
  CurrencyManager* cm() { return CurrencyManager::Instance(); }
  BigDouble Coins() { return cm()->CountCurrency(kCoin); }
  // Empties the balance before adding, so the result does not depend on what was held. The cast
  // drops any fraction: 99.9 gives 99 coins.
  void SetCoins(double v) {
    cm()->UseCurrency(kCoin, Coins(), "", "");
    cm()->AddCurrency(kCoin, static_cast<long long>(v), "", "");
  }
  // The result of Find is dereferenced unchecked, so the name has to be in the catalogue.
  CardData& Card(const std::string& name) { return *c().content().Find(name); }
  int CopiesHeld() {
    int n = 0;
    for (auto* card : c().cards) n += card->count();
    return n;
  }
  // The player-data list as a restart would read it now.
  std::map<std::string, std::string> DeviceList() {
    std::map<std::string, std::string> out;
    auto* player = GameServices::Get().player;
    const auto stored = nlohmann::json::parse(player->RawString("Data").value_or("{}"));
    // The stored document wraps a compressed string, which unpacks to an array of key and value
    // pairs. A missing document ends as an empty map.
    const auto text = Korvel::Compress::String::StringCompressor::TryDecompressString(stored.value("saveData", ""));
    if (!text || text->empty()) return out;
    for (auto& e : nlohmann::json::parse(*text)) out[e["key"].get<std::string>()] = e["value"].get<std::string>();
    return out;
  }
  int ActiveTiles(Korvel::Tool::ObjectPool<CardShower>& pool) {
    int n = 0;
    pool.ForEach([&](CardShower* t) { n += t->GetState() ? 1 : 0; });
    return n;
  }
  std::filesystem::path dataDir() const { return dir_.path() / "player"; }

private:
  // Declared before run_, so the directory exists when the game is created and outlives it on
  // destruction.
  TempDir dir_;
  std::unique_ptr<GameRun> run_;
};

}  // namespace card_test
