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

  // Window events as engine input: the mouse is the primary touch (and so is the first finger),
  // keys by their lower-case SDL name, text input, focus, and the close button as Quit.
  // Positions are reference pixels through the letterbox.
  void PollEvents(Input& input);

  SDL_Window* window() const { return window_; }

private:
  struct Cached {
    SDL_Texture* texture = nullptr;
    std::uint32_t version = 0;
    SDL_Texture* silhouette = nullptr;  // RGB white, alpha kept: the "_FlashAmount" pass
    std::uint32_t silhouetteVersion = 0;
  };

  void Draw(const DrawList& list, const CameraView& camera, Color clear);
  SDL_Texture* TextureFor(TextureId id, bool silhouette);
  void ReleaseStaleTextures();
  Vec2 WindowToReference(float x, float y) const;

  SdlRendererOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool videoInit_ = false;
  std::string error_;
  std::unordered_map<TextureId, Cached> cache_;
  long long fingerId_ = -1;  // the finger acting as the primary touch, -1 when none
};

}  // namespace engine::render
