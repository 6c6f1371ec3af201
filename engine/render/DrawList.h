#pragma once
// The one contract between everything that draws (sprites, UI widgets, text, particles) and the
// renderer backends. Producers append commands each frame; the renderer sorts and draws them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine::render {

using TextureId = std::uint32_t;  // 0 = no texture (a plain coloured quad)

// A region of a texture, in texture pixels, with the pivot in 0..1 of the region (0.5, 0.5 = centre)
// and the number of texture pixels per world unit.
struct Sprite {
  TextureId texture = 0;
  Rect region;
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100.f;
  std::string name;
  bool valid() const { return texture != 0; }
  Vec2 worldSize() const { return {region.w / pixelsPerUnit, region.h / pixelsPerUnit}; }
};

// How much of the quad is drawn: the image "filled" modes and the "_ClipAngle" radial clip.
struct Fill {
  enum class Mode : std::uint8_t { None, Horizontal, Vertical, Radial360 };
  Mode mode = Mode::None;
  float amount = 1.f;     // 0..1 shown
  bool reverse = false;   // horizontal: fill from the right; vertical: from the top; radial: counter-clockwise
  float startAngle = 90;  // radial: degrees, 90 = top
  bool operator==(const Fill&) const = default;
};

struct DrawCommand {
  TextureId texture = 0;
  Rect src;               // texture pixels; ignored when texture == 0
  // Destination quad corners in the space of the command (world units, or reference-screen
  // pixels when screenSpace), in the order top-left, top-right, bottom-right, bottom-left.
  Vec2 quad[4];
  Color tint = Color::White();   // "_Color"
  float flash = 0;               // "_FlashAmount": 0 = none, 1 = fully white
  float clipAngle = 0;           // "_ClipAngle": degrees hidden of a radial fill, 0..360
  Fill fill;
  bool flipX = false, flipY = false;
  bool screenSpace = false;      // UI: reference-screen pixels (1080 x 1920, origin top left)
  int sortingLayer = 0;          // sorting group / canvas order, drawn low to high
  int sortingOrder = 0;          // within the layer, low to high
  std::uint32_t sequence = 0;    // insertion order, breaks ties (set by DrawList)
  bool operator==(const DrawCommand&) const = default;
};

class DrawList {
public:
  void Add(DrawCommand c) {
    c.sequence = next_++;
    commands_.push_back(c);
  }
  void Clear() {
    commands_.clear();
    next_ = 0;
  }
  const std::vector<DrawCommand>& commands() const { return commands_; }
  std::vector<DrawCommand>& commands() { return commands_; }
  // World commands first (by layer, order, sequence), then screen-space commands the same way.
  void Sort();

private:
  std::vector<DrawCommand> commands_;
  std::uint32_t next_ = 0;
};

// Fills quad for an axis-aligned or rotated rectangle centred on `center`.
void MakeQuad(DrawCommand& c, Vec2 center, Vec2 size, float rotationDegrees = 0, Vec2 pivot = {0.5f, 0.5f});

}  // namespace engine::render
