/*
 * Follows sprites from SVG sources to pixels: a build tool packs drawings into page images and an
 * atlas.json, SpriteAtlas loads both, and a TextureRegistry holds the pages. The loader tests
 * write their pages and JSON by hand, while the tool tests run the built program and load its
 * output through the same loader. The tool and the game's own atlas must therefore have been built
 * before these tests run. The last test leaves the atlas out and checks how the registry gives up
 * a texture's pixels and reads them back from its file.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"

// Handed to posix_spawn so the tool runs with the environment of the test process.
extern char** environ;

using namespace engine;
using namespace engine::render;
namespace fs = std::filesystem;

namespace {

// Owns a directory for the length of a test and deletes it with everything in it. The name joins
// the process id and a counter, so test processes running side by side, or two objects in one
// process, do not share a directory.
class TempDir {
public:
  TempDir() {
    static int n = 0;
    path_ = fs::temp_directory_path() / ("lashkar-atlas-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    // A process id can come round again, so leftovers of an earlier run under the same name are
    // cleared first.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  void Write(const std::string& rel, const std::string& text) const {
    // Creates the folders on the way, so a name such as "src/fx/blue.svg" works without
    // preparation.
    fs::create_directories((path_ / rel).parent_path());
    std::ofstream(path_ / rel, std::ios::binary) << text;
  }

private:
  fs::path path_;
};

// Saves an opaque white page of the given size. A failing ASSERT leaves just this helper; the
// calling test is marked as failed but goes on.
void WritePage(const fs::path& file, int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  // The cast comes first so the whole product is computed in size_t; a 64 by 32 page takes 8192
  // bytes.
  img.rgba.assign(size_t(w) * h * 4, 255);
  ASSERT_TRUE(SavePng(file.string(), img));
}

TEST(SpriteAtlas, LoadsSpritesWithTheirPageRectPivotAndPpu) {
  TempDir dir;
  WritePage(dir.path() / "atlas-0.png", 64, 32);
  WritePage(dir.path() / "atlas-1.png", 16, 16);
  dir.Write("atlas.json", R"({"pages": ["atlas-0.png", "atlas-1.png"], "sprites": {
      "ui/coin": {"page": 0, "x": 2, "y": 4, "w": 20, "h": 10, "pivot": [0.5, 0], "ppu": 50},
      "fx/spark": {"page": 1, "x": 0, "y": 0, "w": 16, "h": 16}}})");
  TextureRegistry textures;
  SpriteAtlas atlas;
  std::string error;
  ASSERT_TRUE(atlas.Load(dir.path().string(), &error, textures)) << error;
  EXPECT_EQ(atlas.size(), 2u);
  ASSERT_TRUE(atlas.Has("ui/coin"));
  const Sprite coin = atlas.Get("ui/coin");
  EXPECT_EQ(coin.name, "ui/coin");
  EXPECT_EQ(coin.region, Rect(2, 4, 20, 10));
  EXPECT_EQ(coin.pivot, Vec2(0.5f, 0));
  EXPECT_FLOAT_EQ(coin.pixelsPerUnit, 50);
  // Size in pixels divided by pixels per unit: 20 / 50 = 0.4 and 10 / 50 = 0.2.
  EXPECT_EQ(coin.worldSize(), Vec2(0.4f, 0.2f));
  EXPECT_EQ(textures.Width(coin.texture), 64);
  const Sprite spark = atlas.Get("fx/spark");
  // The sprites lie on different pages, and each page is a texture of its own.
  EXPECT_NE(spark.texture, coin.texture);
  EXPECT_EQ(textures.Width(spark.texture), 16);
  EXPECT_FLOAT_EQ(spark.pixelsPerUnit, 100);  // the default
  EXPECT_EQ(spark.pivot, Vec2(0.5f, 0.5f));
}

TEST(SpriteAtlas, MissingSpriteIsAnErrorNamingIt) {
  SpriteAtlas atlas;
  TextureRegistry textures;
  // With an empty page list no image has to be read, so the directory need not exist.
  ASSERT_TRUE(atlas.LoadJson(R"({"pages": [], "sprites": {}})", "/nowhere", nullptr, textures));
  log::Capture logs;
  EXPECT_FALSE(atlas.Has("soldier/archer_3"));
  EXPECT_FALSE(atlas.Find("soldier/archer_3").has_value());
  // Get hands back an invalid sprite and logs the name instead of failing hard, so a caller can go
  // on without the picture.
  const Sprite s = atlas.Get("soldier/archer_3");
  EXPECT_FALSE(s.valid());
  EXPECT_TRUE(logs.Contains("soldier/archer_3")) << (logs.lines().empty() ? "" : logs.lines()[0]);
}

struct BrokenCase {
  const char* json;
  const char* mentions;  // what the error must name besides the file
};

TEST(SpriteAtlas, BrokenFilesGiveAnErrorNamingFileAndKey) {
  TempDir dir;
  WritePage(dir.path() / "atlas-0.png", 8, 8);
  // The rows go from faults of the whole file to faults of one sprite, which the error names by
  // its path, such as sprites.a.w for the missing width. Page 3 is out of range because a single
  // page is listed.
  const BrokenCase cases[] = {
      {"{not json", "not a JSON object"},
      {R"({"sprites": {}})", "pages"},
      {R"({"pages": ["atlas-0.png"]})", "sprites"},
      {R"({"pages": ["atlas-0.png"], "sprites": {"a": {"page": 0, "x": 0, "y": 0, "h": 4}}})", "sprites.a.w"},
      {R"({"pages": ["atlas-0.png"], "sprites": {"a": {"page": 0, "x": "0", "y": 0, "w": 4, "h": 4}}})", "sprites.a.x"},
      {R"({"pages": ["atlas-0.png"], "sprites": {"a": {"page": 3, "x": 0, "y": 0, "w": 4, "h": 4}}})", "sprites.a.page"},
      {R"({"pages": ["atlas-0.png"], "sprites": {"a": {"page": 0, "x": 0, "y": 0, "w": 4, "h": 4, "pivot": 1}}})", "sprites.a.pivot"},
      {R"({"pages": ["gone.png"], "sprites": {}})", "pages[0]"},
  };
  for (const auto& c : cases) {
    dir.Write("atlas.json", c.json);
    // A new registry for each row, so the count below belongs to this load alone.
    TextureRegistry textures;
    SpriteAtlas atlas;
    std::string error;
    EXPECT_FALSE(atlas.Load(dir.path().string(), &error, textures)) << c.json;
    EXPECT_NE(error.find("atlas.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    // Where atlas-0.png is listed, the page itself is good and the fault lies elsewhere, so a page
    // already loaded by then has to be taken out again.
    EXPECT_EQ(textures.size(), 0u) << "a failed load leaves no textures behind: " << c.json;
  }
  std::string error;
  SpriteAtlas atlas;
  EXPECT_FALSE(atlas.Load((dir.path() / "missing").string(), &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

// ---- the build-time tool ----

struct ToolRun {
  // Stays -1 when the tool could not be started or was ended by a signal, so it cannot be mistaken
  // for success.
  int exitCode = -1;
  std::string errors;
};

// Runs the tool on a source and an output folder, waits for it, and returns its exit code with
// what it wrote to stderr. The log lies beside the output folder, not in it, so that it does not
// mix with the tool's own files.
ToolRun RunAtlasTool(const fs::path& src, const fs::path& out) {
  const std::string tool = std::string(LASHKAR_BINARY_DIR) + "/tools/atlas/lashkar-atlas";
  const fs::path log = out.parent_path() / "tool-stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Sends descriptor 2 to a file. With a pipe, a talkative tool could block on a full buffer while
  // this side sits in waitpid.
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> args{tool, src.string(), out.string()};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must therefore stay alive and unchanged
  // until the spawn. The null added after the loop marks the end of the list.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ToolRun run;
  pid_t pid = 0;
  // posix_spawn returns an error number rather than setting errno, so zero means the process was
  // started.
  if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(log);
  std::stringstream s;
  s << in.rdbuf();
  run.errors = s.str();
  return run;
}

TEST(AtlasTool, RasterisesAndPacksSvgsFromSubfolders) {
  ASSERT_TRUE(fs::exists(std::string(LASHKAR_BINARY_DIR) + "/tools/atlas/lashkar-atlas")) << "build lashkar-atlas first";
  TempDir dir;
  dir.Write("src/red.svg",
            R"(<?xml version="1.0"?><!-- a comment --><svg xmlns="http://www.w3.org/2000/svg" width="24" height="16">)"
            R"(<rect width="24" height="16" fill="#ff0000"/></svg>)");
  // The name "fx/blue" comes from the path below src without its extension. The width carries a
  // "px" unit and the height none; both must be understood.
  dir.Write("src/fx/blue.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="10px" height="30" data-ppu="20" data-pivot="0.5 0">)"
            R"(<rect width="10" height="30" fill="#0000ff"/></svg>)");
  // Gives a pivot but no ppu, so the SVG's data-ppu of 20 has to survive while its pivot of 0.5
  // gives way to 0.25.
  dir.Write("src/fx/blue.json", R"({"pivot": [0.25, 0.75]})");
  const ToolRun run = RunAtlasTool(dir.path() / "src", dir.path() / "out");
  ASSERT_EQ(run.exitCode, 0) << run.errors;

  const auto doc = nlohmann::json::parse(std::ifstream(dir.path() / "out" / "atlas.json"));
  ASSERT_EQ(doc["pages"].size(), 1u);
  ASSERT_TRUE(doc["sprites"].contains("red"));
  ASSERT_TRUE(doc["sprites"].contains("fx/blue"));
  EXPECT_EQ(doc["sprites"]["fx/blue"]["ppu"].get<float>(), 20);
  EXPECT_EQ(doc["sprites"]["fx/blue"]["pivot"][0].get<float>(), 0.25f);  // the sidecar wins

  TextureRegistry textures;
  SpriteAtlas atlas;
  std::string error;
  ASSERT_TRUE(atlas.Load((dir.path() / "out").string(), &error, textures)) << error;
  const Sprite red = atlas.Get("red"), blue = atlas.Get("fx/blue");
  EXPECT_EQ(red.region.w, 24);
  EXPECT_EQ(red.region.h, 16);
  EXPECT_EQ(blue.region.w, 10);
  EXPECT_EQ(blue.region.h, 30);
  // Two pixels of padding keep the sprites apart and off the page edge.
  EXPECT_GE(red.region.x, 2);
  EXPECT_GE(red.region.y, 2);
  // A gap of two pixels along one axis is enough. With red at x = 2 and 24 wide, a blue sprite
  // beside it has to start at 28 or later; otherwise they must be apart vertically.
  const bool apart = red.region.x >= blue.region.x + blue.region.w + 2 || blue.region.x >= red.region.x + red.region.w + 2 ||
                     red.region.y >= blue.region.y + blue.region.h + 2 || blue.region.y >= red.region.y + red.region.h + 2;
  EXPECT_TRUE(apart);
  // One page was asserted above, so this image holds both sprites and serves for blue as well.
  const Image& page = textures.Find(red.texture)->image;
  // Samples the middle of a sprite, away from edges where smoothing or a shift by one pixel could
  // blur the colour.
  auto centre = [&](const Rect& r) { return page.At(int(r.x + r.w / 2), int(r.y + r.h / 2)); };
  EXPECT_EQ(centre(red.region)[0], 255);
  EXPECT_EQ(centre(red.region)[2], 0);
  EXPECT_EQ(centre(blue.region)[0], 0);
  EXPECT_EQ(centre(blue.region)[2], 255);
  EXPECT_EQ(centre(blue.region)[3], 255);
}

TEST(AtlasTool, ABadSvgFailsTheBuildNamingTheFile) {
  ASSERT_TRUE(fs::exists(std::string(LASHKAR_BINARY_DIR) + "/tools/atlas/lashkar-atlas")) << "build lashkar-atlas first";
  TempDir dir;
  // A good drawing next to the bad one shows that a single failure stops the whole atlas.
  dir.Write("src/ok.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
  dir.Write("src/sizeless.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="4" height="4"/></svg>)");
  const ToolRun run = RunAtlasTool(dir.path() / "src", dir.path() / "out");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.errors.find("sizeless.svg"), std::string::npos) << run.errors;
  // No index may be left after a failed run, or a later step could take the output for complete.
  EXPECT_FALSE(fs::exists(dir.path() / "out" / "atlas.json"));
}

TEST(GameAtlas, HoldsTheUiSprites) {
  TextureRegistry textures;
  SpriteAtlas atlas;
  std::string error;
  ASSERT_TRUE(atlas.Load(std::string(LASHKAR_BINARY_DIR) + "/atlas", &error, textures)) << error;
  for (const char* name : {"ui/white_square", "ui/panel_rounded", "ui/circle", "ui/button_frame", "ui/button_green", "ui/coin",
                           "ui/gem", "ui/cup", "ui/energy", "ui/gear", "ui/arrow", "ui/lock", "ui/shield", "ui/sword"})
    EXPECT_TRUE(atlas.Has(name)) << name;
  // The white square is white and opaque in its middle, so tinting it gives flat colours.
  const Sprite sq = atlas.Get("ui/white_square");
  const std::uint8_t* p = textures.Find(sq.texture)->image.At(int(sq.region.x + 16), int(sq.region.y + 16));
  // A byte is at most 255, so the sum reaches 1020 only if all four channels are full.
  EXPECT_EQ(p[0] + p[1] + p[2] + p[3], 4 * 255);
}

}  // namespace

// A page the window holds needs no copy in the registry: its colour goes, its size and alpha
// stay, and the file gives the pixels back unchanged when an upload needs them again.
TEST(TexturePixels, ReleasedPixelsComeBackFromTheFile) {
  const auto dir = std::filesystem::temp_directory_path() / ("lashkar-release-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Image img;
  img.width = 5;
  img.height = 3;
  img.rgba.resize(5 * 3 * 4);
  // Gives neighbouring bytes different values, alpha included: pixel (1, 0) has alpha 7 * 7 + 3 =
  // 52, and pixel (4, 2) has 59 * 7 + 3 = 416, cut to 160. A lookup in the wrong place would
  // therefore show.
  for (size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = static_cast<std::uint8_t>(i * 7 + 3);
  const std::string file = (dir / "page.png").string();
  ASSERT_TRUE(SavePng(file, img));
  TextureRegistry reg;
  const TextureId id = reg.LoadTexture(file);
  ASSERT_NE(id, 0u);
  // Kept for comparison after the pixels have been released and read back.
  const std::uint32_t version = reg.Find(id)->version;
  ASSERT_TRUE(reg.ReleasePixels(id));
  const TextureData* t = reg.Find(id);
  EXPECT_TRUE(t->released());
  EXPECT_TRUE(t->image.rgba.empty());
  EXPECT_EQ(reg.Width(id), 5);
  EXPECT_EQ(reg.Height(id), 3);
  // The colour bytes are gone by now, so this answer has to come from the alpha that was kept.
  EXPECT_EQ(t->AlphaAt(4, 2), img.At(4, 2)[3]);
  EXPECT_EQ(t->AlphaAt(1, 0), img.At(1, 0)[3]);
  const Image* back = reg.Pixels(id);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->rgba, img.rgba);
  EXPECT_EQ(reg.Find(id)->version, version) << "the same pixels are no change";
  // Released again, then replaced whole: nothing is read back, the update is the picture.
  ASSERT_TRUE(reg.ReleasePixels(id));
  std::vector<std::uint8_t> red(5 * 3 * 4, 0);
  // Sets red and alpha in each pixel, giving 255, 0, 0, 255. The file still holds the first
  // picture, so reading it back over the update would show below.
  for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
  ASSERT_TRUE(reg.UpdateTexture(id, red));
  EXPECT_EQ(reg.Pixels(id)->rgba, red);
  // Made in memory, a texture has no file to come back from and keeps its pixels.
  const TextureId made = reg.CreateTexture(img, "made");
  EXPECT_FALSE(reg.ReleasePixels(made));
  EXPECT_FALSE(reg.Find(made)->released());
  // A file that went away: no pixels, said so, and the texture is still known by its size.
  ASSERT_TRUE(reg.ReleasePixels(id));
  // Takes away the source of the released pixels and also clears up after the test.
  std::filesystem::remove_all(dir);
  EXPECT_EQ(reg.Pixels(id), nullptr);
  EXPECT_EQ(reg.Width(id), 5);
}
