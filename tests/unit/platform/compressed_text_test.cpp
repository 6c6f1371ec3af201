/*
 * Checks that text survives packing into Base64 around a four-byte length and a gzip stream, and
 * that damaged packings come back as nullopt. Block undoes the Base64 and LengthPrefix builds a
 * header, so tests can swap one part of a good packing and leave the rest intact. Two tests trade
 * data with the shell's base64, gzip and gunzip, which must be installed, to show that the format
 * is not merely consistent with itself.
 */
#include "engine/platform/CompressedText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "unit/platform/TempDir.h"

using namespace engine::platform;

namespace {

// Returns the command's standard output. Appending by the count from fread keeps the zero bytes
// that gzip output contains. A pipe that cannot be opened gives an empty string, and the exit
// status is not reported.
std::string RunShell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Lowest byte first: 11 becomes 0b 00 00 00. The unsigned copy lets a negative length be built as
// well, -1 becoming ff ff ff ff.
std::string LengthPrefix(int32_t n) {
  std::string s;
  auto u = static_cast<uint32_t>(n);
  for (int k = 0; k < 4; ++k) s += static_cast<char>(u >> (8 * k) & 0xff);
  return s;
}

// The raw block behind a compressed text: length prefix + gzip stream.
std::string Block(std::string_view compressed) { return Base64Decode(compressed).value(); }

const std::string kParams = R"([{"key":"Coin_Value","value":"150"},{"key":"Lock_Tank","value":"1"}])";
const std::string kPersian = "سلام دنیا! لشکر ۱۲۳ — ارتش";

}  // namespace

TEST(Base64, KnownVectors) {
  std::pair<std::string, std::string> cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                 {"foo", "Zm9v"},  {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                                                 {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"}};
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(Base64Encode(plain), encoded);
    EXPECT_EQ(Base64Decode(encoded), plain);
  }
  // Every byte value once, so zero bytes and those above 0x7f, negative where char is signed, are
  // covered too.
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
  EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy"), "foobar");  // line breaks of wrapped output are skipped
}

TEST(CompressedText, RoundTrips) {
  std::string repetitive;
  // Only 97 different pieces in about 178 KB, so this case is both long and highly compressible.
  for (int i = 0; i < 20000; ++i) repetitive += "Merge:" + std::to_string(i % 97) + ";";
  for (const std::string& text : {std::string(), std::string("a"), kParams, kPersian, repetitive, std::string("{}")}) {
    SCOPED_TRACE(text.substr(0, 40));
    std::string packed = CompressText(text);
    // Holds for the empty text too, since the length field and the gzip framing are still written.
    ASSERT_FALSE(packed.empty());
    EXPECT_EQ(TryDecompressText(packed), text);
  }
}

TEST(CompressedText, LayoutIsLengthThenGzip) {
  std::string block = Block(CompressText(kPersian));
  ASSERT_GT(block.size(), 6u);
  EXPECT_EQ(block.substr(0, 4), LengthPrefix(static_cast<int32_t>(kPersian.size())));  // bytes, not letters
  EXPECT_EQ(static_cast<unsigned char>(block[4]), 0x1f);
  EXPECT_EQ(static_cast<unsigned char>(block[5]), 0x8b);
  // Eight Base64 letters carry six bytes, here 00 00 00 00 1f 8b.
  EXPECT_EQ(CompressText("").substr(0, 8), "AAAAAB+L");  // zero length, then the gzip magic
}

TEST(CompressedText, StandardToolsReadWhatWeWrite) {
  platform_test::TempDir dir;
  platform_test::WriteFile(dir / "packed.txt", CompressText(kParams + kPersian));
  // tail -c +5 starts at the fifth byte, which drops the length field and leaves gunzip a plain
  // gzip stream.
  std::string out = RunShell("base64 -d '" + (dir / "packed.txt").string() + "' | tail -c +5 | gunzip");
  EXPECT_EQ(out, kParams + kPersian);
}

TEST(CompressedText, WeReadWhatStandardToolsWrite) {
  platform_test::TempDir dir;
  platform_test::WriteFile(dir / "plain.txt", kPersian);
  std::string gz = RunShell("gzip -9 -c '" + (dir / "plain.txt").string() + "'");
  // A gzip header takes at least 10 bytes and the trailer 8, so more than 18 means there is data
  // between them. Missing gzip fails here, with empty output.
  ASSERT_GT(gz.size(), 18u);
  EXPECT_EQ(TryDecompressText(Base64Encode(LengthPrefix(static_cast<int32_t>(kPersian.size())) + gz)), kPersian);
}

TEST(CompressedText, MalformedInputsAreRefused) {
  std::string good = Block(CompressText("hello world"));
  std::string gzipOnly = good.substr(4);
  std::string flippedCrc = good;
  // The trailer is four CRC bytes and then four length bytes, so size - 6 is the third CRC byte
  // and the compressed data stays whole.
  flippedCrc[flippedCrc.size() - 6] ^= 0x40;  // inside the CRC-32 of the trailer

  // Each input breaks one rule. "hello world" has 11 bytes, so a stated 12 asks for one more than
  // the stream yields. Cutting 9 bytes takes the 8-byte trailer and the last byte of compressed
  // data.
  struct Case {
    const char* name;
    std::string input;
  } cases[] = {
      {"empty text", ""},
      {"length not a multiple of four", "AAAAA"},
      {"padding in the middle", "AA=AAAAA"},
      {"three padding characters", "A==="},
      {"character outside the alphabet", "AAAA-AAA"},
      {"url-safe alphabet", Base64Encode(good).replace(0, 1, "_")},
      {"block shorter than its length field", Base64Encode("\x01\x00")},
      {"length only, no stream", Base64Encode(LengthPrefix(0))},
      {"negative length", Base64Encode(LengthPrefix(-1) + gzipOnly)},
      {"not gzip", Base64Encode(LengthPrefix(11) + "hello world, plainly")},
      {"stream cut short", Base64Encode(good.substr(0, good.size() - 9))},
      {"damaged checksum", Base64Encode(flippedCrc)},
      {"stated length longer than the text", Base64Encode(LengthPrefix(12) + gzipOnly)},
      {"huge stated length", Base64Encode(LengthPrefix(0x7fffffff) + gzipOnly)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TryDecompressText(c.input), std::nullopt);
  }
}

TEST(CompressedText, StatedLengthShorterThanTheTextKeepsThatManyBytes) {
  std::string gzipOnly = Block(CompressText("hello world")).substr(4);
  // The stream still yields 11 bytes, and the prefix decides how many are kept. A stated 0 gives
  // an empty text, which is a success and not nullopt.
  EXPECT_EQ(TryDecompressText(Base64Encode(LengthPrefix(5) + gzipOnly)), "hello");
  EXPECT_EQ(TryDecompressText(Base64Encode(LengthPrefix(0) + gzipOnly)), "");
}

TEST(CompressedText, AStatedLengthAboveTheLimitIsRefusedBeforeInflating) {
  const std::string zeros(1 << 20, '\0');
  const std::string text = CompressText(zeros);  // a small block that claims and holds 1 MiB
  EXPECT_LT(text.size(), 4096u);
  // The same block under two limits: 64 KiB is less than the 1 MiB it states, while 2 MiB leaves
  // room for it.
  EXPECT_EQ(TryDecompressText(text, 64 << 10), std::nullopt);
  EXPECT_EQ(TryDecompressText(text, 2 << 20), zeros);
  // A block that claims 1 GiB never gets near the default limit's memory.
  const std::string gzipOnly = Block(text).substr(4);
  EXPECT_EQ(TryDecompressText(Base64Encode(LengthPrefix(1 << 30) + gzipOnly)), std::nullopt);
}
