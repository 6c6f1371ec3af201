// Font loading: the fallback chain, per-glyph fallback, and a clear error when nothing loads.
#include <unistd.h>

#include <fstream>

#include "unit/text/TextFixture.h"

using namespace engine::text;
using texttest::Glyphs;
using texttest::NotoArabic;
using texttest::NotoLatin;

namespace {

// Checks how a FontLibrary builds a chain from a list of paths, how layout picks a face for each
// glyph, and what is reported when no path loads. TempDir supplies real paths to absent, garbage
// and empty files and removes them when the test ends. Tests that count messages open a log
// Capture before loading, because loading is what writes them. A chain has to be set before
// LayoutText runs, since layout takes its faces from there.
class TempDir {
public:
  // The process id keeps test programs running side by side apart. Two TempDirs alive in one
  // process would share this path, and the first to go would delete it for both, so a test holds
  // one at a time.
  TempDir() : path_(std::filesystem::temp_directory_path() / ("lashkar-text-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name, const std::string& content) const {
    const auto p = path_ / name;
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the path is handed out.
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  std::string str() const { return path_.string(); }

private:
  std::filesystem::path path_;
};

TEST(FontChain, AMissingFontLogsOneLineAndTheNextOneLoads) {
  TempDir dir;
  const std::string missing = dir.str() + "/Missing.ttf";
  const std::string notAFont = dir.File("Broken.ttf", "this is not a font");
  for (const auto& bad : {missing, notAFont, dir.File("Empty.ttf", "")}) {
    // A fresh library and capture for each bad path, so the counts below belong to that path
    // alone.
    FontLibrary fonts;
    engine::log::Capture log;
    ASSERT_TRUE(fonts.SetChain(FontWeight::Regular, {bad, NotoArabic()}));
    EXPECT_EQ(log.lines().size(), 1u) << bad;
    EXPECT_EQ(log.Count(bad), 1u) << bad;
    ASSERT_EQ(fonts.chain(FontWeight::Regular).faces.size(), 1u);
    EXPECT_EQ(fonts.chain(FontWeight::Regular).primary()->path(), NotoArabic());
  }
}

TEST(FontChain, DefaultsWithoutVazirmatnFallBackToNoto) {
  // An empty directory makes both Vazirmatn files fail, whether or not the machine has them
  // elsewhere.
  TempDir empty;
  FontLibrary fonts;
  engine::log::Capture log;
  ASSERT_TRUE(fonts.LoadDefaults(empty.str()));
  EXPECT_EQ(log.lines().size(), 2u);  // Vazirmatn regular and bold, one line each
  EXPECT_EQ(log.Count("Vazirmatn-Regular.ttf"), 1u);
  EXPECT_EQ(log.Count("Vazirmatn-Bold.ttf"), 1u);
  EXPECT_EQ(fonts.chain(FontWeight::Regular).primary()->path(), NotoArabic());

  TextStyle style;
  const auto layout = LayoutText(fonts, nullptr, "سطح 12", style);
  ASSERT_TRUE(layout.ok());
  // Glyph 0 is a font's missing-glyph box.
  for (const auto& g : Glyphs(layout)) EXPECT_NE(g.glyph, 0u);
}

TEST(FontChain, NothingLoadableIsAClearErrorNotACrash) {
  TempDir dir;
  FontLibrary fonts;
  engine::log::Capture log;
  EXPECT_FALSE(fonts.SetChain(FontWeight::Regular, {dir.str() + "/A.ttf", dir.File("B.ttf", "junk")}));
  EXPECT_FALSE(fonts.ok());
  EXPECT_NE(fonts.error().find("A.ttf"), std::string::npos) << fonts.error();
  EXPECT_NE(fonts.error().find("B.ttf"), std::string::npos) << fonts.error();
  EXPECT_EQ(log.Count(fonts.error()), 1u);

  GlyphAtlas atlas;
  // The atlas is passed in to show that a failed layout adds no page to it.
  const auto layout = LayoutText(fonts, &atlas, "سلام", TextStyle{});
  EXPECT_FALSE(layout.ok());
  EXPECT_NE(layout.error.find("no regular font"), std::string::npos) << layout.error;
  EXPECT_EQ(layout.glyphCount(), 0u);
  EXPECT_TRUE(atlas.pages().empty());
  EXPECT_FALSE(fonts.SetChain(FontWeight::Bold, {}));
}

TEST(FontChain, BoldWithoutABoldFaceUsesTheRegularChain) {
  FontLibrary fonts;
  engine::log::Capture log;
  ASSERT_TRUE(fonts.SetChain(FontWeight::Regular, {NotoArabic()}));
  EXPECT_FALSE(fonts.SetChain(FontWeight::Bold, {"/nonexistent/Bold.ttf"}));
  TextStyle style;
  style.bold = true;
  const auto layout = LayoutText(fonts, nullptr, "سلام", style);
  ASSERT_TRUE(layout.ok());
  EXPECT_EQ(Glyphs(layout)[0].face->path(), NotoArabic());
}

TEST(FontChain, GlyphsThePrimaryFaceLacksComeFromTheNextFace) {
  // Noto Sans Arabic has no Latin letters; Noto Sans supplies them.
  const std::string s = "بازیکن Ali برد";
  const std::size_t latin = s.find("Ali");
  FontLibrary fonts;
  ASSERT_TRUE(fonts.SetChain(FontWeight::Regular, {NotoArabic(), NotoLatin()}));
  const auto layout = LayoutText(fonts, nullptr, s, TextStyle{});
  for (const auto& g : Glyphs(layout)) {
    EXPECT_NE(g.glyph, 0u) << "byte " << g.cluster;
    // A cluster is a byte offset. The six Persian letters take 12 bytes and the space one, so
    // "Ali" covers bytes 13 to 15; the spaces around it are expected from the Arabic face.
    const bool isLatin = g.cluster >= latin && g.cluster < latin + 3;
    EXPECT_EQ(g.face->path(), isLatin ? NotoLatin() : NotoArabic()) << "byte " << g.cluster;
  }
  // Without the fallback face the same letters are missing-glyph boxes.
  FontLibrary arabicOnly;
  ASSERT_TRUE(arabicOnly.SetChain(FontWeight::Regular, {NotoArabic()}));
  const auto bare = LayoutText(arabicOnly, nullptr, s, TextStyle{});
  for (const auto& g : Glyphs(bare))
    if (g.cluster >= latin && g.cluster < latin + 3) {
      EXPECT_EQ(g.glyph, 0u);
    }
}

}  // namespace
