#pragma once
// The sprite atlas made at build time by lashkar-atlas from the SVG files under assets/sprites:
// <dir>/atlas.json names every sprite ("ui/coin" for assets/sprites/ui/coin.svg) with its
// page, rectangle, pivot and pixels per unit; <dir>/atlas-N.png are the pages.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace engine::render {

class SpriteAtlas {
public:
  // The atlas the game draws from (loaded once at start).
  static SpriteAtlas& Shared();
  // Where the build put the atlas: $LASHKAR_ATLAS_DIR, else "atlas" next to or above the
  // running program's folder. Empty when none is found.
  static std::string FindDefaultDir();

  // Reads <dir>/atlas.json and loads its pages into `textures`. On failure the atlas stays as it
  // was and *error names the file and what is wrong with it. Loading the same, unchanged atlas
  // into the same registry again keeps the pages already decoded (every game of a test run
  // starts by loading it; decoding the pages is most of a start-up).
  bool Load(const std::string& dir, std::string* error = nullptr, TextureRegistry& textures = TextureRegistry::Global());
  // The same from a JSON text already read (pages are still files, relative to `dir`).
  bool LoadJson(const std::string& jsonText, const std::string& dir, std::string* error = nullptr,
                TextureRegistry& textures = TextureRegistry::Global());

  bool Has(const std::string& name) const { return sprites_.count(name) > 0; }
  std::optional<Sprite> Find(const std::string& name) const;
  // A missing sprite logs an error naming it and gives an empty sprite (which draws nothing).
  Sprite Get(const std::string& name) const;

  std::vector<std::string> names() const;
  size_t size() const { return sprites_.size(); }
  const std::vector<TextureId>& pages() const { return pages_; }
  const std::string& dir() const { return dir_; }

private:
  std::map<std::string, Sprite> sprites_;
  std::vector<TextureId> pages_;
  std::string dir_;
  TextureRegistry* registry_ = nullptr;
  // What the last Load read: the JSON text and each page file's size and time.
  std::string loadedText_;
  std::vector<std::pair<std::uintmax_t, long long>> loadedStamps_;
};

}  // namespace engine::render
