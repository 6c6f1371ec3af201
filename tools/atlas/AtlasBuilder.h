#pragma once
// Build-time sprite atlas: SVG files -> rsvg-convert -> shelf-packed PNG pages + atlas.json.
#include <string>
#include <vector>

namespace lashkar::atlas {

struct Options {
  int pageSize = 2048;
  int padding = 2;                     // transparent pixels around every sprite (edges extruded by one)
  std::string rasteriser = "rsvg-convert";
  int jobs = 8;                        // rasteriser processes at a time
};

// What the root <svg> element says about a sprite.
struct SvgInfo {
  std::string name;  // path under the source folder, without ".svg"
  std::string path;
  int width = 0, height = 0;  // raster size, from the width/height attributes
  float ppu = 100;            // data-ppu, or "ppu" of a sidecar <name>.json
  float pivotX = 0.5f, pivotY = 0.5f;  // data-pivot="x y" (0..1 from the bottom left), or "pivot"
};

bool ReadSvgInfo(const std::string& path, const std::string& name, SvgInfo& out, std::string& error);

struct Placement {
  int page = 0, x = 0, y = 0;  // top-left of the sprite's pixels (inside its padding)
};
struct PackResult {
  std::vector<Placement> placements;  // one per input size, same order
  std::vector<int> pageWidths, pageHeights;  // used extents, rounded up to powers of two
};
// Shelf packer, tallest first. False when a size does not fit on a page even alone.
bool Pack(const std::vector<std::pair<int, int>>& sizes, int pageSize, int padding, PackResult& out, std::string& error);

// The whole tool: every *.svg under srcDir (subfolders included) into outDir.
bool Build(const std::string& srcDir, const std::string& outDir, const Options& options, std::string& error);

}  // namespace lashkar::atlas
