/*
 * Reads an atlas description, checks it, loads its page images into a texture registry and serves
 * sprites by name. Load reads the file and returns early when text, page stamps, folder and
 * registry all match the last load; otherwise LoadJson does the work. LoadJson builds the new
 * tables in local variables and swaps them in only after every step has succeeded, so a failed
 * load leaves the current sprites and pages in use. The atlas owns its pages: it destroys the old
 * ones in the registry they came from when new ones replace them.
 */
#include "engine/render/SpriteAtlas.h"

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine::render {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Returns false in every case, so a caller can store the message and leave in one statement. A
// null `error` drops the message.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// An absent optional key succeeds and leaves `out` at the caller's default. A key of the wrong
// type fails even when it is optional.
bool NumberAt(const json& obj, const char* key, float& out, bool required, std::string& problem) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (required) problem = std::string(key) + ": missing";
    return !required;
  }
  if (!it->is_number()) {
    problem = std::string(key) + ": expected a number";
    return false;
  }
  out = it->get<float>();
  return true;
}

}  // namespace

SpriteAtlas& SpriteAtlas::Shared() {
  static SpriteAtlas atlas;
  return atlas;
}

std::string SpriteAtlas::FindDefaultDir() {
  // A non-empty variable wins without a check that the folder exists, so a wrong path shows up as
  // an error from Load.
  if (const char* env = std::getenv("LASHKAR_ATLAS_DIR"); env && *env) return env;
  std::error_code ec;
  fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
  if (ec) return {};
  // Tries four folders at most: for /a/b/c/d/game these are /a/b/c/d, /a/b/c, /a/b and /a. The
  // root is its own parent, so the loop stops there.
  for (int up = 0; up < 4 && !dir.empty(); ++up, dir = dir.parent_path()) {
    if (fs::exists(dir / "atlas" / "atlas.json", ec)) return (dir / "atlas").string();
    if (dir == dir.parent_path()) break;
  }
  return {};
}

namespace {
// Size and modification time of each page file the atlas names, to notice a rebuilt atlas.
std::vector<std::pair<std::uintmax_t, long long>> PageStamps(const std::string& jsonText, const std::string& dir) {
  std::vector<std::pair<std::uintmax_t, long long>> out;
  json doc = json::parse(jsonText, nullptr, false);
  // Broken text just gives no stamps. LoadJson parses it again and reports what is wrong.
  if (doc.is_discarded() || !doc.contains("pages") || !doc["pages"].is_array()) return out;
  for (auto& p : doc["pages"]) {
    if (!p.is_string()) continue;
    std::error_code ec;
    const fs::path f = fs::path(dir) / p.get<std::string>();
    const auto size = fs::file_size(f, ec);
    const auto time = fs::last_write_time(f, ec);
    out.emplace_back(ec ? 0 : size, ec ? 0 : static_cast<long long>(time.time_since_epoch().count()));
  }
  return out;
}
}  // namespace

bool SpriteAtlas::Load(const std::string& dir, std::string* error, TextureRegistry& textures) {
  const std::string path = (fs::path(dir) / "atlas.json").string();
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "can't open sprite atlas " + path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string jsonText = text.str();
  // Taken before the pages are decoded, so a page rewritten during the load differs from its stamp
  // next time and is read again.
  auto stamps = PageStamps(jsonText, dir);
  // Pages can be destroyed in the registry behind the atlas's back, so each id is looked up. The
  // test for empty is needed because all_of is true for an empty list.
  const bool pagesAlive = !pages_.empty() && std::all_of(pages_.begin(), pages_.end(), [&](TextureId t) { return textures.Find(t); });
  if (registry_ == &textures && dir == dir_ && jsonText == loadedText_ && stamps == loadedStamps_ && pagesAlive) return true;
  if (!LoadJson(jsonText, dir, error, textures)) return false;
  // Set only after LoadJson, which clears both fields when it succeeds.
  loadedText_ = jsonText;
  loadedStamps_ = std::move(stamps);
  return true;
}

bool SpriteAtlas::LoadJson(const std::string& jsonText, const std::string& dir, std::string* error, TextureRegistry& textures) {
  const std::string file = (fs::path(dir) / "atlas.json").string();
  // The false turns off exceptions: bad text gives a discarded value, tested on the next line.
  json doc = json::parse(jsonText, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return Fail(error, file + ": not a JSON object");
  auto pagesIt = doc.find("pages");
  auto spritesIt = doc.find("sprites");
  if (pagesIt == doc.end() || !pagesIt->is_array()) return Fail(error, file + ": pages: expected an array of file names");
  if (spritesIt == doc.end() || !spritesIt->is_object()) return Fail(error, file + ": sprites: expected an object");
  // Two pixels of padding keep neighbours apart in a half-size copy (an older atlas says nothing).
  int padding = 0;
  if (auto pad = doc.find("padding"); pad != doc.end()) {
    if (!pad->is_number_integer() || pad->get<int>() < 0) return Fail(error, file + ": padding: expected a whole number of pixels");
    padding = pad->get<int>();
  }

  // Check every sprite before touching any texture, so a broken file leaves nothing behind.
  std::map<std::string, Sprite> sprites;
  // Texture ids don't exist until the pages are loaded, so each sprite's page number waits here.
  std::map<std::string, int> pageOf;
  for (auto& [name, s] : spritesIt->items()) {
    const std::string where = file + ": sprites." + name + ".";
    if (!s.is_object()) return Fail(error, where.substr(0, where.size() - 1) + ": expected an object");
    Sprite sp;
    sp.name = name;
    float page = 0;
    std::string problem;
    if (!NumberAt(s, "page", page, true, problem) || !NumberAt(s, "x", sp.region.x, true, problem) ||
        !NumberAt(s, "y", sp.region.y, true, problem) || !NumberAt(s, "w", sp.region.w, true, problem) ||
        !NumberAt(s, "h", sp.region.h, true, problem) || !NumberAt(s, "ppu", sp.pixelsPerUnit, false, problem))
      return Fail(error, where + problem);
    // The page is read as a float and must be a whole index: with two pages, 0 and 1 pass while 2,
    // -1 and 0.5 fail.
    if (page < 0 || page >= float(pagesIt->size()) || page != float(int(page)))
      return Fail(error, where + "page: no page " + std::to_string(int(page)));
    if (sp.region.w <= 0 || sp.region.h <= 0) return Fail(error, where + "w: the rectangle is empty");
    if (sp.pixelsPerUnit <= 0) return Fail(error, where + "ppu: must be positive");
    if (auto pv = s.find("pivot"); pv != s.end()) {
      if (!pv->is_array() || pv->size() != 2 || !(*pv)[0].is_number() || !(*pv)[1].is_number())
        return Fail(error, where + "pivot: expected [x, y]");
      sp.pivot = {(*pv)[0].get<float>(), (*pv)[1].get<float>()};
    }
    pageOf[name] = int(page);
    sprites.emplace(name, std::move(sp));
  }

  std::vector<TextureId> pages;
  for (size_t i = 0; i < pagesIt->size(); ++i) {
    const json& p = (*pagesIt)[i];
    std::string problem;
    TextureId id = p.is_string() ? textures.LoadTexture((fs::path(dir) / p.get<std::string>()).string(), &problem) : 0;
    if (!p.is_string()) problem = "expected a file name";
    if (id == 0) {
      // Undoes the pages loaded so far in this call. The atlas's own pages are not touched.
      for (TextureId t : pages) textures.DestroyTexture(t);
      return Fail(error, file + ": pages[" + std::to_string(i) + "]: " + problem);
    }
    // Halving the size halves the gap too: two pixels leave one between neighbours, while one
    // pixel would let them blend.
    textures.SetDownscalable(id, padding >= 2);
    pages.push_back(id);
  }
  for (auto& [name, sp] : sprites) sp.texture = pages[pageOf[name]];
  // The old pages may live in another registry than `textures`, so they are destroyed through the
  // stored pointer before it changes.
  if (registry_)
    for (TextureId t : pages_) registry_->DestroyTexture(t);
  registry_ = &textures;
  loadedText_.clear();  // a JSON load is no file load: the next Load reads again
  loadedStamps_.clear();
  sprites_ = std::move(sprites);
  pages_ = std::move(pages);
  dir_ = dir;
  return true;
}

std::optional<Sprite> SpriteAtlas::Find(const std::string& name) const {
  auto it = sprites_.find(name);
  if (it == sprites_.end()) return std::nullopt;
  return it->second;
}

// The empty sprite keeps the requested name, so it can still be told which one was missing.
Sprite SpriteAtlas::Get(const std::string& name) const {
  if (auto s = Find(name)) return *s;
  log::Error("missing sprite \"" + name + "\" in the sprite atlas" + (dir_.empty() ? std::string() : " " + dir_));
  Sprite empty;
  empty.name = name;
  return empty;
}

// Names come out in sorted order, as the map keeps them.
std::vector<std::string> SpriteAtlas::names() const {
  std::vector<std::string> out;
  out.reserve(sprites_.size());
  for (const auto& [n, s] : sprites_) out.push_back(n);
  return out;
}

}  // namespace engine::render
