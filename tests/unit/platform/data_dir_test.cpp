/*
 * Checks how the data directory is chosen and created, and how the device id kept inside it is
 * made, reread and replaced. ResolveDataDir picks a path and names its source, and PrepareDataDir
 * goes on to create the directory and log the outcome. FixedEnvironment hands in the variables, so
 * the cases do not depend on the machine's own. The id tests load twice from one temporary
 * directory to show that the first load left its id on disk.
 */
#include "engine/platform/DataDir.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/DeviceId.h"
#include "unit/platform/TempDir.h"

using namespace engine::platform;
using platform_test::TempDir;

TEST(DataDir, ResolutionOrder) {
  // With all three variables set, a case that uses this map shows its winner beating every lower
  // choice at once.
  const std::map<std::string, std::string> all = {
      {"LASHKAR_DATA_DIR", "/env/dir"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}};
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string path;
    // Names what decided the path: the flag, a variable or the current directory. Two cases with
    // equal paths can still differ here.
    std::string source;
  } cases[] = {
      {"flag beats everything", {"--data-dir", "/flag/dir"}, all, "/flag/dir", "--data-dir"},
      {"flag with equals sign", {"--fullscreen", "--data-dir=/flag/eq"}, all, "/flag/eq", "--data-dir"},
      {"last flag wins", {"--data-dir", "/a", "--data-dir", "/b"}, all, "/b", "--data-dir"},
      {"flag without value is ignored", {"--data-dir"}, all, "/env/dir", "LASHKAR_DATA_DIR"},
      {"env beats xdg", {}, all, "/env/dir", "LASHKAR_DATA_DIR"},
      {"xdg beats home", {}, {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}}, "/xdg/lashkar", "XDG_DATA_HOME"},
      {"empty env counts as unset", {}, {{"LASHKAR_DATA_DIR", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}},
       "/home/p/.local/share/lashkar", "HOME"},
      {"relative xdg is ignored", {}, {{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/p"}}, "/home/p/.local/share/lashkar",
       "HOME"},
      {"home", {}, {{"HOME", "/home/p"}}, "/home/p/.local/share/lashkar", "HOME"},
      {"nothing at all", {}, {}, "lashkar-data", "current directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::log::Capture quiet;
    DataDirChoice got = ResolveDataDir(c.args, FixedEnvironment(c.env));
    EXPECT_EQ(got.path, std::filesystem::path(c.path));
    EXPECT_EQ(got.source, c.source);
  }
}

TEST(DataDir, PrepareCreatesMissingDirectories) {
  TempDir tmp;
  engine::log::Capture capture;
  // Neither a nor a/b exists yet, so the whole chain has to be made. The lashkar part is added
  // below XDG_DATA_HOME, while a path from the flag or LASHKAR_DATA_DIR is used as given.
  auto dir = PrepareDataDir({}, FixedEnvironment({{"XDG_DATA_HOME", (tmp / "a/b").string()}}));
  ASSERT_TRUE(dir);
  EXPECT_EQ(*dir, tmp / "a/b/lashkar");
  EXPECT_TRUE(std::filesystem::is_directory(*dir));
  EXPECT_TRUE(capture.Contains("data dir: "));
}

TEST(DataDir, PrepareReportsAPathThatCannotBeADirectory) {
  TempDir tmp;
  platform_test::WriteFile(tmp / "file", "x");
  engine::log::Capture capture;
  // A regular file stands where a parent directory is needed. That fails for root too, which a
  // test built on permissions would not.
  auto dir = PrepareDataDir({"--data-dir", (tmp / "file" / "sub").string()}, FixedEnvironment({}));
  EXPECT_FALSE(dir);
  EXPECT_EQ(capture.Count("data dir: cannot create"), 1u);
}

TEST(DeviceIdTest, NewIdsAreVersion4AndDiffer) {
  std::string a = DeviceId::NewUuidV4();
  std::string b = DeviceId::NewUuidV4();
  EXPECT_NE(a, b);
  for (const auto& id : {a, b}) {
    // Must stop the test on failure, because the fixed positions below are only valid in a
    // full-length id.
    ASSERT_TRUE(DeviceId::IsUuid(id)) << id;
    // Groups of 8 and 4 digits with their hyphens take indexes 0 to 13, so 14 is the version
    // digit.
    EXPECT_EQ(id[14], '4') << id;
    // Index 19 starts the fourth group. Its top two bits are fixed at 10, which leaves only 8, 9,
    // a and b.
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    EXPECT_EQ(id, [&] {
      std::string lower = id;
      // tolower is undefined for negative values other than EOF, hence the unsigned char step.
      for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return lower;
    }());
  }
}

TEST(DeviceIdTest, StableAcrossOpens) {
  TempDir dir;
  engine::log::Capture capture;
  std::string first = DeviceId::LoadOrCreate(dir.path());
  EXPECT_TRUE(DeviceId::IsUuid(first));
  EXPECT_EQ(capture.Count("made a new device id"), 1u);
  EXPECT_EQ(DeviceId::LoadOrCreate(dir.path()), first);
  // Counts all lines, so the second load must have been silent.
  EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(DeviceIdTest, DamagedFileGetsANewIdThatThenStays) {
  // Beyond the empty and plainly wrong texts: 32 digits without hyphens, a last character that is
  // not hex, and an id one digit short.
  const char* damaged[] = {"", "not a uuid", "0123456789abcdef0123456789abcdef", "01234567-89ab-cdef-0123-456789abcdeX",
                           "01234567-89ab-4def-8123-456789abcde"};
  for (const char* content : damaged) {
    SCOPED_TRACE(content);
    TempDir dir;
    platform_test::WriteFile(dir / DeviceId::kFileName, content);
    engine::log::Capture capture;
    std::string id = DeviceId::LoadOrCreate(dir.path());
    EXPECT_TRUE(DeviceId::IsUuid(id));
    EXPECT_EQ(capture.Count("was damaged"), 1u);
    // Equal only if the replacement was saved over the damaged content.
    EXPECT_EQ(DeviceId::LoadOrCreate(dir.path()), id);
  }
}

TEST(DeviceIdTest, KeepsAnIdWrittenWithUppercaseOrTrailingNewline) {
  TempDir dir;
  // The line ending is dropped but the letter case is kept, so an id already in use does not
  // change.
  platform_test::WriteFile(dir / DeviceId::kFileName, "0123ABCD-89AB-4DEF-8123-456789ABCDEF\r\n");
  EXPECT_EQ(DeviceId::LoadOrCreate(dir.path()), "0123ABCD-89AB-4DEF-8123-456789ABCDEF");
}
