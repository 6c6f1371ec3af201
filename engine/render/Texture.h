#pragma once
// Textures as the engine knows them: RGBA pixels kept on the CPU, named by a TextureId.
// Backends upload a texture the first time they draw it and again whenever its version
// changes, so producers (the sprite atlas, the glyph atlas of engine/text) never need a
// window or a renderer to exist.
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/DrawList.h"

namespace engine::render {

// Straight (not premultiplied) RGBA, 4 bytes per pixel, rows top to bottom.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  bool empty() const { return width <= 0 || height <= 0; }
  const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  std::uint8_t* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Half the width and height (odd sizes round up), each pixel the alpha-weighted mean of the
// two by two it covers, so transparent neighbours do not darken an edge.
Image Downscale2x(const Image& image);

// PNG through SDL2_image. On failure they return false and put the reason in *error.
bool LoadPng(const std::string& path, Image& out, std::string* error = nullptr);
bool SavePng(const std::string& path, const Image& image, std::string* error = nullptr);

struct TextureData {
  Image image;  // while released: the size is kept, the pixels are not (see ReleasePixels)
  std::uint32_t version = 1;  // bumped by every update; backends re-upload on change
  std::string name;           // for log lines ("atlas-0.png", "glyphs-1")
  // Padded enough (two pixels around each sprite, as the atlas says) that a half-size copy
  // filters cleanly: the window may draw from one.
  bool downscalable = false;
  std::string source;               // the PNG it was read from, so it can be read again
  std::vector<std::uint8_t> alpha;  // while released: the alpha channel alone
  bool released() const { return image.rgba.empty() && !image.empty(); }
  // The alpha of one pixel, released or not.
  std::uint8_t AlphaAt(int x, int y) const {
    return released() ? alpha[static_cast<size_t>(y) * image.width + x] : image.At(x, y)[3];
  }
};

class TextureRegistry {
public:
  // The registry every module shares (sprites, text, particles).
  static TextureRegistry& Global();

  // A transparent texture of the given size, to be filled with UpdateTexture.
  TextureId CreateTexture(int width, int height, std::string name = {});
  TextureId CreateTexture(Image image, std::string name = {});
  // Loads a PNG file; returns 0 (and the reason in *error) when it can't be read.
  TextureId LoadTexture(const std::string& path, std::string* error = nullptr);

  // Replaces all pixels: rgba holds width * height * 4 bytes. Returns false on a size mismatch.
  bool UpdateTexture(TextureId id, std::span<const std::uint8_t> rgba);
  // For 8-bit coverage pages (glyphs): white pixels whose alpha is the coverage.
  bool UpdateTextureAlpha(TextureId id, std::span<const std::uint8_t> alpha);
  void DestroyTexture(TextureId id);
  void SetDownscalable(TextureId id, bool on);

  // A window that has its copy of a texture read from a file needs no second one here: the
  // colour pixels go (a 2048 x 2048 page is 16 MB), its size and alpha channel stay (the flash
  // pass reads the alpha). Pixels reads the file again for whoever needs them later (an upload at
  // another size, a lost graphics device). False when the texture has no file to come back from.
  bool ReleasePixels(TextureId id);
  // The pixels, read again from the file if they were released; null when the texture is gone or
  // its file can no longer be read (logged). The version does not change: the pixels are the same.
  const Image* Pixels(TextureId id);

  const TextureData* Find(TextureId id) const;
  int Width(TextureId id) const;
  int Height(TextureId id) const;
  size_t size() const { return textures_.size(); }

private:
  std::unordered_map<TextureId, TextureData> textures_;
  TextureId next_ = 1;
};

}  // namespace engine::render
