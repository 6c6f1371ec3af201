// lashkar-atlas SVG_DIR OUT_DIR [--page-size N] [--padding N] [--jobs N]
// Rasterises every SVG under SVG_DIR with rsvg-convert and packs them into OUT_DIR/atlas-N.png
// with OUT_DIR/atlas.json (sprite name -> page, rectangle, pivot, pixels per unit).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/atlas/AtlasBuilder.h"

int main(int argc, char** argv) {
  lashkar::atlas::Options options;
  std::string src, out;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    int* number = a == "--page-size" ? &options.pageSize : a == "--padding" ? &options.padding : a == "--jobs" ? &options.jobs : nullptr;
    if (number) {
      if (i + 1 >= argc || (*number = std::atoi(argv[++i])) <= 0) {
        std::fprintf(stderr, "lashkar-atlas: %s needs a positive number\n", a.c_str());
        return 2;
      }
    } else if (a.rfind("--", 0) == 0) {
      std::fprintf(stderr, "lashkar-atlas: unknown option %s\n", a.c_str());
      return 2;
    } else if (src.empty()) {
      src = a;
    } else if (out.empty()) {
      out = a;
    }
  }
  if (src.empty() || out.empty()) {
    std::fprintf(stderr, "usage: lashkar-atlas SVG_DIR OUT_DIR [--page-size N] [--padding N] [--jobs N]\n");
    return 2;
  }
  std::string error;
  if (!lashkar::atlas::Build(src, out, options, error)) {
    std::fprintf(stderr, "lashkar-atlas: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
