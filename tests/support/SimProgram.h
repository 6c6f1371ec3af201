#pragma once
// Running the real lashkar-sim from a test: headless, offline unless the arguments name a server.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// Runs lashkar-sim with the arguments (already quoted for the shell), its output dropped; the
// shell's status.
int RunSim(const std::string& args);

// A JSON file the program wrote (its --state snapshot, an outcome).
nlohmann::json ReadJson(const std::filesystem::path& p);

// An --input file of taps: each {at, {x, y}} a touch down and its release 0.05 s later.
void WriteTaps(const std::filesystem::path& file, const std::vector<std::pair<double, std::pair<int, int>>>& taps);
