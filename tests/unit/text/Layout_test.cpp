// Lines: wrapping at a width, explicit breaks, spacing, alignment inside a box.
#include "unit/text/TextFixture.h"

using namespace engine::text;
using engine::Rect;
using engine::Vec2;
using texttest::Glyphs;

namespace {

// Lays out strings through the fixture's Lay and checks the lines that come back: their byte
// ranges in the source, their glyph positions and their baselines. LineText turns a line's range
// back into text, while LeftEdge and RightEdge measure what is drawn. The fixture's style keeps
// its values from one Lay to the next within a test, so a loop sets the fields it varies before
// each call; every test starts with a new fixture.
class Layout : public texttest::TextTest {
protected:
  // The characters a line shows, taken from the source string.
  static std::string LineText(const std::string& s, const TextLine& line) {
    // The range is in bytes and `end` is exclusive: 0 to 12 gives six Persian letters of two bytes
    // each.
    return s.substr(line.begin, line.end - line.begin);
  }
  static float RightEdge(const TextLine& line) {
    // Starts far below any real position so that the first glyph replaces it. A line without
    // glyphs returns this value, so call it only on lines that show something.
    float r = -1e9f;
    for (const auto& g : line.glyphs) r = std::max(r, g.x + g.advance);
    return r;
  }
  static float LeftEdge(const TextLine& line) {
    float l = 1e9f;
    for (const auto& g : line.glyphs) l = std::min(l, g.x);
    return l;
  }
};

const std::string kSentence = "سربازان خود را ادغام کنید تا سربازی قوی تر بسازید و به نبرد بروید";

TEST_F(Layout, WrapsAtSpacesWithinTheWidthAndKeepsEveryWordInOrder) {
  const float widths[] = {150, 260, 420};
  for (float width : widths) {
    style.maxWidth = width;
    const auto layout = Lay(kSentence);
    ASSERT_TRUE(layout.ok());
    EXPECT_GT(layout.lines.size(), 1u) << width;
    // The space at a break belongs to neither line, so putting one back between lines must give
    // the sentence again. A lost, repeated or moved word would show up here.
    std::string joined;
    for (const auto& line : layout.lines) {
      EXPECT_LE(line.width, width) << width << ": " << LineText(kSentence, line);
      const std::string t = LineText(kSentence, line);
      EXPECT_NE(t.front(), ' ');
      EXPECT_NE(t.back(), ' ');
      joined += (joined.empty() ? "" : " ") + t;
      // Every glyph of the line belongs to the line's own characters.
      for (const auto& g : line.glyphs) {
        EXPECT_GE(g.cluster, line.begin);
        EXPECT_LT(g.cluster, line.end);
      }
    }
    EXPECT_EQ(joined, kSentence) << width;
    // The sentence starts at the right end of the first line.
    const auto& first = layout.lines[0];
    // Glyphs are stored left to right, so the sentence's first letter, at byte 0, comes last.
    EXPECT_EQ(first.glyphs.back().cluster, 0u);
  }
}

TEST_F(Layout, LinesFillGreedily) {
  style.maxWidth = 260;
  const auto layout = Lay(kSentence);
  ASSERT_GT(layout.lines.size(), 1u);
  // Each line but the last would overflow with the next line's first word added.
  TextStyle probe = style;
  // Zero lifts the width limit, so the longer text is measured on a single line.
  probe.maxWidth = 0;
  for (std::size_t i = 0; i + 1 < layout.lines.size(); ++i) {
    const auto& next = layout.lines[i + 1];
    std::string nextText = LineText(kSentence, next);
    // If the next line is a single word, find returns npos and substr takes the whole line.
    const std::string firstWord = nextText.substr(0, nextText.find(' '));
    const std::string longer = LineText(kSentence, layout.lines[i]) + " " + firstWord;
    EXPECT_GT(text.Layout(longer, probe).size.x, style.maxWidth) << longer;
  }
}

TEST_F(Layout, AWordWiderThanTheLineGetsALineOfItsOwn) {
  style.maxWidth = 40;
  const std::string s = "سربازان قوی";
  const auto layout = Lay(s);
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_EQ(LineText(s, layout.lines[0]), "سربازان");
  // The width limit gives way here: a word is not split to fit.
  EXPECT_GT(layout.lines[0].width, 40.f);
  EXPECT_EQ(LineText(s, layout.lines[1]), "قوی");
}

TEST_F(Layout, NewlinesBreakParagraphsAndLineSpacingScalesThePitch) {
  // Two newlines make three lines, the middle one empty. It still takes a full pitch.
  const std::string s = "سطح 12\n\nاز 30";
  for (float spacing : {1.f, 1.5f}) {
    style.lineSpacing = spacing;
    const auto layout = Lay(s);
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_EQ(LineText(s, layout.lines[0]), "سطح 12");
    EXPECT_TRUE(layout.lines[1].glyphs.empty());
    EXPECT_EQ(LineText(s, layout.lines[2]), "از 30");
    const float pitch =
        text.fonts().chain(FontWeight::Regular).primary()->Metrics(style.pixelSize).lineHeight() * spacing;
    EXPECT_NEAR(layout.lines[1].baseline - layout.lines[0].baseline, pitch, 0.01f);
    EXPECT_NEAR(layout.lines[2].baseline - layout.lines[1].baseline, pitch, 0.01f);
    // Spacing stretches only the distances between baselines. The height adds the ascender above
    // the first baseline and the part below the last one; the descender is negative, so
    // subtracting it adds to the height.
    EXPECT_NEAR(layout.size.y, layout.lines[2].baseline - layout.lines[0].baseline +
                                   text.fonts().chain(FontWeight::Regular).primary()->Metrics(style.pixelSize).ascender -
                                   text.fonts().chain(FontWeight::Regular).primary()->Metrics(style.pixelSize).descender,
                0.01f);
  }
}

struct AlignCase {
  HAlign h;
  VAlign v;
};

TEST_F(Layout, AlignsEachLineInsideTheBox) {
  const std::string s = "سربازان خود را\nادغام کنید";
  style.box = {600, 300};
  const std::vector<AlignCase> cases = {{HAlign::Left, VAlign::Top},     {HAlign::Center, VAlign::Middle},
                                        {HAlign::Right, VAlign::Bottom}, {HAlign::Right, VAlign::Top},
                                        {HAlign::Left, VAlign::Bottom}};
  const FontMetrics m = text.fonts().chain(FontWeight::Regular).primary()->Metrics(style.pixelSize);
  for (const auto& c : cases) {
    style.align = c.h;
    style.verticalAlign = c.v;
    const auto layout = Lay(s);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.box, Vec2(600, 300));
    for (const auto& line : layout.lines) {
      const float left = LeftEdge(line), right = RightEdge(line);
      switch (c.h) {
        case HAlign::Left: EXPECT_NEAR(left, 0, 0.5f); break;
        case HAlign::Right: EXPECT_NEAR(right, 600, 0.5f); break;
        // Centred means equal margins: with the left edge at 100, the right edge must be at 500.
        case HAlign::Center: EXPECT_NEAR(left, 600 - right, 0.5f); break;
      }
    }
    // y grows downwards, so the top of the text is its first baseline minus the ascender, and the
    // bottom is the last baseline minus the negative descender.
    const float top = layout.lines.front().baseline - m.ascender;
    const float bottom = layout.lines.back().baseline - m.descender;
    switch (c.v) {
      case VAlign::Top: EXPECT_NEAR(top, 0, 0.01f); break;
      case VAlign::Middle: EXPECT_NEAR(top, 300 - bottom, 0.01f); break;
      case VAlign::Bottom: EXPECT_NEAR(bottom, 300, 0.01f); break;
    }
  }
}

TEST_F(Layout, PixelSizeScalesTheText) {
  style.pixelSize = 20;
  const auto small = Lay(kSentence);
  style.pixelSize = 40;
  const auto large = Lay(kSentence);
  EXPECT_NEAR(large.size.x / small.size.x, 2.f, 0.1f);
  EXPECT_NEAR(large.size.y / small.size.y, 2.f, 0.1f);
}

TEST_F(Layout, BoldUsesTheBoldChain) {
  style.bold = true;
  const auto bold = Lay("سلام");
  ASSERT_FALSE(bold.lines[0].glyphs.empty());
  // Compares the face pointers, so a bold style that fell back to the regular chain would fail.
  EXPECT_EQ(bold.lines[0].glyphs[0].face, text.fonts().chain(FontWeight::Bold).primary());
  EXPECT_NE(bold.lines[0].glyphs[0].face, text.fonts().chain(FontWeight::Regular).primary());
}

TEST_F(Layout, BrokenUtf8AndEmptyTextLayOutSafely) {
  // 0xFF never occurs in UTF-8, 0xC3 needs a second byte that "1" is not, and the last two bytes
  // begin a three-byte character that is cut off. The pieces are joined with + because a hex
  // escape would otherwise swallow the digits after it.
  const std::string broken = std::string("سطح") + "\xff\xc3" + "12" + "\xe2\x82";  // stray and truncated bytes
  const auto layout = Lay(broken);
  ASSERT_TRUE(layout.ok());
  // Three letters and two digits must survive; how many glyphs the bad bytes add is left open.
  EXPECT_GE(layout.glyphCount(), 5u);
  // A cluster past the end could not be used to index the source string.
  for (const auto& g : Glyphs(layout)) EXPECT_LT(g.cluster, broken.size());

  const auto empty = Lay("");
  EXPECT_TRUE(empty.ok());
  EXPECT_EQ(empty.glyphCount(), 0u);
  EXPECT_EQ(empty.size.x, 0.f);
}

}  // namespace
