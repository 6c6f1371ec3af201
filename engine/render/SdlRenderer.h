#pragma once
// The SDL backend: a desktop window with an SDL_Renderer, or an offscreen software surface
// (no video driver needed) whose pixels the same run always gives identically.
// Geometry goes through SDL_RenderGeometry so rotated quads, tint and partial fills work.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Input.h"
#include "engine/render/Renderer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
union SDL_Event;

namespace engine::render {

struct SdlRendererOptions {
  enum class Mode { Window, Offscreen };
  Mode mode = Mode::Window;
  std::string title = "Lashkar";
  int width = 540, height = 960;  // window size, or the offscreen picture size
  bool software = false;          // the software renderer in a window (always so offscreen)
  bool vsync = true;
  bool resizable = true;
  bool hidden = false;
  bool fullscreen = false;        // the whole desktop, the picture letterboxed in it
  // Downscalable textures (the sprite atlas) go to the graphics device at half size while the
  // picture is drawn at about half the reference size or less: a quarter of the memory, and
  // cheaper to sample. Pages are uploaded again when a resize crosses the line.
  bool shrinkTextures = true;
};

class SdlRenderer final : public IRenderer {
public:
  explicit SdlRenderer(SdlRendererOptions options = {}, TextureRegistry& textures = TextureRegistry::Global());
  ~SdlRenderer() override;

  // The software renderer on an RGBA surface of width x height pixels.
  static std::unique_ptr<SdlRenderer> Offscreen(int width = kReferenceWidth, int height = kReferenceHeight,
                                                TextureRegistry& textures = TextureRegistry::Global());

  bool ok() const { return renderer_ != nullptr; }
  const std::string& error() const { return error_; }

  void Render(const DrawList& list, const CameraView& camera, Color clear) override;
  bool Capture(const DrawList& list, const CameraView& camera, Color clear, Image& out) override;
  Letterbox letterbox() const override;
  // The offscreen picture as the last Render left it, not drawn again; false for a window.
  bool ReadShown(Image& out) const;

  // Window events as engine input: the mouse is the primary touch (and so is the first finger),
  // keys by their lower-case SDL name, text input, focus, and the close button as Quit.
  // Positions are reference pixels through the letterbox. F11 (or Alt+Enter) switches between
  // the window and the full screen; a window uncovered, resized or restored is drawn again.
  void PollEvents(Input& input);
  // Sleeps until an event arrives or `seconds` have passed, then queues what came (as PollEvents).
  // The wait is the window system's own (no spinning); its grain is a millisecond, rounded up.
  void WaitEvents(Input& input, double seconds);

  // The desktop-sized full screen, or the window at its last size.
  bool SetFullscreen(bool on);
  bool fullscreen() const;

  SDL_Window* window() const { return window_; }

private:
  struct Cached {
    SDL_Texture* texture = nullptr;
    std::uint32_t version = 0;
    int level = 0;  // 0: full size, 1: half
  };
  // The "_FlashAmount" pass draws a region of a page in white with its alpha kept: a small
  // texture per flashed sprite, never a white copy of a whole page.
  struct RegionKey {
    TextureId id;
    int x, y, w, h;
    bool operator==(const RegionKey&) const = default;
  };
  struct RegionHash {
    size_t operator()(const RegionKey& k) const {
      return (size_t(k.id) * 0x9E3779B97F4A7C15ull) ^ (size_t(k.x) << 1) ^ (size_t(k.y) << 17) ^ (size_t(k.w) << 33) ^ (size_t(k.h) << 45);
    }
  };
  struct Silhouette {
    SDL_Texture* texture = nullptr;
    std::uint32_t version = 0;
    float x = 0, y = 0, w = 1, h = 1;  // the region in page pixels
  };

  void Draw(const DrawList& list, const CameraView& camera, Color clear);
  // One SDL event as engine input; false when it is not input (window housekeeping included).
  bool Translate(const SDL_Event& e, InputEvent& out);
  int LevelFor(const TextureData& data) const;
  SDL_Texture* Upload(SDL_Texture* existing, const Image& image, const std::string& name, bool additive);
  SDL_Texture* TextureFor(TextureId id);
  Silhouette* SilhouetteFor(TextureId id, const Rect& src);
  void ReleaseStaleTextures();
  void DropTextures();
  Vec2 WindowToReference(float x, float y) const;

  SdlRendererOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool videoInit_ = false;
  std::string error_;
  std::unordered_map<TextureId, Cached> cache_;
  std::unordered_map<RegionKey, Silhouette, RegionHash> silhouettes_;
  long long fingerId_ = -1;  // the finger acting as the primary touch, -1 when none
};

}  // namespace engine::render
