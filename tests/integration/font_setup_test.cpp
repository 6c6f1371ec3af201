#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TempDir.h"

// The set-up's font step (`./run fonts`, the step `./run play` takes) against a registry that is
// a folder (curl reads file:// addresses) or a port nobody listens on: it never uses a tarball
// that differs from the pinned hash, and it decides the fallback once.
namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string err;
};

class FontSetup : public ::testing::Test {
protected:
  fs::path build() const { return dir.path() / "build"; }
  fs::path fonts() const { return build() / "fonts"; }

  Result Fonts(const std::string& registry, const std::string& args = "") {
    const fs::path err = dir.path() / "err.txt";
    const std::string cmd = "LASHKAR_BUILD_DIR='" + build().string() + "' LASHKAR_NPM_REGISTRY='" + registry +
                            "' bash '" LASHKAR_SOURCE_DIR "/run' fonts " + args + " >/dev/null 2>'" + err.string() + "'";
    Result r;
    r.status = std::system(cmd.c_str());
    std::ifstream in(err);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    return r;
  }

  // A tarball laid out as the real package, with the right files holding the wrong bytes.
  std::string ForgedRegistry() {
    const fs::path reg = dir.path() / "registry";
    const fs::path pkg = dir.path() / "forged" / "package";
    fs::create_directories(pkg / "fonts" / "ttf");
    fs::create_directories(reg / "vazirmatn" / "-");
    for (const char* f : {"fonts/ttf/Vazirmatn-Regular.ttf", "fonts/ttf/Vazirmatn-Bold.ttf", "OFL.txt"})
      std::ofstream(pkg / f) << "not the font";
    const std::string tar = "tar -czf '" + (reg / "vazirmatn" / "-" / "vazirmatn-33.0.3.tgz").string() + "' -C '" +
                            (dir.path() / "forged").string() + "' package";
    EXPECT_EQ(std::system(tar.c_str()), 0);
    return "file://" + reg.string();
  }

  static size_t Lines(const std::string& s) {
    size_t n = 0;
    for (char c : s) n += c == '\n';
    return n;
  }

  TempDir dir;
};

// Nothing listens on port 1 of the loopback: the connection is refused at once.
const std::string kOffline = "http://127.0.0.1:1";

TEST_F(FontSetup, OfflineFallsBackWithOneLineAndRemembersIt) {
  const Result first = Fonts(kOffline);
  EXPECT_NE(first.status, 0);
  EXPECT_EQ(Lines(first.err), 1u) << first.err;
  EXPECT_NE(first.err.find("Noto Sans Arabic"), std::string::npos) << first.err;
  EXPECT_NE(first.err.find("--retry"), std::string::npos) << "says how to try again: " << first.err;
  EXPECT_TRUE(fs::exists(fonts() / "fallback"));
  EXPECT_FALSE(fs::exists(fonts() / "Vazirmatn-Regular.ttf"));

  // Decided: a later run neither asks the network again nor repeats the line, even where the
  // registry would now answer.
  const std::string forged = ForgedRegistry();
  const Result second = Fonts(forged);
  EXPECT_EQ(second.err, "");
  EXPECT_TRUE(fs::exists(fonts() / "fallback"));

  // Asked to retry, it downloads again (and here refuses what it got).
  const Result retry = Fonts(forged, "--retry");
  EXPECT_NE(retry.status, 0);
  EXPECT_NE(retry.err.find("integrity"), std::string::npos) << retry.err;
}

TEST_F(FontSetup, ATarballThatDiffersFromThePinnedHashIsNeverUsed) {
  const Result r = Fonts(ForgedRegistry());
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(Lines(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find("does not match its published integrity hash"), std::string::npos) << r.err;
  for (const char* f : {"Vazirmatn-Regular.ttf", "Vazirmatn-Bold.ttf", "OFL.txt"})
    EXPECT_FALSE(fs::exists(fonts() / f)) << f;
  // Nothing of the download is left in the build dir but the decision.
  size_t entries = 0;
  for (const auto& e : fs::directory_iterator(build())) entries += e.path().filename() != "fonts";
  EXPECT_EQ(entries, 0u);
}

TEST_F(FontSetup, FontsAlreadyInPlaceAreKeptWithoutAsking) {
  fs::create_directories(fonts());
  std::ofstream(fonts() / "Vazirmatn-Regular.ttf") << "regular";
  std::ofstream(fonts() / "Vazirmatn-Bold.ttf") << "bold";
  std::ofstream(fonts() / "fallback") << "an old decision";
  const Result r = Fonts(kOffline, "--retry");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(fonts() / "fallback")) << "the font is there: no fallback is in force";
}

}  // namespace
