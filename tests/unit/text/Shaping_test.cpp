// Persian letters join, lines run right to left, and Latin digits and names keep their order.
#include <hb.h>

#include "unit/text/TextFixture.h"

using namespace engine::text;
using texttest::AtCluster;
using texttest::Glyphs;

namespace {

class Shaping : public texttest::TextTest {
protected:
  // Byte offsets of each character of a UTF-8 word.
  static std::vector<std::size_t> CharOffsets(const std::string& s) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < s.size(); ++i)
      if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.push_back(i);
    return out;
  }
  // Horizontal extent of the glyphs that show bytes [begin, begin + len).
  struct Span {
    float left = 1e9f, right = -1e9f;
  };
  static Span SpanOf(const TextLayout& l, std::size_t begin, std::size_t len) {
    Span s;
    for (const auto& g : Glyphs(l))
      if (g.cluster >= begin && g.cluster < begin + len) {
        s.left = std::min(s.left, g.x);
        s.right = std::max(s.right, g.x + g.advance);
      }
    return s;
  }
};

enum class Form { Joined, Isolated };
struct JoinCase {
  const char* word;
  std::vector<Form> forms;  // per letter, in logical order
};

TEST_F(Shaping, LettersTakeTheirJoinedFormsAndNonJoinersStayIsolated) {
  const std::vector<JoinCase> cases = {
      {"سلام", {Form::Joined, Form::Joined, Form::Joined, Form::Isolated}},  // lam-alef; mim follows alef
      {"سطح", {Form::Joined, Form::Joined, Form::Joined}},
      {"کتاب", {Form::Joined, Form::Joined, Form::Joined, Form::Isolated}},
      {"دوست", {Form::Isolated, Form::Isolated, Form::Joined, Form::Joined}},  // dal and vav never join forward
  };
  for (const auto& c : cases) {
    const std::string word = c.word;
    const auto layout = Lay(word);
    const auto offsets = CharOffsets(word);
    ASSERT_EQ(offsets.size(), c.forms.size()) << word;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      const std::size_t next = i + 1 < offsets.size() ? offsets[i + 1] : word.size();
      const std::string letter = word.substr(offsets[i], next - offsets[i]);
      const auto isolated = Lay(letter);
      ASSERT_EQ(isolated.glyphCount(), 1u) << letter;
      const auto shown = AtCluster(layout, offsets[i]);
      if (c.forms[i] == Form::Isolated) {
        ASSERT_EQ(shown.size(), 1u) << word << " letter " << i;
        EXPECT_EQ(shown[0].glyph, Glyphs(isolated)[0].glyph) << word << " letter " << i << " should stay isolated";
      } else {
        // A joined letter either has its own contextual glyph or was merged into a ligature.
        for (const auto& g : shown)
          EXPECT_NE(g.glyph, Glyphs(isolated)[0].glyph) << word << " letter " << i << " should be joined";
      }
    }
  }
}

TEST_F(Shaping, FirstLetterOfAPersianWordIsDrawnRightmost) {
  for (const std::string word : {"سلام", "بازیکن", "لشکر", "دوست"}) {
    const auto glyphs = Glyphs(Lay(word));
    ASSERT_FALSE(glyphs.empty());
    // Left to right on screen, the clusters count down: the logical start is at the right end.
    EXPECT_EQ(glyphs.back().cluster, 0u) << word;
    for (std::size_t i = 1; i < glyphs.size(); ++i) {
      EXPECT_GT(glyphs[i].x, glyphs[i - 1].x) << word;
      EXPECT_LE(glyphs[i].cluster, glyphs[i - 1].cluster) << word;
    }
  }
}

TEST_F(Shaping, LayoutPlacesExactlyTheGlyphsHarfBuzzGives) {
  const FontFace* face = text.fonts().chain(FontWeight::Regular).primary();
  ASSERT_NE(face, nullptr);
  hb_blob_t* blob = hb_blob_create_from_file(face->path().c_str());
  hb_face_t* hbFace = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(hbFace);
  hb_font_set_scale(font, style.pixelSize * 64, style.pixelSize * 64);

  for (const std::string word : {"سلام", "بازیکن", "لشکر", "مبارزه"}) {
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, word.c_str(), static_cast<int>(word.size()), 0, -1);
    hb_buffer_set_direction(buf, HB_DIRECTION_RTL);
    hb_buffer_set_script(buf, HB_SCRIPT_ARABIC);
    hb_buffer_set_language(buf, hb_language_from_string("fa", -1));
    hb_shape(font, buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);

    const auto placed = Glyphs(Lay(word));
    ASSERT_EQ(placed.size(), n) << word;
    // HarfBuzz lists an RTL run in display order, so its first glyph is our leftmost one and its
    // last glyph (the word's first letter) our rightmost.
    float pen = placed[0].x - pos[0].x_offset / 64.f;
    for (unsigned i = 0; i < n; ++i) {
      EXPECT_EQ(placed[i].face, face);
      EXPECT_EQ(placed[i].glyph, info[i].codepoint) << word << " glyph " << i;
      EXPECT_EQ(placed[i].cluster, info[i].cluster) << word << " glyph " << i;
      EXPECT_NEAR(placed[i].x, pen + pos[i].x_offset / 64.f, 0.01f) << word << " glyph " << i;
      pen += pos[i].x_advance / 64.f;
    }
    hb_buffer_destroy(buf);
  }
  hb_font_destroy(font);
  hb_face_destroy(hbFace);
  hb_blob_destroy(blob);
}

struct MixedCase {
  const char* text;
  BaseDirection direction;
  std::vector<const char*> rightToLeft;  // the line's pieces as seen from the right edge
};

TEST_F(Shaping, DigitsAndLatinNamesKeepTheirOrderInsideAPersianLine) {
  const std::vector<MixedCase> cases = {
      {"سطح 12 از 30", BaseDirection::RightToLeft, {"سطح", "12", "از", "30"}},
      {"بازیکن Ali برد", BaseDirection::RightToLeft, {"بازیکن", "Ali", "برد"}},
      {"12 سطح", BaseDirection::RightToLeft, {"12", "سطح"}},
      {"سکه: 1500", BaseDirection::RightToLeft, {"سکه", "1500"}},
      {"12 سطح", BaseDirection::LeftToRight, {"سطح", "12"}},
      {"Level 3 سطح", BaseDirection::Auto, {"سطح", "3", "Level"}},
      {"سطح Level 3", BaseDirection::Auto, {"سطح", "Level 3"}},
  };
  for (const auto& c : cases) {
    const std::string s = c.text;
    style.direction = c.direction;
    const auto layout = Lay(s);
    for (const auto& g : Glyphs(layout)) EXPECT_NE(g.glyph, 0u) << s << ": a glyph is missing";
    float previousLeft = 1e9f;
    for (const std::string piece : c.rightToLeft) {
      const std::size_t at = s.find(piece);
      ASSERT_NE(at, std::string::npos);
      const Span span = SpanOf(layout, at, piece.size());
      EXPECT_LE(span.right, previousLeft + 0.01f) << s << ": \"" << piece << "\" is out of place";
      previousLeft = span.left;
      if (static_cast<unsigned char>(piece[0]) < 0x80) {
        // Latin and digits read left to right: each character right of the one before.
        float lastX = -1e9f;
        for (std::size_t i = 0; i < piece.size(); ++i) {
          if (piece[i] == ' ') continue;
          const auto g = AtCluster(layout, at + i);
          ASSERT_EQ(g.size(), 1u) << s << " byte " << at + i;
          EXPECT_GT(g[0].x, lastX) << s << ": \"" << piece << "\" reversed";
          lastX = g[0].x;
        }
      }
    }
  }
}

TEST_F(Shaping, AutoDirectionFollowsTheFirstStrongLetterAndDefaultsToRightToLeft) {
  style.direction = BaseDirection::Auto;
  EXPECT_FALSE(Lay("Level 3 سطح").lines[0].rtl);
  EXPECT_TRUE(Lay("سطح Level 3").lines[0].rtl);
  EXPECT_TRUE(Lay("1500").lines[0].rtl);
}

TEST_F(Shaping, DefaultChainPrefersVazirmatn) {
  if (!texttest::HaveVazirmatn()) GTEST_SKIP() << "Vazirmatn is not installed in " << texttest::FontsDir();
  EXPECT_NE(text.fonts().chain(FontWeight::Regular).primary()->path().find("Vazirmatn-Regular.ttf"), std::string::npos);
  EXPECT_NE(text.fonts().chain(FontWeight::Bold).primary()->path().find("Vazirmatn-Bold.ttf"), std::string::npos);
  // Vazirmatn carries Latin as well: a mixed line needs no fallback face.
  for (const auto& g : Glyphs(Lay("بازیکن Ali 12")))
    EXPECT_EQ(g.face, text.fonts().chain(FontWeight::Regular).primary());
}

}  // namespace
