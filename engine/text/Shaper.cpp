#include "engine/text/Shaper.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>

namespace engine::text {
namespace {

bool IsWeakScript(hb_script_t s) {
  return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

// Shapes [begin, end) with chain.faces[faceIndex]; stretches of missing glyphs are shaped again
// with the next face in the chain, so a Latin name inside Noto Sans Arabic text still shows.
std::vector<ShapedGlyph> ShapeWithFallback(const FontChain& chain, std::size_t faceIndex, int pixelSize,
                                           const std::vector<char32_t>& text, std::uint32_t begin,
                                           std::uint32_t end, hb_direction_t dir, hb_script_t script,
                                           hb_language_t language) {
  const FontFace* face = chain.faces[faceIndex];
  // One buffer for every run (main thread only); glyphs are copied out before any recursion.
  static hb_buffer_t* buf = hb_buffer_create();
  hb_buffer_clear_contents(buf);
  // The whole paragraph is context, so letters at a run's edge take the forms their neighbours call for.
  hb_buffer_add_utf32(buf, reinterpret_cast<const std::uint32_t*>(text.data()), static_cast<int>(text.size()), begin,
                      static_cast<int>(end - begin));
  hb_buffer_set_direction(buf, dir);
  hb_buffer_set_script(buf, script);
  hb_buffer_set_language(buf, language);
  hb_shape(face->hbFont(pixelSize), buf, nullptr, 0);

  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
  std::vector<ShapedGlyph> out;
  out.reserve(count);
  for (unsigned i = 0; i < count; ++i)
    out.push_back({face, info[i].codepoint, info[i].cluster, pos[i].x_advance / 64.f, pos[i].x_offset / 64.f,
                   pos[i].y_offset / 64.f});
  if (faceIndex + 1 >= chain.faces.size()) return out;

  // Clusters are monotonic (ascending for LTR, descending for RTL), so a cluster's glyphs are adjacent.
  auto clusterEnd = [&](std::uint32_t cluster) {
    std::uint32_t next = end;
    for (const auto& g : out)
      if (g.cluster > cluster && g.cluster < next) next = g.cluster;
    return next;
  };
  std::vector<ShapedGlyph> result;
  result.reserve(out.size());
  for (std::size_t i = 0; i < out.size();) {
    if (out[i].glyph != 0) {
      result.push_back(out[i++]);
      continue;
    }
    std::size_t j = i;
    std::uint32_t lo = out[i].cluster, hi = out[i].cluster;
    while (j < out.size() && (out[j].glyph == 0 || out[j].cluster == out[j - (j > i ? 1 : 0)].cluster)) {
      lo = std::min(lo, out[j].cluster);
      hi = std::max(hi, out[j].cluster);
      ++j;
    }
    auto sub = ShapeWithFallback(chain, faceIndex + 1, pixelSize, text, lo, clusterEnd(hi), dir, script, language);
    result.insert(result.end(), sub.begin(), sub.end());
    i = j;
  }
  return result;
}

}  // namespace

Paragraph::Paragraph(std::vector<char32_t> text, BaseDirection direction) : text_(std::move(text)) {
  const auto n = static_cast<FriBidiStrIndex>(text_.size());
  FriBidiParType base = direction == BaseDirection::RightToLeft ? FRIBIDI_PAR_RTL
                        : direction == BaseDirection::LeftToRight ? FRIBIDI_PAR_LTR
                                                                  : FRIBIDI_PAR_WRTL;
  bool resolved = false;
  if (n > 0) {
    std::vector<FriBidiCharType> types(text_.size());
    std::vector<FriBidiBracketType> brackets(text_.size());
    std::vector<FriBidiLevel> levels(text_.size());
    const auto* str = reinterpret_cast<const FriBidiChar*>(text_.data());
    fribidi_get_bidi_types(str, n, types.data());
    fribidi_get_bracket_types(str, n, types.data(), brackets.data());
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) != 0) {
      levels_.assign(levels.begin(), levels.end());
      resolved = true;
    }
  }
  if (base == FRIBIDI_PAR_WRTL || base == FRIBIDI_PAR_ON) base = FRIBIDI_PAR_RTL;
  if (base == FRIBIDI_PAR_WLTR) base = FRIBIDI_PAR_LTR;
  baseLevel_ = FRIBIDI_IS_RTL(base) ? 1 : 0;
  if (!resolved) levels_.assign(text_.size(), baseLevel_);  // no bidi data: the whole text at paragraph level
}

std::vector<ShapedRun> Paragraph::Shape(const FontChain& chain, int pixelSize, const std::string& language,
                                        std::uint32_t begin, std::uint32_t end) const {
  std::vector<ShapedRun> runs;
  end = std::min<std::uint32_t>(end, static_cast<std::uint32_t>(text_.size()));
  if (chain.empty() || begin >= end || pixelSize <= 0) return runs;

  // Scripts per code point; digits, spaces and marks take the script of the letters around them.
  hb_unicode_funcs_t* ufuncs = hb_unicode_funcs_get_default();
  std::vector<hb_script_t> scripts(end - begin);
  for (std::uint32_t i = begin; i < end; ++i) scripts[i - begin] = hb_unicode_script(ufuncs, text_[i]);

  const hb_language_t fa = hb_language_from_string(language.c_str(), -1);
  const hb_language_t latin = hb_language_from_string("en", -1);
  for (std::uint32_t i = begin; i < end;) {
    const std::uint8_t level = levels_[i];
    std::uint32_t j = i;
    hb_script_t script = HB_SCRIPT_COMMON;
    for (; j < end && levels_[j] == level; ++j) {
      const hb_script_t s = scripts[j - begin];
      if (IsWeakScript(s)) continue;
      if (IsWeakScript(script)) script = s;
      else if (s != script) break;
    }
    const bool rtl = (level & 1) != 0;
    if (IsWeakScript(script)) script = rtl ? HB_SCRIPT_ARABIC : HB_SCRIPT_LATIN;
    ShapedRun run;
    run.begin = i;
    run.end = j;
    run.level = level;
    run.glyphs = ShapeWithFallback(chain, 0, pixelSize, text_, i, j, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR,
                                   script, script == HB_SCRIPT_ARABIC ? fa : latin);
    for (const auto& g : run.glyphs) run.advance += g.advance;
    runs.push_back(std::move(run));
    i = j;
  }
  return runs;
}

std::vector<ShapedRun> VisualOrder(std::vector<ShapedRun> runs) {
  if (runs.empty()) return runs;
  std::uint8_t highest = 0, lowestOdd = 255;
  for (const auto& r : runs) {
    highest = std::max(highest, r.level);
    if (r.level & 1) lowestOdd = std::min(lowestOdd, r.level);
  }
  // From the highest level down to the lowest odd level, reverse every stretch at or above it.
  for (int level = highest; level >= lowestOdd && level > 0; --level) {
    for (std::size_t i = 0; i < runs.size();) {
      if (runs[i].level < level) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < runs.size() && runs[j].level >= level) ++j;
      std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
  return runs;
}

}  // namespace engine::text
