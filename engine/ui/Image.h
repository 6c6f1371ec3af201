#pragma once
// Sprite images (simple or filled, as the bars and gauges use them) and raw images (any texture
// with a texture window that can scroll and tile).
#include "engine/ui/Graphic.h"

namespace engine::ui {

class Image : public Cloneable<Image, Graphic> {
public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Horizontal: Left, Right. Vertical: Bottom, Top. Radial360: Bottom, Right, Top, Left.
  enum Origin { Left = 0, Right = 1, Bottom = 0, Top = 1 };
  enum Origin360 { Radial360Bottom = 0, Radial360Right = 1, Radial360Top = 2, Radial360Left = 3 };

  render::Sprite sprite;  // no sprite: a plain quad in `color`
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1.f;  // 0..1
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;
  // Degrees clockwise on the screen around the drawn rectangle's centre (simple images only; a
  // wheel that turns). Touches still use the unrotated rectangle.
  float rotation = 0;

  void Draw(Painter& painter, const NodeGeometry& geometry) override;
  // The rectangle the sprite is drawn in (preserveAspect fits it inside, at the pivot).
  Rect DrawRect(const NodeGeometry& geometry) const;
  // Sprite's pixel size (for "set native size").
  void SetNativeSize();
};

class RawImage : public Cloneable<RawImage, Graphic> {
public:
  render::TextureId texture = 0;
  // The texture window in 0..1 of the texture, origin at its top-left. Values past 1 or below 0
  // repeat the texture (a scrolling or tiled fill); a negative width or height mirrors it.
  Rect uvRect{0, 0, 1, 1};

  void Draw(Painter& painter, const NodeGeometry& geometry) override;
};

}  // namespace engine::ui
