/*
 * Starts the simulator through the shell and trades files with it: taps go in as one JSON object
 * per line, and JSON documents are read back.
 */
#include "SimProgram.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

int RunSim(const std::string& args) {
  const std::string sim = LASHKAR_BINARY_DIR "/apps/lashkar-sim";
  // The variables are set for this one command only, leaving the test's own environment alone.
  const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LASHKAR_SERVER_ONLINE=false '" + sim + "' " +
                          args + " > /dev/null 2>&1";
  return std::system(cmd.c_str());
}

nlohmann::json ReadJson(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return nlohmann::json::parse(ss.str());
}

void WriteTaps(const std::filesystem::path& file, const std::vector<std::pair<double, std::pair<int, int>>>& taps) {
  std::ofstream out(file);
  for (auto& [at, xy] : taps) {
    out << R"({"at":)" << at << R"(,"touch":"down","x":)" << xy.first << R"(,"y":)" << xy.second << "}\n";
    // A tap at 1 is released at 1.05.
    out << R"({"at":)" << at + 0.05 << R"(,"touch":"up","x":)" << xy.first << R"(,"y":)" << xy.second << "}\n";
  }
}
