#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/FrameLimiter.h"
#include "engine/render/Geometry.h"

namespace engine::render {

namespace {

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255)); }

std::string KeyName(SDL_Keycode key) {
  std::string name = SDL_GetKeyName(key);
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return name;
}

// World or reference-screen point to output pixels, as one affine map per axis.
struct ToOutput {
  float ax, bx, ay, by;
  Vec2 operator()(Vec2 p) const { return {ax * p.x + bx, ay * p.y + by}; }
};

ToOutput ScreenMap(const Letterbox& lb) { return {lb.scale, lb.viewport.x, lb.scale, lb.viewport.y}; }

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

  std::vector<SDL_Vertex>& Begin(SDL_Texture* texture) {
    if (texture != texture_) {
      Flush();
      texture_ = texture;
    }
    return vertices_;
  }
  void Flush() {
    if (vertices_.empty()) return;
    SDL_RenderGeometry(r_, texture_, vertices_.data(), static_cast<int>(vertices_.size()), nullptr, 0);
    stats_.triangles += vertices_.size() / 3;
    ++stats_.batches;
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
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  } else {
    // Fingers are handled as touches here; mouse events SDL would make from them are duplicates.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
      videoInit_ = true;
      Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (options_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
      if (options_.resizable) flags |= SDL_WINDOW_RESIZABLE;
      window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    }
    if (window_) {
      if (options_.software) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      } else {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      }
    }
    ScreenSleep::Apply();
  }
  if (!renderer_) {
    error_ = std::string("can't create the SDL renderer: ") + SDL_GetError();
    log::Error(error_);
  }
}

SdlRenderer::~SdlRenderer() {
  for (auto& [id, c] : cache_) {
    if (c.texture) SDL_DestroyTexture(c.texture);
    if (c.silhouette) SDL_DestroyTexture(c.silhouette);
  }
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
  return std::make_unique<SdlRenderer>(o, textures);
}

Letterbox SdlRenderer::letterbox() const {
  int w = options_.width, h = options_.height;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return Letterbox::Fit(w, h);
}

SDL_Texture* SdlRenderer::TextureFor(TextureId id, bool silhouette) {
  const TextureData* data = textures_->Find(id);
  if (!data || data->image.empty()) return nullptr;
  Cached& c = cache_[id];
  SDL_Texture*& tex = silhouette ? c.silhouette : c.texture;
  std::uint32_t& version = silhouette ? c.silhouetteVersion : c.version;
  if (tex && version == data->version) return tex;
  const Image& img = data->image;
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
      log::Error("can't create texture " + data->name + ": " + SDL_GetError());
      return nullptr;
    }
    SDL_SetTextureBlendMode(tex, silhouette ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  }
  if (silhouette) {
    std::vector<std::uint8_t> white(img.rgba);
    for (size_t i = 0; i < white.size(); i += 4) white[i] = white[i + 1] = white[i + 2] = 255;
    SDL_UpdateTexture(tex, nullptr, white.data(), img.width * 4);
  } else {
    SDL_UpdateTexture(tex, nullptr, img.rgba.data(), img.width * 4);
  }
  version = data->version;
  return tex;
}

void SdlRenderer::ReleaseStaleTextures() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (textures_->Find(it->first)) {
      ++it;
      continue;
    }
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    if (it->second.silhouette) SDL_DestroyTexture(it->second.silhouette);
    it = cache_.erase(it);
  }
}

void SdlRenderer::Draw(const DrawList& list, const CameraView& camera, Color clear) {
  stats_ = {};
  ReleaseStaleTextures();
  const Letterbox lb = letterbox();
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect picture{int(std::lround(lb.viewport.x)), int(std::lround(lb.viewport.y)), int(std::lround(lb.viewport.w)),
                         int(std::lround(lb.viewport.h))};
  SDL_SetRenderDrawColor(renderer_, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), ToByte(clear.a));
  SDL_RenderFillRect(renderer_, &picture);
  SDL_RenderSetClipRect(renderer_, &picture);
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
      tex = TextureFor(c.texture, false);
      if (!tex) continue;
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
      SDL_Texture* white = TextureFor(c.texture, true);
      if (!white) continue;
      const SDL_Color add{ToByte(flash), ToByte(flash), ToByte(flash), ToByte(c.tint.a)};
      auto& extra = batch.Begin(white);
      for (const ShapeVertex& v : shape) {
        const Vec2 p = map(v.position);
        extra.push_back(SDL_Vertex{{p.x, p.y}, add, {v.uv.x, v.uv.y}});
      }
    }
  }
  batch.Flush();
}

void SdlRenderer::Render(const DrawList& list, const CameraView& camera, Color clear) {
  if (!renderer_) return;
  Draw(list, camera, clear);
  if (window_) SDL_RenderPresent(renderer_);
}

bool SdlRenderer::Capture(const DrawList& list, const CameraView& camera, Color clear, Image& out) {
  if (!renderer_) return false;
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

Vec2 SdlRenderer::WindowToReference(float x, float y) const {
  // Window coordinates differ from output pixels on high-density screens.
  int ww = 0, wh = 0, ow = 0, oh = 0;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const float sx = ww > 0 ? float(ow) / ww : 1, sy = wh > 0 ? float(oh) / wh : 1;
  return Letterbox::Fit(ow, oh).ToReference({x * sx, y * sy});
}

void SdlRenderer::PollEvents(Input& input) {
  if (!videoInit_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    InputEvent ev;
    switch (e.type) {
      case SDL_QUIT:
        ev.kind = InputEvent::Kind::Quit;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) continue;
        ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::TouchDown : InputEvent::Kind::TouchUp;
        ev.position = WindowToReference(float(e.button.x), float(e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) continue;
        ev.kind = InputEvent::Kind::TouchMove;
        ev.position = WindowToReference(float(e.motion.x), float(e.motion.y));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (e.type == SDL_FINGERDOWN && fingerId_ < 0) fingerId_ = e.tfinger.fingerId;
        if (e.tfinger.fingerId != fingerId_) continue;
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        ev.position = WindowToReference(e.tfinger.x * ww, e.tfinger.y * wh);
        ev.kind = e.type == SDL_FINGERDOWN   ? InputEvent::Kind::TouchDown
                  : e.type == SDL_FINGERUP ? InputEvent::Kind::TouchUp
                                           : InputEvent::Kind::TouchMove;
        if (e.type == SDL_FINGERUP) fingerId_ = -1;
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (e.key.repeat) continue;
        ev.kind = e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
        ev.key = KeyName(e.key.keysym.sym);
        break;
      case SDL_TEXTINPUT:
        ev.kind = InputEvent::Kind::Text;
        ev.key = e.text.text;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          ev.kind = InputEvent::Kind::Focus;
          ev.flag = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          break;
        }
        continue;
      default:
        continue;
    }
    input.Queue(std::move(ev));
  }
}

}  // namespace engine::render
