/*
 * Turns a folder of SVG files into texture pages (PNG) plus one JSON index that says where each
 * sprite lies. Build drives it all: it lists the files, reads each one's size, pivot and scale,
 * has an external program draw them to temporary PNGs, loads those, asks Pack for positions,
 * copies the pixels into pages and writes the results. ReadSvgInfo and Pack touch no output files.
 * The lists of infos, PNG paths, images and placements share one index per sprite, so none of them
 * may be reordered alone. Failures come back as false with a message in `error`, and the first one
 * ends the build.
 */
#include "tools/atlas/AtlasBuilder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>

#include <nlohmann/json.hpp>

// Declared at global scope on purpose: inside the namespace it would name a different variable
// from the C library's.
extern char** environ;

namespace lashkar::atlas {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// `ok` tells only whether the file could be opened, so an empty file gives an empty string with
// `ok` true.
std::string ReadFile(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = bool(in);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The attributes of the document's root element, which must be <svg>.
bool RootAttributes(const std::string& text, std::map<std::string, std::string>& attrs, std::string& problem) {
  // Skips what may stand before the root element: the XML declaration, comments and a doctype.
  // After each one the search for the next '<' resumes from where it ended.
  size_t i = 0;
  while (true) {
    i = text.find('<', i);
    if (i == std::string::npos) {
      problem = "no <svg> element";
      return false;
    }
    // Tested before the general "<!" case, because a comment may contain '>' and ends only at
    // "-->".
    if (text.compare(i, 4, "<!--") == 0) {
      i = text.find("-->", i);
      if (i == std::string::npos) break;
      continue;
    }
    if (text.compare(i, 2, "<?") == 0 || text.compare(i, 2, "<!") == 0) {
      i = text.find('>', i);
      if (i == std::string::npos) break;
      continue;
    }
    break;
  }
  // The character after "<svg" is checked too, so a longer name such as "<svgfoo" is refused. An
  // unclosed comment or declaration also ends up here, with `i` at npos.
  if (i == std::string::npos || text.compare(i, 4, "<svg") != 0 || i + 4 >= text.size() ||
      !(std::isspace(static_cast<unsigned char>(text[i + 4])) || text[i + 4] == '>' || text[i + 4] == '/')) {
    problem = "the root element is not <svg>";
    return false;
  }
  i += 4;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size() || text[i] == '>' || text[i] == '/') return true;
    size_t eq = text.find('=', i);
    if (eq == std::string::npos) break;
    // The key is everything up to '=', so `width = "64"` first yields "width " and loses the
    // trailing space below.
    std::string key = text.substr(i, eq - i);
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
    size_t q = eq + 1;
    while (q < text.size() && std::isspace(static_cast<unsigned char>(text[q]))) ++q;
    if (q >= text.size() || (text[q] != '"' && text[q] != '\'')) break;
    // The value ends at the same kind of quote that opened it, so the other kind may appear
    // inside. The text is kept raw, with entities not decoded.
    const size_t end = text.find(text[q], q + 1);
    if (end == std::string::npos) break;
    attrs[key] = text.substr(q + 1, end - q - 1);
    i = end + 1;
  }
  problem = "unreadable <svg> start tag";
  return false;
}

// Accepts a bare number or one with "px", spaces allowed: "64", "64px" and "64 px" all give 64,
// while "50%" and "10mm" are refused. Fractions are rounded, so "12.5" gives 13.
bool ParsePixels(const std::string& v, int& out) {
  char* end = nullptr;
  const double d = std::strtod(v.c_str(), &end);
  std::string unit(end ? end : "");
  unit.erase(std::remove_if(unit.begin(), unit.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }), unit.end());
  // Written as !(d > 0) so that NaN is refused as well. The upper limit also turns away infinity
  // and keeps the rounding below within int.
  if (end == v.c_str() || !(unit.empty() || unit == "px") || !(d > 0) || d > 65536) return false;
  out = int(std::lround(d));
  // A value such as 0.4 passes the test above but rounds to 0, which is no usable size.
  return out > 0;
}

// Takes "0.5 0.5" and "0.5,0.5" alike. `v` is a copy, so replacing the commas leaves the caller's
// text as it was.
bool ParsePair(std::string v, float& a, float& b) {
  std::replace(v.begin(), v.end(), ',', ' ');
  std::istringstream in(v);
  return bool(in >> a >> b);
}

// The smallest power of two not below `v`: 64 stays 64, 65 becomes 128, and anything up to 1 gives
// 1. `v` must not exceed 2^30, or the shift would overflow.
int NextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

// Runs the rasteriser on several files at once; false (with the failing file named) on any error.
bool Rasterise(const Options& opt, const std::vector<SvgInfo>& svgs, const std::vector<std::string>& pngs, std::string& error) {
  // Works in batches: with 10 files and 4 jobs it runs 4, 4 and 2, and a batch starts only when
  // the previous one has ended. A job count below 1 is taken as 1.
  for (size_t first = 0; first < svgs.size(); first += size_t(std::max(opt.jobs, 1))) {
    const size_t last = std::min(svgs.size(), first + size_t(std::max(opt.jobs, 1)));
    std::vector<std::pair<pid_t, size_t>> running;
    for (size_t i = first; i < last; ++i) {
      const std::string w = std::to_string(svgs[i].width), h = std::to_string(svgs[i].height);
      std::vector<std::string> args{opt.rasteriser, "-w", w, "-h", h, "-f", "png", "-o", pngs[i], svgs[i].path};
      std::vector<char*> argv;
      // `argv` points into the strings of `args`, so `args` must not change or go away before the
      // spawn call.
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      pid_t pid = 0;
      const int rc = posix_spawnp(&pid, opt.rasteriser.c_str(), nullptr, nullptr, argv.data(), environ);
      if (rc != 0) {
        // posix_spawnp returns the error number itself, so the message is made from `rc` and not
        // from errno.
        error = "can't run " + opt.rasteriser + ": " + std::strerror(rc);
        // The processes already started in this batch are still waited for, so none is left as a
        // zombie or goes on writing after the return.
        for (auto& r : running) waitpid(r.first, nullptr, 0);
        return false;
      }
      running.emplace_back(pid, i);
    }
    bool ok = true;
    // Every process of the batch is collected even after one has failed; only the first failure is
    // reported.
    for (auto& [pid, i] : running) {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      if (ok && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        error = svgs[i].path + ": " + opt.rasteriser + " failed";
        ok = false;
      }
    }
    if (!ok) return false;
  }
  return true;
}

// Rows follow each other without gaps, 4 bytes per pixel, so pixel (x, y) starts at (y * w + x) *
// 4. LoadRgba, Blit and SaveRgba all count on this.
struct Pixels {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
};

bool LoadRgba(const std::string& path, Pixels& out, std::string& error) {
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) {
    error = "can't read " + path + ": " + IMG_GetError();
    return false;
  }
  // RGBA32 means the bytes lie in the order R, G, B, A on any machine, whatever format the PNG was
  // loaded in.
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!c) {
    error = "can't convert " + path + ": " + SDL_GetError();
    return false;
  }
  out.w = c->w;
  out.h = c->h;
  out.rgba.resize(size_t(c->w) * c->h * 4);
  // Copied row by row because a surface's pitch may be larger than w * 4.
  for (int y = 0; y < c->h; ++y)
    std::memcpy(&out.rgba[size_t(y) * c->w * 4], static_cast<std::uint8_t*>(c->pixels) + y * c->pitch, size_t(c->w) * 4);
  SDL_FreeSurface(c);
  return true;
}

bool SaveRgba(const std::string& path, const Pixels& p, std::string& error) {
  // The surface only borrows the pixels: freeing it leaves `p` intact, and `p` must outlive it.
  // The const_cast is there because SDL takes a non-const pointer; saving only reads.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(p.rgba.data()), p.w, p.h, 32, p.w * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
  const bool ok = s && IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) error = "can't write " + path + ": " + IMG_GetError();
  if (s) SDL_FreeSurface(s);
  return ok;
}

// Copies a sprite into its page and repeats its outermost pixels one step into the padding, so
// filtering at the edge samples the sprite rather than its neighbour or emptiness.
void Blit(Pixels& page, const Pixels& img, int x0, int y0, int extrude) {
  for (int y = -extrude; y < img.h + extrude; ++y)
    for (int x = -extrude; x < img.w + extrude; ++x) {
      // Clamping the source position makes the border: for a sprite 4 wide with `extrude` 1, x =
      // -1 reads column 0 and x = 4 reads column 3, and corners repeat the corner pixel. The image
      // must not be empty, and `extrude` must not exceed the padding, or the border would reach
      // into a neighbour's cell.
      const int px = x0 + x, py = y0 + y;
      if (px < 0 || py < 0 || px >= page.w || py >= page.h) continue;
      const int sx = std::clamp(x, 0, img.w - 1), sy = std::clamp(y, 0, img.h - 1);
      std::memcpy(&page.rgba[(size_t(py) * page.w + px) * 4], &img.rgba[(size_t(sy) * img.w + sx) * 4], 4);
    }
}

}  // namespace

bool ReadSvgInfo(const std::string& path, const std::string& name, SvgInfo& out, std::string& error) {
  bool ok = false;
  const std::string text = ReadFile(path, ok);
  if (!ok) {
    error = "can't read " + path;
    return false;
  }
  std::map<std::string, std::string> attrs;
  std::string problem;
  if (!RootAttributes(text, attrs, problem)) {
    error = path + ": " + problem;
    return false;
  }
  out = SvgInfo{};
  out.name = name;
  out.path = path;
  // The pointers lead into `attrs`, which must stay unchanged while they are in use.
  auto get = [&](const char* k) -> const std::string* {
    auto it = attrs.find(k);
    return it == attrs.end() ? nullptr : &it->second;
  };
  const std::string *w = get("width"), *h = get("height");
  // A width or height that is present but unreadable is an error; the viewBox below stands in only
  // for a missing one.
  if (w && !ParsePixels(*w, out.width)) {
    error = path + ": width \"" + *w + "\" is not a size in pixels";
    return false;
  }
  if (h && !ParsePixels(*h, out.height)) {
    error = path + ": height \"" + *h + "\" is not a size in pixels";
    return false;
  }
  // Fills just the missing side: viewBox "0 0 64 32" with height="48" and no width gives 64x48.
  if ((!w || !h) && get("viewBox")) {
    std::string vb = *get("viewBox");
    std::replace(vb.begin(), vb.end(), ',', ' ');
    std::istringstream in(vb);
    float x, y, vw, vh;
    if (in >> x >> y >> vw >> vh) {
      if (!w) out.width = int(std::lround(vw));
      if (!h) out.height = int(std::lround(vh));
    }
  }
  if (out.width <= 0 || out.height <= 0) {
    error = path + ": the <svg> element needs width and height attributes (pixels)";
    return false;
  }
  if (const std::string* ppu = get("data-ppu")) {
    char* end = nullptr;
    out.ppu = std::strtof(ppu->c_str(), &end);
    if (end == ppu->c_str() || !(out.ppu > 0)) {
      error = path + ": data-ppu \"" + *ppu + "\" is not a positive number";
      return false;
    }
  }
  if (const std::string* pv = get("data-pivot"); pv && !ParsePair(*pv, out.pivotX, out.pivotY)) {
    error = path + ": data-pivot \"" + *pv + "\" is not \"x y\"";
    return false;
  }
  // A sidecar JSON next to the file wins over the attributes.
  const fs::path side = fs::path(path).replace_extension(".json");
  // Read after the attributes, so a key absent here keeps the attribute's value, and a malformed
  // attribute has already failed before the sidecar could replace it. For "a/b.svg" the sidecar is
  // "a/b.json".
  if (fs::exists(side)) {
    const std::string sideText = ReadFile(side.string(), ok);
    json j = json::parse(sideText, nullptr, false);
    if (!ok || j.is_discarded() || !j.is_object()) {
      error = side.string() + ": not a JSON object";
      return false;
    }
    for (auto& [k, v] : j.items()) {
      if (k == "ppu" && v.is_number() && v.get<float>() > 0) {
        out.ppu = v.get<float>();
      } else if (k == "pivot" && v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
        out.pivotX = v[0].get<float>();
        out.pivotY = v[1].get<float>();
      } else {
        // Unknown keys land here too, so a misspelt one stops the build instead of being ignored.
        error = side.string() + ": " + k + ": expected \"ppu\" (a positive number) or \"pivot\" ([x, y])";
        return false;
      }
    }
  }
  return true;
}

// Places sprites on shelves, rows as high as their first sprite. With page size 64, padding 2 and
// sizes 20x20, 20x20 and 30x10, the padded cells are 24x24, 24x24 and 34x14. The first two share a
// shelf; the third would end at 48 + 34 = 82, so it opens a shelf at y = 24. The placements are
// (2,2), (26,2) and (2,26), and the page is 64x64.
bool Pack(const std::vector<std::pair<int, int>>& sizes, int pageSize, int padding, PackResult& out, std::string& error) {
  struct Shelf {
    int page, y, height, x;
  };
  out = PackResult{};
  out.placements.resize(sizes.size());
  std::vector<size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), 0);
  // Tallest first, so later sprites are never higher than a shelf already open. The stable sort
  // keeps equal sizes in input order, which makes the layout repeatable.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (sizes[a].second != sizes[b].second) return sizes[a].second > sizes[b].second;
    return sizes[a].first > sizes[b].first;
  });
  std::vector<Shelf> shelves;
  std::vector<int> pageBottom;  // first free row of each page
  for (size_t i : order) {
    const int w = sizes[i].first + 2 * padding, h = sizes[i].second + 2 * padding;
    if (w > pageSize || h > pageSize) {
      error = "a sprite of " + std::to_string(sizes[i].first) + "x" + std::to_string(sizes[i].second) +
              " does not fit on a page of " + std::to_string(pageSize);
      return false;
    }
    Shelf* home = nullptr;
    for (Shelf& s : shelves)
      if (h <= s.height && s.x + w <= pageSize) {
        home = &s;
        break;
      }
    if (!home) {
      // A new shelf goes on the first page with enough rows left. A fresh page always has room, as
      // the height was checked above.
      int page = -1;
      for (size_t p = 0; p < pageBottom.size(); ++p)
        if (pageBottom[p] + h <= pageSize) {
          page = int(p);
          break;
        }
      if (page < 0) {
        page = int(pageBottom.size());
        pageBottom.push_back(0);
      }
      shelves.push_back({page, pageBottom[page], h, 0});
      pageBottom[page] += h;
      // Pointers into `shelves` are good only until the next push_back, so `home` is looked up
      // anew for each sprite.
      home = &shelves.back();
    }
    // Stored under the input index, not the sorted one. The position is the sprite's own corner,
    // inside its padding.
    out.placements[i] = {home->page, home->x + padding, home->y + padding};
    home->x += w;
  }
  out.pageWidths.assign(pageBottom.size(), 1);
  out.pageHeights.assign(pageBottom.size(), 1);
  // Shrinks each page to the powers of two that cover its shelves. When `pageSize` is itself a
  // power of two, the result never exceeds it.
  for (const Shelf& s : shelves) {
    out.pageWidths[s.page] = std::max(out.pageWidths[s.page], NextPow2(s.x));
    out.pageHeights[s.page] = std::max(out.pageHeights[s.page], NextPow2(s.y + s.height));
  }
  return true;
}

bool Build(const std::string& srcDir, const std::string& outDir, const Options& options, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(srcDir, ec)) {
    error = srcDir + ": not a folder";
    return false;
  }
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(srcDir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".svg") files.push_back(it->path());
  if (ec) {
    error = srcDir + ": " + ec.message();
    return false;
  }
  // Directory order is unspecified; sorting gives the same atlas for the same files.
  std::sort(files.begin(), files.end());

  std::vector<SvgInfo> svgs;
  for (const fs::path& f : files) {
    // The sprite's key is its path below the source folder, without extension and with forward
    // slashes: "units/archer.svg" becomes "units/archer".
    std::string name = fs::relative(f, srcDir).replace_extension().generic_string();
    SvgInfo info;
    if (!ReadSvgInfo(f.string(), name, info, error)) return false;
    svgs.push_back(std::move(info));
  }

  fs::create_directories(outDir, ec);
  const fs::path tmp = fs::path(outDir) / ".raster";
  // Clears what a failed build left behind, since the error returns below do not remove this
  // folder.
  fs::remove_all(tmp, ec);
  fs::create_directories(tmp, ec);
  if (ec) {
    error = "can't create " + tmp.string() + ": " + ec.message();
    return false;
  }
  std::vector<std::string> pngs;
  // Numbered names keep files of the same name from different subfolders apart.
  for (size_t i = 0; i < svgs.size(); ++i) pngs.push_back((tmp / (std::to_string(i) + ".png")).string());
  if (!Rasterise(options, svgs, pngs, error)) return false;

  std::vector<Pixels> images(svgs.size());
  std::vector<std::pair<int, int>> sizes;
  for (size_t i = 0; i < svgs.size(); ++i) {
    if (!LoadRgba(pngs[i], images[i], error)) return false;
    // Packing uses the size of the PNG as actually drawn, not the size read from the SVG.
    sizes.emplace_back(images[i].w, images[i].h);
  }
  PackResult packed;
  if (!Pack(sizes, options.pageSize, options.padding, packed, error)) {
    // Pack knows only sizes, so the file's path is added to its message here.
    for (size_t i = 0; i < sizes.size(); ++i)
      if (sizes[i].first + 2 * options.padding > options.pageSize || sizes[i].second + 2 * options.padding > options.pageSize)
        error = svgs[i].path + ": " + error;
    return false;
  }

  std::vector<Pixels> pages(packed.pageWidths.size());
  for (size_t p = 0; p < pages.size(); ++p) {
    pages[p].w = packed.pageWidths[p];
    pages[p].h = packed.pageHeights[p];
    // All zero bytes: whatever no sprite covers stays fully transparent.
    pages[p].rgba.assign(size_t(pages[p].w) * pages[p].h * 4, 0);
  }
  // One pixel of border at most, and none when there is no padding to hold it.
  const int extrude = std::min(options.padding, 1);
  for (size_t i = 0; i < images.size(); ++i) {
    const Placement& pl = packed.placements[i];
    Blit(pages[pl.page], images[i], pl.x, pl.y, extrude);
  }

  json doc;
  doc["version"] = 1;
  doc["padding"] = options.padding;  // how far a renderer may shrink the pages without sprites bleeding
  doc["pages"] = json::array();
  for (size_t p = 0; p < pages.size(); ++p) {
    const std::string file = "atlas-" + std::to_string(p) + ".png";
    if (!SaveRgba((fs::path(outDir) / file).string(), pages[p], error)) return false;
    doc["pages"].push_back(file);
  }
  // Pages left over from an earlier, larger atlas would only confuse.
  for (size_t p = pages.size();; ++p) {
    const fs::path old = fs::path(outDir) / ("atlas-" + std::to_string(p) + ".png");
    // Page numbers run without gaps, so the first one that is missing ends the search: going from
    // 5 pages to 3 removes atlas-3 and atlas-4 and stops at atlas-5.
    if (!fs::remove(old, ec)) break;
  }
  doc["sprites"] = json::object();
  for (size_t i = 0; i < svgs.size(); ++i) {
    const Placement& pl = packed.placements[i];
    // The JSON library turns a list of string-and-value pairs into an object, while the two bare
    // numbers of the pivot become an array.
    doc["sprites"][svgs[i].name] = {{"page", pl.page},          {"x", pl.x},
                                    {"y", pl.y},                {"w", images[i].w},
                                    {"h", images[i].h},         {"pivot", {svgs[i].pivotX, svgs[i].pivotY}},
                                    {"ppu", svgs[i].ppu}};
  }
  const fs::path jsonPath = fs::path(outDir) / "atlas.json";
  // Written under another name in the same folder and then renamed, so a reader never finds a
  // half-written index. The inner block closes the stream before the rename.
  const fs::path partial = fs::path(outDir) / "atlas.json.part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << doc.dump(1) << '\n';
    if (!out) {
      error = "can't write " + partial.string();
      return false;
    }
  }
  fs::rename(partial, jsonPath, ec);
  if (ec) {
    error = "can't write " + jsonPath.string() + ": " + ec.message();
    return false;
  }
  fs::remove_all(tmp, ec);
  return true;
}

}  // namespace lashkar::atlas
