// lashkar-sim: the real game, headless, as fast as it can go.
//   lashkar-sim [--data-dir DIR] [--seed N] [--seconds S] [--input FILE] [--state FILE]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/shell/Game.h"
#include "game/shell/ScriptedInput.h"

namespace {
void Usage() {
  std::fprintf(stderr,
               "usage: lashkar-sim [--data-dir DIR] [--seed N] [--seconds S] [--input FILE] [--state FILE]\n"
               "                   [--screenshot FILE.png] [--realtime]\n"
               "                   [--content-dir DIR] [--set key=value]\n");
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  GameOptions options;
  options.args = args;
  double seconds = 5;
  std::string inputFile, stateFile, screenshotFile;
  bool realtime = false;  // frames at the pace of the clock on the wall (a run to watch or to kill)
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "lashkar-sim: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return args[++i];
    };
    if (a == "--data-dir") options.dataDir = value();
    else if (a == "--seed") options.seed = std::strtoull(value().c_str(), nullptr, 10);
    else if (a == "--seconds") seconds = std::atof(value().c_str());
    else if (a == "--input") inputFile = value();
    else if (a == "--state") stateFile = value();
    else if (a == "--screenshot") screenshotFile = value();
    else if (a == "--content-dir") options.contentDir = value();
    else if (a == "--realtime") realtime = true;
    else if (a == "--set") value();
    else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else {
      std::fprintf(stderr, "lashkar-sim: unknown argument %s\n", a.c_str());
      Usage();
      return 2;
    }
  }
  ScriptedInput script;
  if (!inputFile.empty()) {
    std::string error;
    if (!script.LoadFile(inputFile, &error)) {
      std::fprintf(stderr, "lashkar-sim: %s\n", error.c_str());
      return 2;
    }
  }
  options.offscreen = !screenshotFile.empty();
  Game game(options);
  if (!game.Boot()) return 1;
  const float frame = 1.f / 60.f;
  const long long frames = static_cast<long long>(seconds * 60.0 + 0.5);
  const auto start = std::chrono::steady_clock::now();
  for (long long f = 0; f < frames && !game.quitRequested(); ++f) {
    script.Feed(game.scene().input, game.scene().time.unscaledTime);
    game.Frame(frame);
    if (realtime) std::this_thread::sleep_until(start + std::chrono::duration<double>(static_cast<double>(f + 1) * frame));
  }
  if (!screenshotFile.empty()) {
    std::string error;
    if (!game.Screenshot(screenshotFile, &error)) {
      std::fprintf(stderr, "lashkar-sim: no screenshot: %s\n", error.c_str());
      return 1;
    }
  }
  game.Quit();
  if (!stateFile.empty()) {
    std::ofstream out(stateFile);
    out << game.Snapshot().dump(2) << "\n";
    if (!out) {
      std::fprintf(stderr, "lashkar-sim: cannot write %s\n", stateFile.c_str());
      return 1;
    }
  }
  return 0;
}
