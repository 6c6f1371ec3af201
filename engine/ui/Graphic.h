#pragma once
// Everything a canvas draws derives from Graphic: a colour, whether it catches touches, and a
// Draw that appends screen-space commands through a Painter.
#include <optional>

#include "engine/core/Object.h"
#include "engine/render/DrawList.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

// Appends screen-space commands for one canvas group, clipped to the current mask rectangle.
class Painter {
public:
  Painter(render::DrawList& list, int sortingLayer) : list_(&list), layer_(sortingLayer) {}

  std::optional<Rect> clip;  // set by RectMask2D ancestors
  float alpha = 1.f;         // canvas group fade

  // An axis-aligned textured (or plain, texture 0) quad; cut to the clip with its source.
  void Quad(render::TextureId texture, Rect src, Rect dst, Color color, bool flipX = false, bool flipY = false);
  // A prepared command (radial fills); dropped when wholly outside the clip, drawn whole otherwise.
  void Command(render::DrawCommand c, const Rect& bounds);

  int sortingLayer() const { return layer_; }
  render::DrawList& list() const { return *list_; }

private:
  render::DrawList* list_;
  int layer_;
};

Color operator*(Color a, Color b);
std::optional<Rect> Intersect(const Rect& a, const Rect& b);

class Graphic : public Component {
public:
  Color color = Color::White();
  bool raycastTarget = true;
  // Multiplied into color by the owning Selectable (its normal, pressed and disabled looks).
  Color stateTint = Color::White();

  Color DrawColor() const { return color * stateTint; }
  // Appends the graphic's commands; geometry is the object's resolved rectangle.
  virtual void Draw(Painter& painter, const NodeGeometry& geometry) = 0;
  // Whether a reference-screen point touches it (the rectangle by default).
  virtual bool Raycast(Vec2 screenPoint, const NodeGeometry& geometry) const { return geometry.screen.Contains(screenPoint); }

  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
};

}  // namespace engine::ui
