#pragma once
// World-space sprites and the sorting group that keeps the parts of one unit together.
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Object.h"
#include "engine/render/DrawList.h"

namespace engine::render {

class SpriteRenderer : public Cloneable<SpriteRenderer> {
public:
  enum class DrawMode { Simple };

  Sprite sprite;
  Color color = Color::White();  // "_Color"
  float flashAmount = 0;         // "_FlashAmount": 0 none .. 1 fully white
  float clipAngle = 0;           // "_ClipAngle": degrees of the radial wedge hidden, 360 = nothing shown
  Fill fill;                     // optional horizontal / vertical / radial fill
  bool flipX = false, flipY = false;
  int sortingLayer = 0;
  int sortingOrder = 0;
  Vec2 size;                     // world size override; zero = the sprite's own size
  DrawMode drawMode = DrawMode::Simple;

  // Takes a sprite of the shared atlas by name ("ui/coin"); a missing one logs an error.
  void SetSprite(const std::string& atlasName);

  // Material properties by the names the game's shaders use. Unknown names are kept, so the
  // game may set and read them back, but they do not change the picture.
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;
  void SetColor(const std::string& name, Color value);
  Color GetColor(const std::string& name) const;
  bool HasProperty(const std::string& name) const;

  // The drawn size in world units before the transform's scale.
  Vec2 localSize() const;
  // World-space axis-aligned bounds of the drawn quad (x, y = bottom left).
  Rect bounds() const;
  // Fills `out` with this sprite's world quad and material; false when there is nothing to draw.
  bool BuildCommand(DrawCommand& out) const;

private:
  friend class RenderSystem;
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
  // The sorting groups above this sprite (itself included), nearest first, as the frame's sort
  // last worked them out; kept while the hierarchy and the groups stay as they were. A copy
  // (an instantiated unit) starts without one: its groups are its own.
  struct GroupChain {
    static constexpr int kKept = 4;
    std::uint64_t generation = 0;  // 0: not worked out
    int count = 0;                 // -1: more than kKept, walked every frame
    class SortingGroup* groups[kKept] = {};
    GroupChain() = default;
    GroupChain(const GroupChain&) {}
    GroupChain& operator=(const GroupChain&) { return *this; }
  };
  GroupChain chain_;
};

// Children's sprites sort as one block at the group's layer and order; inside the block they
// sort by their own layer and order (nested groups likewise).
class SortingGroup : public Cloneable<SortingGroup> {
public:
  int sortingLayer = 0;
  int sortingOrder = 0;

private:
  friend class RenderSystem;
  // The frame's sort gives each group an index when it first meets it (see CollectSprites).
  std::uint64_t sortPass_ = 0;
  size_t sortId_ = 0;
};

}  // namespace engine::render
