/*
 * Turns draw commands into triangles for SDL, and SDL events into engine input, both through the
 * same letterbox. Render and Capture share Draw, which takes device textures from two caches, maps
 * each shape to output pixels and hands it to a Batcher that keeps the command order. The caches
 * fill on demand and compare versions with the registry, so a changed page is uploaded again at
 * its next use. PollEvents and WaitEvents pass events to Translate, which can also empty the
 * caches or report the picture lost. Draw needs a renderer, so its callers check for one first.
 */
#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/FrameLimiter.h"
#include "engine/render/Geometry.h"

namespace engine::render {

namespace {

// Clamps before scaling, so a tint above 1 saturates instead of wrapping round in the byte. It
// rounds to nearest: 0.5 gives 127.5 and so 128.
Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255)); }

std::string KeyName(SDL_Keycode key) {
  std::string name = SDL_GetKeyName(key);
  // The cast to unsigned char matters: key names are UTF-8, and tolower is undefined for the
  // negative values that bytes above 127 have in a signed char.
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return name;
}

// World or reference-screen point to output pixels, as one affine map per axis.
struct ToOutput {
  float ax, bx, ay, by;
  Vec2 operator()(Vec2 p) const { return {ax * p.x + bx, ay * p.y + by}; }
};

// Reference points already have y down, so both axes take the same positive scale and only the bar
// offset is added.
ToOutput ScreenMap(const Letterbox& lb) { return {lb.scale, lb.viewport.x, lb.scale, lb.viewport.y}; }

// World y points up and output y down, hence the negative y scale. With an orthographicSize of
// 9.6, ky is 1920 / 19.2 = 100 reference pixels per unit. At a letterbox scale of 0.5 that makes
// 50 output pixels per unit, and a point at the camera's own height lands 480 pixels below the top
// of the viewport, its middle.
ToOutput WorldMap(const Letterbox& lb, const CameraView& cam) {
  // screen.x = (w.x - cx) * kx + W/2 ; screen.y = H/2 - (w.y - cy) * ky
  const float kx = kReferenceWidth / (2 * cam.halfWidth()), ky = kReferenceHeight / (2 * cam.orthographicSize);
  const float sx = lb.scale * kx, sy = -lb.scale * ky;
  return {sx, lb.viewport.x + lb.scale * (kReferenceWidth / 2.f - cam.position.x * kx), sy,
          lb.viewport.y + lb.scale * (kReferenceHeight / 2.f + cam.position.y * ky)};
}

// Collects consecutive triangles that share a texture and blend mode into one geometry call.
class Batcher {
public:
  Batcher(SDL_Renderer* r, RenderStats& stats) : r_(r), stats_(stats) {}
  ~Batcher() { Flush(); }

  // Switching texture sends what was collected so far, which keeps later commands on top of
  // earlier ones. Blend mode needs no check of its own because it is set on the texture. Callers
  // append whole triangles to the returned vector and must not keep it for another texture's
  // vertices.
  std::vector<SDL_Vertex>& Begin(SDL_Texture* texture) {
    if (texture != texture_) {
      Flush();
      texture_ = texture;
    }
    return vertices_;
  }
  void Flush() {
    if (vertices_.empty()) return;
    // No index list is passed, so each three vertices in a row form one triangle.
    SDL_RenderGeometry(r_, texture_, vertices_.data(), static_cast<int>(vertices_.size()), nullptr, 0);
    stats_.triangles += vertices_.size() / 3;
    ++stats_.batches;
    // Clearing keeps the vector's capacity, so later batches of the frame seldom allocate.
    vertices_.clear();
  }

private:
  SDL_Renderer* r_;
  RenderStats& stats_;
  SDL_Texture* texture_ = nullptr;
  std::vector<SDL_Vertex> vertices_;
};

}  // namespace

SdlRenderer::SdlRenderer(SdlRendererOptions options, TextureRegistry& textures) : IRenderer(textures), options_(std::move(options)) {
  const int w = std::max(options_.width, 1), h = std::max(options_.height, 1);
  if (options_.mode == SdlRendererOptions::Mode::Offscreen) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // The software renderer draws straight into surface_, which therefore has to outlive it.
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  } else {
    // Fingers are handled as touches here; mouse events SDL would make from them are duplicates.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
      // Remembered separately from window_, because the subsystem must be shut down even when
      // creating the window fails. It also tells PollEvents and WaitEvents that there is an event
      // queue to read.
      videoInit_ = true;
      Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (options_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
      if (options_.resizable) flags |= SDL_WINDOW_RESIZABLE;
      if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
      window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    }
    if (window_) {
      if (options_.software) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      } else {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
        // Without a usable accelerated driver the window still gets a picture, drawn by the
        // processor.
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      }
    }
    ScreenSleep::Apply();
  }
  // Any failure above ends here with a null renderer_. The object stays usable in that state: ok()
  // is false, Render does nothing and Capture returns false.
  if (!renderer_) {
    error_ = std::string("can't create the SDL renderer: ") + SDL_GetError();
    log::Error(error_);
  }
}

// The order matters. Destroying an SDL renderer frees its textures too, so they go first while
// their pointers are valid. The window or surface goes after the renderer that draws into it, and
// the video subsystem last.
SdlRenderer::~SdlRenderer() {
  DropTextures();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (surface_) SDL_FreeSurface(surface_);
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::unique_ptr<SdlRenderer> SdlRenderer::Offscreen(int width, int height, TextureRegistry& textures) {
  SdlRendererOptions o;
  o.mode = SdlRendererOptions::Mode::Offscreen;
  o.width = width;
  o.height = height;
  o.shrinkTextures = false;  // pictures of record stay at the full resolution
  return std::make_unique<SdlRenderer>(o, textures);
}

Letterbox SdlRenderer::letterbox() const {
  int w = options_.width, h = options_.height;
  // Asks for the size on every call, so a resize takes effect at the next frame. The sizes from
  // the options remain only when there is no renderer.
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return Letterbox::Fit(w, h);
}

// A 540 x 960 output has scale 0.5 and gets level 1. An 810 x 1440 one has scale 0.75 and stays at
// level 0.
int SdlRenderer::LevelFor(const TextureData& data) const {
  // A half-size copy once the picture is drawn nearer half size than full (the window's default
  // 540 x 960 is exactly half), never smaller: the atlas's padding is two pixels.
  return options_.shrinkTextures && data.downscalable && letterbox().scale <= 0.71f ? 1 : 0;
}

// Reuses the given texture when the size matches and otherwise replaces it, so the caller must
// store the result over its old pointer. A null result means the old texture is gone as well.
// `additive` counts only when a texture is created, so one slot must keep to one blend mode.
SDL_Texture* SdlRenderer::Upload(SDL_Texture* tex, const Image& img, const std::string& name, bool additive) {
  if (tex) {
    int w = 0, h = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &w, &h);
    if (w != img.width || h != img.height) {
      SDL_DestroyTexture(tex);
      tex = nullptr;
    }
  }
  if (!tex) {
    tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
    if (!tex) {
      log::Error("can't create texture " + name + ": " + SDL_GetError());
      return nullptr;
    }
    SDL_SetTextureBlendMode(tex, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  }
  // The last argument is the row length in bytes: four per pixel, with no gap between rows.
  SDL_UpdateTexture(tex, nullptr, img.rgba.data(), img.width * 4);
  return tex;
}

SDL_Texture* SdlRenderer::TextureFor(TextureId id) {
  const TextureData* data = textures_->Find(id);
  if (!data || data->image.empty()) return nullptr;
  // A first use creates an entry with a null texture, which fails the test below and leads to an
  // upload.
  Cached& c = cache_[id];
  const int level = LevelFor(*data);
  // The level is compared as well as the version, so a resize that crosses the limit in LevelFor
  // replaces the texture although the page itself is unchanged.
  if (c.texture && c.version == data->version && c.level == level) return c.texture;
  const Image* img = textures_->Pixels(id);
  if (!img) return c.texture;  // keep drawing what the device has
  if (level > 0)
    c.texture = Upload(c.texture, Downscale2x(*img), data->name, false);
  else
    c.texture = Upload(c.texture, *img, data->name, false);
  // Recorded even if the upload failed. The null texture still makes the next call try again.
  c.version = data->version;
  c.level = level;
  // The window holds the page now; the registry keeps what the flash pass and a later upload need.
  if (c.texture && window_ && options_.shrinkTextures && data->downscalable) textures_->ReleasePixels(id);
  return c.texture;
}

// Builds a white copy of one page region with the page's alpha, in a texture that adds to the
// picture. A source of x = 10, w = 20 covers columns 9 to 30, 22 in all, fewer where the page
// ends. A region entirely outside the page gives null before any cache entry is made.
SdlRenderer::Silhouette* SdlRenderer::SilhouetteFor(TextureId id, const Rect& src) {
  const TextureData* data = textures_->Find(id);
  if (!data || data->image.empty()) return nullptr;
  const Image& img = data->image;  // its size; the alpha comes through AlphaAt (released or not)
  // The drawn rectangle and one pixel around it, so filtering at its edges sees what the page has.
  const int x0 = std::clamp(int(std::floor(src.x)) - 1, 0, img.width), y0 = std::clamp(int(std::floor(src.y)) - 1, 0, img.height);
  const int x1 = std::clamp(int(std::ceil(src.x + src.w)) + 1, x0, img.width);
  const int y1 = std::clamp(int(std::ceil(src.y + src.h)) + 1, y0, img.height);
  if (x1 <= x0 || y1 <= y0) return nullptr;
  // Elements of an unordered_map keep their address when others are added, so the returned pointer
  // holds until the entry is erased.
  Silhouette& sil = silhouettes_[RegionKey{id, x0, y0, x1 - x0, y1 - y0}];
  if (sil.texture && sil.version == data->version) return &sil;
  Image white;
  white.width = x1 - x0;
  white.height = y1 - y0;
  white.rgba.resize(size_t(white.width) * white.height * 4);
  for (int y = 0; y < white.height; ++y)
    for (int x = 0; x < white.width; ++x) {
      std::uint8_t* out = white.At(x, y);
      out[0] = out[1] = out[2] = 255;
      out[3] = data->AlphaAt(x0 + x, y0 + y);
    }
  sil.texture = Upload(sil.texture, white, data->name + " (flash)", true);
  sil.version = data->version;
  // The rectangle actually copied, not the one asked for: Draw needs it to turn page coordinates
  // into coordinates of this small texture.
  sil.x = float(x0);
  sil.y = float(y0);
  sil.w = float(white.width);
  sil.h = float(white.height);
  return sil.texture ? &sil : nullptr;
}

// Clears the maps along with the textures, so the next draw finds no entry and uploads afresh.
void SdlRenderer::DropTextures() {
  for (auto& [id, c] : cache_)
    if (c.texture) SDL_DestroyTexture(c.texture);
  for (auto& [key, sil] : silhouettes_)
    if (sil.texture) SDL_DestroyTexture(sil.texture);
  cache_.clear();
  silhouettes_.clear();
}

// Frees textures whose page has left the registry. Draw calls it before it collects any triangles,
// so no waiting batch can refer to a texture destroyed here.
void SdlRenderer::ReleaseStaleTextures() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (textures_->Find(it->first)) {
      ++it;
      continue;
    }
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    it = cache_.erase(it);
  }
  for (auto it = silhouettes_.begin(); it != silhouettes_.end();) {
    if (textures_->Find(it->first.id)) {
      ++it;
      continue;
    }
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    it = silhouettes_.erase(it);
  }
}

void SdlRenderer::Draw(const DrawList& list, const CameraView& camera, Color clear) {
  stats_ = {};
  ReleaseStaleTextures();
  const Letterbox lb = letterbox();
  // The previous frame left its clip set to the picture, and the bars lie outside it.
  SDL_RenderSetClipRect(renderer_, nullptr);
  // With blending off the clear colour replaces the black beneath it, even when its alpha is below
  // 1.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  // Rounded to whole pixels: in a 1920 x 1080 output the viewport starts at x = 656.25 and is
  // 607.5 wide, so the picture starts at 656 and is 608 wide.
  const SDL_Rect picture{int(std::lround(lb.viewport.x)), int(std::lround(lb.viewport.y)), int(std::lround(lb.viewport.w)),
                         int(std::lround(lb.viewport.h))};
  SDL_SetRenderDrawColor(renderer_, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), ToByte(clear.a));
  SDL_RenderFillRect(renderer_, &picture);
  SDL_RenderSetClipRect(renderer_, &picture);
  // Applies to plain shapes, which have no texture to take a blend mode from.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

  const ToOutput world = WorldMap(lb, camera), screen = ScreenMap(lb);
  Batcher batch(renderer_, stats_);
  std::vector<ShapeVertex> shape;
  for (const DrawCommand& c : list.commands()) {
    ++stats_.commands;
    if (c.tint.a <= 0) continue;
    SDL_Texture* tex = nullptr;
    int tw = 0, th = 0;
    if (c.texture != 0) {
      tex = TextureFor(c.texture);
      // A texture that can't be had skips the command. Going on with a null texture would draw a
      // solid rectangle in its place.
      if (!tex) continue;
      // The page's full size from the registry. The device texture may be a half-size copy, but
      // the source rectangle is in page pixels.
      tw = textures_->Width(c.texture);
      th = textures_->Height(c.texture);
    }
    shape.clear();
    BuildShape(c, tw, th, shape);
    if (shape.empty()) continue;
    const ToOutput& map = c.screenSpace ? screen : world;
    const float flash = Clamp01(c.flash);

    // Base pass: a textured quad is darkened by (1 - flash) so the white pass below lands on
    // exactly lerp(colour, white, flash); a plain quad just takes the blended colour.
    SDL_Color base;
    if (tex) {
      base = {ToByte(c.tint.r * (1 - flash)), ToByte(c.tint.g * (1 - flash)), ToByte(c.tint.b * (1 - flash)), ToByte(c.tint.a)};
    } else {
      base = {ToByte(Lerp(c.tint.r, 1, flash)), ToByte(Lerp(c.tint.g, 1, flash)), ToByte(Lerp(c.tint.b, 1, flash)), ToByte(c.tint.a)};
    }
    auto& out = batch.Begin(tex);
    for (const ShapeVertex& v : shape) {
      const Vec2 p = map(v.position);
      out.push_back(SDL_Vertex{{p.x, p.y}, base, {v.uv.x, v.uv.y}});
    }
    if (tex && flash > 0) {
      // The white pass samples a copy of just the drawn region: page coordinates map into it.
      Silhouette* white = SilhouetteFor(c.texture, c.src);
      if (!white) continue;
      // Adding scales this colour by alpha, so the white follows the sprite's outline and fade.
      // For a white texel with flash 0.25 the base gives 191 and this pass 64, together 255.
      const SDL_Color add{ToByte(flash), ToByte(flash), ToByte(flash), ToByte(c.tint.a)};
      auto& extra = batch.Begin(white->texture);
      for (const ShapeVertex& v : shape) {
        const Vec2 p = map(v.position);
        // For a sprite spanning page columns 32 to 64 the copy starts at 31 and is 34 wide, so its
        // edges map to 1/34 and 33/34.
        const SDL_FPoint uv{(v.uv.x * tw - white->x) / white->w, (v.uv.y * th - white->y) / white->h};
        extra.push_back(SDL_Vertex{{p.x, p.y}, add, uv});
      }
    }
  }
  // The last batch has no texture change after it to send it.
  batch.Flush();
}

void SdlRenderer::Render(const DrawList& list, const CameraView& camera, Color clear) {
  if (!renderer_) return;
  Draw(list, camera, clear);
  if (window_) SDL_RenderPresent(renderer_);
}

bool SdlRenderer::Capture(const DrawList& list, const CameraView& camera, Color clear, Image& out) {
  if (!renderer_) return false;
  // Reads the frame back without presenting it, since the contents of a back buffer are undefined
  // after a present.
  Draw(list, camera, clear);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  out.width = w;
  out.height = h;
  out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), w * 4) != 0) {
    log::Error(std::string("can't read the frame back: ") + SDL_GetError());
    return false;
  }
  return true;
}

bool SdlRenderer::ReadShown(Image& out) const {
  if (!surface_) return false;
  out.width = surface_->w;
  out.height = surface_->h;
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  SDL_LockSurface(surface_);
  for (int y = 0; y < out.height; ++y)
    std::memcpy(&out.rgba[static_cast<size_t>(y) * out.width * 4], static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch,
                static_cast<size_t>(out.width) * 4);
  SDL_UnlockSurface(surface_);
  return true;
}

// A 540 x 960 window with a 1080 x 1920 output has factors of 2, so the click (270, 480) becomes
// the reference point (540, 960). A size of zero, as without a window, gives a factor of 1.
Vec2 SdlRenderer::WindowToReference(float x, float y) const {
  // Window coordinates differ from output pixels on high-density screens.
  int ww = 0, wh = 0, ow = 0, oh = 0;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const float sx = ww > 0 ? float(ow) / ww : 1, sy = wh > 0 ? float(oh) / wh : 1;
  return Letterbox::Fit(ow, oh).ToReference({x * sx, y * sy});
}

bool SdlRenderer::SetFullscreen(bool on) {
  if (!window_) return false;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log::Error(std::string("Window: can't switch the full screen: ") + SDL_GetError());
    return false;
  }
  log::Info(on ? "Window: full screen" : "Window: windowed");
  PictureLost();
  return true;
}

// SDL's desktop full-screen flag includes this bit, so the test covers the mode SetFullscreen
// uses.
bool SdlRenderer::fullscreen() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

bool SdlRenderer::Translate(const SDL_Event& e, InputEvent& ev) {
  switch (e.type) {
    case SDL_QUIT:
      ev.kind = InputEvent::Kind::Quit;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Mouse events made from a touch are dropped, or one tap would arrive twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::TouchDown : InputEvent::Kind::TouchUp;
      ev.position = WindowToReference(float(e.button.x), float(e.button.y));
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      ev.kind = InputEvent::Kind::TouchMove;
      ev.position = WindowToReference(float(e.motion.x), float(e.motion.y));
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The first finger down becomes the touch until it lifts. If finger 5 is down, finger 7 is
      // ignored, and it stays ignored after 5 lifts until it goes down again.
      if (e.type == SDL_FINGERDOWN && fingerId_ < 0) fingerId_ = e.tfinger.fingerId;
      if (e.tfinger.fingerId != fingerId_) return false;
      int ww = 0, wh = 0;
      SDL_GetWindowSize(window_, &ww, &wh);
      // SDL gives finger positions as fractions of the window, from 0 to 1, so they become window
      // coordinates first.
      ev.position = WindowToReference(e.tfinger.x * ww, e.tfinger.y * wh);
      ev.kind = e.type == SDL_FINGERDOWN   ? InputEvent::Kind::TouchDown
                : e.type == SDL_FINGERUP ? InputEvent::Kind::TouchUp
                                         : InputEvent::Kind::TouchMove;
      if (e.type == SDL_FINGERUP) fingerId_ = -1;
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // A held key is reported once. Repeated characters still arrive through SDL_TEXTINPUT.
      if (e.key.repeat) return false;
      if (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_F11 || (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))))
        SetFullscreen(!fullscreen());
      // The key that switches the full screen is also passed on as an ordinary key.
      ev.kind = e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
      ev.key = KeyName(e.key.keysym.sym);
      return true;
    case SDL_TEXTINPUT:
      ev.kind = InputEvent::Kind::Text;
      ev.key = e.text.text;
      return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          ev.kind = InputEvent::Kind::Focus;
          ev.flag = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          PictureLost();
          return false;
        default:
          return false;
      }
    case SDL_RENDER_DEVICE_RESET:
      // Every texture went with the device: they are made again from the registry's pixels.
      DropTextures();
      PictureLost();
      return false;
    case SDL_RENDER_TARGETS_RESET:
      PictureLost();
      return false;
    default:
      return false;
  }
}

void SdlRenderer::PollEvents(Input& input) {
  if (!videoInit_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // A new event each time, so no field carries over from the one before.
    InputEvent ev;
    if (Translate(e, ev)) input.Queue(std::move(ev));
  }
}

void SdlRenderer::WaitEvents(Input& input, double seconds) {
  if (!videoInit_) {
    if (seconds > 0) SDL_Delay(static_cast<Uint32>(std::ceil(seconds * 1000)));
    return;
  }
  SDL_Event e;
  // Rounded up so that a short wait doesn't become none: 0.0004 seconds waits 1 ms, not 0. Zero or
  // less only checks the queue.
  const int ms = seconds > 0 ? static_cast<int>(std::ceil(seconds * 1000)) : 0;
  if (SDL_WaitEventTimeout(&e, ms)) {
    InputEvent ev;
    // The wait has already taken this event off the queue, so it is queued before PollEvents reads
    // the rest, keeping the order of arrival.
    if (Translate(e, ev)) input.Queue(std::move(ev));
    PollEvents(input);
  }
}

}  // namespace engine::render
