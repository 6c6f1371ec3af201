#pragma once
// The frame's drawing: each Render phase clears the draw list, adds every active sprite, lets
// the registered producers (UI, text, particles) append theirs, sorts, and hands the list to
// the backend with the main camera.
//
// A frame that would show exactly what is on the screen already is not drawn again: the list,
// the camera, the clear colour, the letterbox and the versions of the textures it uses are
// compared with those of the last presented frame, so anything that changes a pixel (a sprite
// moving, a text, a fill amount, a colour, a glyph page or a window resize) is presented, and a
// still screen costs only the building of its list. The backend can ask for a redraw when the
// shown picture was lost (a window uncovered).
//
// The desktop window:
//   SdlRenderer window;                     // 540 x 960, letterboxed 9:16, accelerated
//   RenderSystem render(window);
//   scene.AddSystem(&render);
//   FrameLimiter limiter;                   // 60 fps unless the game asks otherwise
//   while (!scene.input.quitRequested()) {
//     window.PollEvents(scene.input);
//     scene.Frame(float(limiter.Wait()));
//   }
// A headless run: RenderSystem render(std::make_unique<NullRenderer>()); ... render.Screenshot(file);
// Sprites: SpriteAtlas::Shared().Load(SpriteAtlas::FindDefaultDir(), &error) once at start.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

namespace engine::render {

class IDrawProducer {
public:
  virtual ~IDrawProducer() = default;
  virtual void Produce(DrawList& list, Scene& scene) = 0;
};

class RenderSystem : public System {
public:
  using ProducerFn = std::function<void(DrawList&)>;

  explicit RenderSystem(IRenderer& renderer);
  explicit RenderSystem(std::unique_ptr<IRenderer> renderer);
  ~RenderSystem() override;

  // The most recently made render system still alive (for modules that register producers).
  static RenderSystem* Current();

  Color clearColor = Color::Black();
  // The camera to draw with; null = Camera::main() (and a default view when there is none).
  Camera* camera = nullptr;

  void AddProducer(IDrawProducer* producer);
  void RemoveProducer(IDrawProducer* producer);
  // Returns a handle for RemoveProducer.
  int AddProducer(ProducerFn producer);
  void RemoveProducer(int handle);

  void Render(Scene& scene) override;

  // Skip frames that show nothing new (true), or present every frame.
  bool presentOnlyChanges = true;
  // The next frame is presented even if it shows nothing new.
  void Invalidate() { invalid_ = true; }
  long long framesPresented() const { return presented_; }
  long long framesSkipped() const { return skipped_; }
  // Whether the last Render call handed its frame to the backend.
  bool lastFramePresented() const { return lastPresented_; }

  // Writes the last frame to a PNG. Backends without pixels (the null renderer) have the last
  // draw list drawn by the offscreen software renderer at the reference size, so a headless run
  // gives the same picture every time.
  bool Screenshot(const std::string& path, std::string* error = nullptr);

  // Appends the scene's active sprites in sorting-group order (what Render does first).
  static void CollectSprites(Scene& scene, DrawList& list);

  IRenderer& renderer() const { return *renderer_; }
  const DrawList& drawList() const { return list_; }
  const CameraView& lastCamera() const { return view_; }

private:
  CameraView CurrentView() const;
  // What decides the pixels of a frame, besides the texture contents it samples.
  struct Shown {
    std::vector<DrawCommand> commands;
    std::vector<std::pair<TextureId, std::uint32_t>> textures;  // id and version (0 = gone)
    CameraView view;
    Color clear;
    Letterbox letterbox;
    bool valid = false;
  };
  void TexturesOf(const DrawList& list, std::vector<std::pair<TextureId, std::uint32_t>>& out) const;
  bool SameAsShown(const Letterbox& letterbox);

  std::unique_ptr<IRenderer> owned_;
  IRenderer* renderer_;
  DrawList list_;
  CameraView view_;
  std::vector<IDrawProducer*> producers_;
  // Held by pointer: a frame calls them from a kept copy of the list (a producer may add or remove
  // producers), and the copy takes nothing from the heap.
  std::vector<std::pair<int, std::shared_ptr<ProducerFn>>> functions_;
  std::vector<IDrawProducer*> passProducers_;
  std::vector<std::shared_ptr<ProducerFn>> passFunctions_;
  int nextHandle_ = 1;
  Shown shown_;
  std::vector<std::pair<TextureId, std::uint32_t>> textures_;  // this frame's, reused
  bool invalid_ = false;
  bool lastPresented_ = false;
  long long presented_ = 0, skipped_ = 0;
};

}  // namespace engine::render
