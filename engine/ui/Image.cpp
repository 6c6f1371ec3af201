/*
 * Works out matching source and destination rectangles for sprites and raw textures and hands them
 * to the Painter, which applies mask and fade. Image chooses between one quad, a grid of turned
 * pieces, a shortened quad for straight fills and a single command for radial ones. RawImage cuts
 * its window at whole repeats, so that each quad reads from within one copy of the texture.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Texture.h"

namespace engine::ui {

Rect Image::DrawRect(const NodeGeometry& g) const {
  Rect r = g.screen;
  // Leaving early here also keeps the ratios below from dividing by zero.
  if (!preserveAspect || !sprite.valid() || sprite.region.w <= 0 || sprite.region.h <= 0 || r.w <= 0 || r.h <= 0) return r;
  const float aspect = sprite.region.w / sprite.region.h;
  Vec2 pivot{0.5f, 0.5f};
  if (auto* rt = rectTransform()) pivot = rt->pivot;
  // The rectangle is too wide for the sprite: 200 x 100 with a square sprite becomes 100 wide, and
  // a pivot.x of 0.5 leaves 50 free on each side.
  if (r.w / r.h > aspect) {
    const float w = r.h * aspect;
    r.x += (r.w - w) * pivot.x;
    r.w = w;
  } else {
    const float h = r.w / aspect;
    r.y += (r.h - h) * pivot.y;
    r.h = h;
  }
  return r;
}

void Image::Draw(Painter& painter, const NodeGeometry& g) {
  Rect dst = DrawRect(g);
  Rect src = sprite.valid() ? sprite.region : Rect{};
  const render::TextureId tex = sprite.valid() ? sprite.texture : 0;
  const Color c = DrawColor();
  if (type == Type::Simple) {
    if (rotation == 0) {
      painter.Quad(tex, src, dst, c);
      return;
    }
    // Drawn as a grid of small rotated pieces: software rasterisers lose precision on large
    // textured triangles (a big turning wheel came out as noise in offscreen screenshots).
    const Vec2 m = dst.Center();
    const float rad = rotation * kDeg2Rad, cs = std::cos(rad), sn = std::sin(rad);
    auto turn = [&](Vec2 p) {
      const Vec2 d{p.x - m.x, p.y - m.y};
      return Vec2{m.x + d.x * cs - d.y * sn, m.y + d.x * sn + d.y * cs};
    };
    // One piece per side, plus one for each full 128 units of the longer side: 300 gives 3. The
    // cap of 8 limits an image to 64 commands.
    const int n = std::clamp(static_cast<int>(std::max(dst.w, dst.h) / 128.f) + 1, 1, 8);
    // Half the diagonal, so the bounds hold the rectangle at any angle and a corner that shows is
    // not dropped. The pieces share these bounds and are therefore kept or dropped together.
    const float r = 0.5f * std::sqrt(dst.w * dst.w + dst.h * dst.h);
    const Rect bounds{m.x - r, m.y - r, 2 * r, 2 * r};
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const float x0 = dst.x + dst.w * i / n, x1 = dst.x + dst.w * (i + 1) / n;
        const float y0 = dst.y + dst.h * j / n, y1 = dst.y + dst.h * (j + 1) / n;
        render::DrawCommand cmd;
        cmd.texture = tex;
        cmd.src = {src.x + src.w * i / n, src.y + src.h * j / n, src.w / n, src.h / n};
        cmd.tint = c;
        cmd.quad[0] = turn({x0, y0});
        cmd.quad[1] = turn({x1, y0});
        cmd.quad[2] = turn({x1, y1});
        cmd.quad[3] = turn({x0, y1});
        painter.Command(cmd, bounds);
      }
    return;
  }
  const float a = Clamp01(fillAmount);
  if (a <= 0) return;
  switch (fillMethod) {
    case FillMethod::Horizontal: {
      if (fillOrigin == Right) {
        // Source and destination shrink by the same share, so the sprite is uncovered rather than
        // squeezed. At 0.25 from the right, a 200 wide rectangle starts 150 further in and is 50
        // wide.
        dst.x += dst.w * (1 - a);
        src.x += src.w * (1 - a);
      }
      dst.w *= a;
      src.w *= a;
      painter.Quad(tex, src, dst, c);
      return;
    }
    case FillMethod::Vertical: {
      if (fillOrigin != Top) {  // grows up from the bottom edge
        dst.y += dst.h * (1 - a);
        src.y += src.h * (1 - a);
      }
      dst.h *= a;
      src.h *= a;
      painter.Quad(tex, src, dst, c);
      return;
    }
    case FillMethod::Radial360: {
      render::DrawCommand cmd;
      cmd.texture = tex;
      cmd.src = src;
      cmd.quad[0] = {dst.x, dst.y};
      cmd.quad[1] = {dst.x + dst.w, dst.y};
      cmd.quad[2] = {dst.x + dst.w, dst.y + dst.h};
      cmd.quad[3] = {dst.x, dst.y + dst.h};
      cmd.tint = c;
      cmd.fill.mode = render::Fill::Mode::Radial360;
      cmd.fill.amount = a;
      cmd.fill.reverse = !fillClockwise;
      static constexpr float kStart[4] = {270, 0, 90, 180};  // bottom, right, top, left
      // The clamp keeps an out-of-range fillOrigin inside the table.
      cmd.fill.startAngle = kStart[std::clamp(fillOrigin, 0, 3)];
      painter.Command(cmd, dst);
      return;
    }
  }
}

void Image::SetNativeSize() {
  auto* rt = rectTransform();
  if (!rt || !sprite.valid()) return;
  // Anchors are brought to one point first, because sizeDelta is the whole size only when they do
  // not stretch.
  rt->anchorMax = rt->anchorMin;
  rt->sizeDelta = {sprite.region.w, sprite.region.h};
}

namespace {
// Splits [a, b) (texture-window units) at whole numbers: each piece is one copy of the texture.
struct Span {
  float from, to;   // window units
  float u0, u1;     // 0..1 inside one copy
};
// Split(0.5, 2.25) gives 0.5 to 1, 1 to 2 and 2 to 2.25, with inner ranges 0.5 to 1, 0 to 1 and 0
// to 0.25. Rounding down also suits negative windows: -0.25 to 0 reads 0.75 to 1.
std::vector<Span> Split(float a, float b) {
  std::vector<Span> out;
  if (b <= a) return out;
  constexpr int kMaxPieces = 32;  // a runaway window must not flood the draw list
  float x = a;
  while (x < b && static_cast<int>(out.size()) < kMaxPieces) {
    const float cell = std::floor(x);
    const float end = std::min(b, cell + 1);
    // Slivers left by rounding are skipped, but x still moves on, or the loop would not end.
    if (end - x > 1e-6f) out.push_back({x, end, x - cell, end - cell});
    x = end;
  }
  return out;
}
}  // namespace

void RawImage::Draw(Painter& painter, const NodeGeometry& g) {
  const Rect dst = g.screen;
  const Color c = DrawColor();
  auto& reg = render::TextureRegistry::Global();
  const float tw = texture ? static_cast<float>(reg.Width(texture)) : 0.f;
  const float th = texture ? static_cast<float>(reg.Height(texture)) : 0.f;
  if (!texture || tw <= 0 || th <= 0) {
    painter.Quad(0, {}, dst, c);
    return;
  }
  Rect uv = uvRect;
  const bool flipX = uv.w < 0, flipY = uv.h < 0;
  // Makes the width positive over the same part of the texture: x 1 with width -1 becomes x 0 with
  // width 1, and the flag remembers the mirroring.
  if (flipX) {
    uv.x += uv.w;
    uv.w = -uv.w;
  }
  if (flipY) {
    uv.y += uv.h;
    uv.h = -uv.h;
  }
  if (uv.w <= 0 || uv.h <= 0) return;
  for (const Span& sx : Split(uv.x, uv.x + uv.w)) {
    for (const Span& sy : Split(uv.y, uv.y + uv.h)) {
      // Where this piece of the window lands in the destination (mirrored when flipped).
      float fx0 = (sx.from - uv.x) / uv.w, fx1 = (sx.to - uv.x) / uv.w;
      float fy0 = (sy.from - uv.y) / uv.h, fy1 = (sy.to - uv.y) / uv.h;
      // The ends are mirrored and swapped so that fx0 stays the smaller: 0 and 0.25 become 0.75
      // and 1.
      if (flipX) std::tie(fx0, fx1) = std::pair(1 - fx1, 1 - fx0);
      if (flipY) std::tie(fy0, fy1) = std::pair(1 - fy1, 1 - fy0);
      Rect piece{dst.x + fx0 * dst.w, dst.y + fy0 * dst.h, (fx1 - fx0) * dst.w, (fy1 - fy0) * dst.h};
      Rect src{sx.u0 * tw, sy.u0 * th, (sx.u1 - sx.u0) * tw, (sy.u1 - sy.u0) * th};
      painter.Quad(texture, src, piece, c, flipX, flipY);
    }
  }
}

}  // namespace engine::ui
