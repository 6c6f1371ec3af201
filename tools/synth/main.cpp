// lashkar-synth: renders sound recipes (JSON) to 16-bit mono WAV files.
//   lashkar-synth -o <output dir> <recipe.json>...
// Each recipe becomes <output dir>/<recipe stem>.wav. Exit status 1 when any recipe fails.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/Synth.h"

// Reads the arguments in one pass, then takes the recipes one after another through synthesis,
// conversion to a clip, saving and a report line. A recipe that fails is counted and skipped, so
// the later ones still render. Usage errors return 2 before any rendering starts.
int main(int argc, char** argv) {
  std::string outDir;
  std::vector<std::string> recipes;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // The ++i consumes the directory, so the next pass does not take it for a recipe; a repeated
    // -o replaces the earlier value.
    if ((a == "-o" || a == "--out") && i + 1 < argc) outDir = argv[++i];
    else if (a == "-q" || a == "--quiet") quiet = true;
    else if (a == "-h" || a == "--help") {
      std::printf("usage: lashkar-synth [-q] -o <output dir> <recipe.json>...\n");
      return 0;
    } else recipes.push_back(a);
  }
  if (outDir.empty() || recipes.empty()) {
    std::fprintf(stderr, "usage: lashkar-synth [-q] -o <output dir> <recipe.json>...\n");
    return 2;
  }
  int failures = 0;
  for (const std::string& path : recipes) {
    const auto t0 = std::chrono::steady_clock::now();
    const engine::audio::synth::SynthOutput sound = engine::audio::synth::SynthesizeFile(path);
    if (!sound) {
      std::fprintf(stderr, "lashkar-synth: %s\n", sound.error.c_str());
      ++failures;
      continue;
    }
    const std::string wav = outDir + "/" + sound.name + ".wav";
    std::string error;
    if (!engine::audio::SaveWav16(sound.ToClip(), wav, &error)) {
      std::fprintf(stderr, "lashkar-synth: %s\n", error.c_str());
      ++failures;
      continue;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // Quiet drops only this success line; failures still reach stderr.
    if (!quiet) {
      std::printf("lashkar-synth: %s (id %d, %.2f s%s) in %.0f ms\n", wav.c_str(), sound.id, sound.seconds(),
                  sound.loop ? ", loop" : "", ms);
    }
  }
  // Returning the raw count would be wrong on POSIX, where the status keeps eight bits: 256
  // failures would read as 0.
  return failures ? 1 : 0;
}
