#pragma once
// The backends behind one interface: the SDL renderer (a window, or an offscreen software
// surface) and the null renderer of headless runs.
#include <cstddef>

#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

namespace engine::render {

struct RenderStats {
  size_t commands = 0;   // commands handed to the backend
  size_t triangles = 0;  // triangles submitted
  size_t batches = 0;    // geometry calls
};

class IRenderer {
public:
  explicit IRenderer(TextureRegistry& textures) : textures_(&textures) {}
  virtual ~IRenderer() = default;
  IRenderer(const IRenderer&) = delete;
  IRenderer& operator=(const IRenderer&) = delete;

  // Clears to `clear` (the bars stay black), draws the list in its order (sort it first) and
  // shows the frame. World commands go through `camera`; screen-space ones are reference pixels.
  virtual void Render(const DrawList& list, const CameraView& camera, Color clear) = 0;
  // Draws like Render but reads the picture back instead of showing it. False when this
  // backend has no pixels to give.
  virtual bool Capture(const DrawList& list, const CameraView& camera, Color clear, Image& out) { return false; }
  // How the reference screen sits in the output right now.
  virtual Letterbox letterbox() const { return Letterbox::Fit(kReferenceWidth, kReferenceHeight); }
  // True once after the shown picture may have been lost or spoilt (a window uncovered, resized
  // or restored, a graphics device reset): the next frame is drawn even if it shows nothing new.
  bool TakePictureLost() {
    const bool lost = pictureLost_;
    pictureLost_ = false;
    return lost;
  }

  TextureRegistry& textures() const { return *textures_; }
  const RenderStats& stats() const { return stats_; }

protected:
  void PictureLost() { pictureLost_ = true; }

  TextureRegistry* textures_;
  RenderStats stats_;

private:
  bool pictureLost_ = false;
};

// Draws nothing; keeps headless runs and tests free of any window.
class NullRenderer final : public IRenderer {
public:
  explicit NullRenderer(TextureRegistry& textures = TextureRegistry::Global()) : IRenderer(textures) {}
  void Render(const DrawList& list, const CameraView&, Color) override {
    stats_ = {};
    stats_.commands = list.commands().size();
    ++frames_;
  }
  long long frames() const { return frames_; }

private:
  long long frames_ = 0;
};

}  // namespace engine::render
