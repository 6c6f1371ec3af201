/*
 * Reads, writes and halves RGBA images, and keeps the shared table of textures by id. A texture
 * enters through CreateTexture, directly or from LoadTexture, which also records the file it came
 * from. That recorded source lets ReleasePixels drop the colour data, keeping size and alpha, and
 * lets Pixels load it again later. The updates write into the stored image and raise its version.
 * Released state is not a flag: it is a non-zero size with an empty rgba buffer, so code that
 * resizes rgba must also drop the alpha plane.
 */
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"

namespace engine::render {

namespace {
void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}
}  // namespace

Image Downscale2x(const Image& in) {
  Image out;
  if (in.empty()) return out;
  // Rounding up keeps the last odd column and row: a width of 5 gives 3, and a width of 1 stays 1.
  out.width = (in.width + 1) / 2;
  out.height = (in.height + 1) / 2;
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      unsigned r = 0, g = 0, b = 0, a = 0, n = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          // On an odd size the last sample would fall outside, so it repeats the edge: at width 5,
          // output x = 2 reads column 4 twice. The count n therefore reaches 4 for each output
          // pixel.
          const int sx = std::min(2 * x + dx, in.width - 1), sy = std::min(2 * y + dy, in.height - 1);
          const std::uint8_t* p = in.At(sx, sy);
          r += p[0] * p[3];
          g += p[1] * p[3];
          b += p[2] * p[3];
          a += p[3];
          ++n;
        }
      std::uint8_t* o = out.At(x, y);
      // With no alpha there is no weight to divide by, so the pixel becomes transparent black.
      if (a == 0) {
        o[0] = o[1] = o[2] = o[3] = 0;
        continue;
      }
      // Adding half the divisor rounds to nearest. One opaque red pixel among three transparent
      // ones has r = 65025 and a = 255, so red stays 255, while alpha becomes (255 + 2) / 4 = 64.
      o[0] = static_cast<std::uint8_t>((r + a / 2) / a);
      o[1] = static_cast<std::uint8_t>((g + a / 2) / a);
      o[2] = static_cast<std::uint8_t>((b + a / 2) / a);
      o[3] = static_cast<std::uint8_t>((a + n / 2) / n);
    }
  return out;
}

bool LoadPng(const std::string& path, Image& out, std::string* error) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) {
    SetError(error, "can't read image " + path + ": " + IMG_GetError());
    return false;
  }
  // Converted straight into the image's own buffer: a 2048 x 2048 page is 16 MB, and a second
  // converted surface would double the peak and leave the heap that much bigger.
  if (SDL_ISPIXELFORMAT_INDEXED(loaded->format->format)) {
    // SDL_ConvertPixels below receives only a format code and no palette, so palette images must
    // become RGBA while the surface still has its colours.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
      SetError(error, "can't convert image " + path + ": " + SDL_GetError());
      return false;
    }
    loaded = rgba;
  }
  out.width = loaded->w;
  out.height = loaded->h;
  out.rgba.resize(static_cast<size_t>(loaded->w) * loaded->h * 4);
  SDL_LockSurface(loaded);
  const int rc = SDL_ConvertPixels(loaded->w, loaded->h, loaded->format->format, loaded->pixels, loaded->pitch, SDL_PIXELFORMAT_RGBA32,
                                   out.rgba.data(), loaded->w * 4);
  SDL_UnlockSurface(loaded);
  SDL_FreeSurface(loaded);
  if (rc != 0) {
    SetError(error, "can't convert image " + path + ": " + SDL_GetError());
    // Width, height and buffer are already set here; the reset keeps a failed load from passing
    // for a usable image.
    out = Image{};
    return false;
  }
  return true;
}

bool SavePng(const std::string& path, const Image& image, std::string* error) {
  if (image.empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
    SetError(error, "can't write " + path + ": empty image");
    return false;
  }
  // The surface borrows the image's buffer instead of copying it, so the image must outlive it.
  // SDL_FreeSurface leaves such a buffer alone, and saving only reads it, which is why the
  // const_cast is acceptable.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width, image.height, 32,
                                                      image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    SetError(error, "can't write " + path + ": " + SDL_GetError());
    return false;
  }
  const int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) {
    SetError(error, "can't write " + path + ": " + IMG_GetError());
    return false;
  }
  return true;
}

TextureRegistry& TextureRegistry::Global() {
  static TextureRegistry registry;
  return registry;
}

TextureId TextureRegistry::CreateTexture(int width, int height, std::string name) {
  Image img;
  // Negative sizes become 0 before the multiplication, where the cast to size_t would turn them
  // into a huge allocation.
  img.width = width > 0 ? width : 0;
  img.height = height > 0 ? height : 0;
  img.rgba.assign(static_cast<size_t>(img.width) * img.height * 4, 0);
  return CreateTexture(std::move(img), std::move(name));
}

TextureId TextureRegistry::CreateTexture(Image image, std::string name) {
  // Ids count up from 1, which leaves 0 free as LoadTexture's failure value.
  const TextureId id = next_++;
  TextureData& t = textures_[id];
  t.image = std::move(image);
  t.name = std::move(name);
  return id;
}

TextureId TextureRegistry::LoadTexture(const std::string& path, std::string* error) {
  Image img;
  if (!LoadPng(path, img, error)) return 0;
  const TextureId id = CreateTexture(std::move(img), path);
  // Only textures loaded here get a source; without one ReleasePixels refuses.
  textures_[id].source = path;
  return id;
}

bool TextureRegistry::ReleasePixels(TextureId id) {
  auto it = textures_.find(id);
  // Image::empty looks at the size alone, so an already released texture passes this test and
  // returns true below.
  if (it == textures_.end() || it->second.source.empty() || it->second.image.empty()) return false;
  TextureData& t = it->second;
  if (t.released()) return true;
  t.alpha.resize(static_cast<size_t>(t.image.width) * t.image.height);
  for (size_t i = 0; i < t.alpha.size(); ++i) t.alpha[i] = t.image.rgba[i * 4 + 3];
  // Swapping with a temporary gives the memory back; clear() would keep the capacity allocated.
  std::vector<std::uint8_t>().swap(t.image.rgba);
  return true;
}

const Image* TextureRegistry::Pixels(TextureId id) {
  auto it = textures_.find(id);
  if (it == textures_.end()) return nullptr;
  TextureData& t = it->second;
  if (!t.released()) return &t.image;
  Image again;
  std::string error;
  // The size must match the kept one, because callers may already have used Width and Height.
  // LoadPng writes a reason on each of its failures, so an empty error here means the size
  // differed.
  if (!LoadPng(t.source, again, &error) || again.width != t.image.width || again.height != t.image.height) {
    log::Error("texture " + t.name + ": can't read its pixels again: " + (error.empty() ? "the file changed size" : error));
    return nullptr;
  }
  t.image = std::move(again);
  // With rgba filled again released() is false and AlphaAt reads the image, so the separate alpha
  // plane is redundant.
  std::vector<std::uint8_t>().swap(t.alpha);
  return &t.image;
}

bool TextureRegistry::UpdateTexture(TextureId id, std::span<const std::uint8_t> rgba) {
  auto it = textures_.find(id);
  if (it == textures_.end()) return false;
  if (it->second.released()) {
    // Every pixel is replaced: nothing needs reading back.
    it->second.image.rgba.resize(static_cast<size_t>(it->second.image.width) * it->second.image.height * 4);
    std::vector<std::uint8_t>().swap(it->second.alpha);
  }
  Image& img = it->second.image;
  if (rgba.size() != img.rgba.size()) {
    log::Error("texture " + it->second.name + ": update of " + std::to_string(rgba.size()) + " bytes, expected " +
               std::to_string(img.rgba.size()));
    return false;
  }
  std::memcpy(img.rgba.data(), rgba.data(), rgba.size());
  ++it->second.version;
  return true;
}

bool TextureRegistry::UpdateTextureAlpha(TextureId id, std::span<const std::uint8_t> alpha) {
  auto it = textures_.find(id);
  if (it == textures_.end()) return false;
  if (it->second.released()) {
    it->second.image.rgba.resize(static_cast<size_t>(it->second.image.width) * it->second.image.height * 4);
    std::vector<std::uint8_t>().swap(it->second.alpha);
  }
  Image& img = it->second.image;
  // One byte per pixel against four: a 16 x 16 page takes 256 bytes of alpha for 1024 bytes of
  // rgba.
  if (alpha.size() * 4 != img.rgba.size()) {
    log::Error("texture " + it->second.name + ": alpha update of " + std::to_string(alpha.size()) + " bytes, expected " +
               std::to_string(img.rgba.size() / 4));
    return false;
  }
  for (size_t i = 0; i < alpha.size(); ++i) {
    std::uint8_t* p = &img.rgba[i * 4];
    p[0] = p[1] = p[2] = 255;
    p[3] = alpha[i];
  }
  ++it->second.version;
  return true;
}

void TextureRegistry::DestroyTexture(TextureId id) { textures_.erase(id); }

void TextureRegistry::SetDownscalable(TextureId id, bool on) {
  if (auto it = textures_.find(id); it != textures_.end()) it->second.downscalable = on;
}

const TextureData* TextureRegistry::Find(TextureId id) const {
  auto it = textures_.find(id);
  // An unordered_map does not move its elements when it grows, so this pointer holds until
  // DestroyTexture erases the id.
  return it == textures_.end() ? nullptr : &it->second;
}

int TextureRegistry::Width(TextureId id) const {
  // Works for released textures too, since releasing keeps the size.
  const TextureData* t = Find(id);
  return t ? t->image.width : 0;
}

int TextureRegistry::Height(TextureId id) const {
  const TextureData* t = Find(id);
  return t ? t->image.height : 0;
}

}  // namespace engine::render
