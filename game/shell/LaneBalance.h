#pragma once
// The lane campaign's balance, measured by playing it: for every stage a fresh game is put at
// that stage and a bot that buys the cheapest soldier whenever the food allows fights its waves.
// Times are game seconds from the start of a battle to the fall of the enemy base (or its last
// soldier).
#include <filesystem>
#include <string>
#include <vector>

struct LaneBalanceRow {
  std::string stage;          // "T01_S01"
  double wave1Plain = -1;     // seconds to win wave 1 with no upgrades; -1: not won in time
  double wave1Upgraded = -1;  // the same with the upgrades bought with `budget`
  double budget = 0;          // coins: a newcomer's wallet at the first stage, else one wave-1 win's pay
  std::string upgrades;       // what the budget bought ("hp 2, food 3")
  int furthestPlain = 0;      // waves won in a row from wave 1, with no upgrades
  int furthestUpgraded = 0;   // the same, buying upgrades with every battle's coins as it goes
  int waves = 0;              // waves of the era
};

struct LaneBalanceOptions {
  std::filesystem::path contentDir;
  std::filesystem::path assetDir;
  double battleLimit = 240;  // seconds before a battle counts as not won
};

std::vector<LaneBalanceRow> RunLaneBalance(const LaneBalanceOptions& options);
// The rows as a Markdown table.
std::string LaneBalanceTable(const std::vector<LaneBalanceRow>& rows);
