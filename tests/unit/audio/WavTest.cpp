/*
 * Checks the WAV reader and writer on bytes built in memory, with two tests that go through the
 * file system. WavDef describes a file, Build turns it into bytes, and DecodeWav answers with a
 * ClipLoad that is tested for success before its clip or error text is used. The writing tests
 * send a clip through EncodeWav16 or SaveWav16 and decode the result again, so they also depend on
 * the reader.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine::audio {
namespace {

// Builds WAV bytes field by field, so each malformed case changes exactly one thing.
struct WavDef {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  // Added to the computed block align, so a non-zero value makes the header contradict its own
  // channel count and bit depth.
  int blockAlignDelta = 0;
  // Below 16 the last fmt fields are cut off, above 16 zeros follow them. Ignored when extensible
  // is set, which fixes the size at 40.
  uint32_t fmtSize = 16;
  bool withFmt = true;
  bool withData = true;
  bool extensible = false;
  std::vector<uint8_t> data = {0x00, 0x40, 0x00, 0xC0};  // +0.5, -0.5 as 16-bit
  // Changes the declared data size only; the bytes written stay the same.
  int dataSizeDelta = 0;
  bool chunkBeforeFmt = false;
};

// Little-endian: the low byte goes first and anything above 16 bits is dropped, so 0xFFFE is
// stored as FE FF.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Tag(std::vector<uint8_t>& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
}

// The body is assembled first because the RIFF size in front of it counts everything that follows.
// With the defaults the body is 40 bytes (4 for WAVE, 24 for fmt, 12 for data) and the whole file
// 48. Odd data is not padded here: a test that needs it adds the pad byte itself and lowers the
// declared size through dataSizeDelta.
std::vector<uint8_t> Build(const WavDef& s) {
  std::vector<uint8_t> body;
  Tag(body, "WAVE");
  if (s.chunkBeforeFmt) {  // an odd-sized LIST chunk: tests the padding rule
    Tag(body, "LIST");
    // The size says 3 while four bytes follow, since the pad byte is not counted. A reader that
    // moved on by 3 alone would look for the next chunk one byte early.
    Put32(body, 3);
    body.insert(body.end(), {'a', 'b', 'c', 0});
  }
  if (s.withFmt) {
    Tag(body, "fmt ");
    const uint32_t size = s.extensible ? 40 : s.fmtSize;
    Put32(body, size);
    std::vector<uint8_t> f;
    Put16(f, s.extensible ? 0xFFFE : s.tag);
    Put16(f, s.channels);
    Put32(f, s.rate);
    // Signed arithmetic lets the delta be negative. One 16-bit channel gives 2; with 12 bits the
    // division rounds down to 1.
    const uint32_t align = uint32_t(int(s.channels * s.bits / 8) + s.blockAlignDelta);
    Put32(f, s.rate * align);
    Put16(f, align);
    Put16(f, s.bits);
    if (s.extensible) {
      // Counts the bytes after this field: 2 + 4 + 2 + 14. Together with the 18 up to here they
      // make the 40 declared above.
      Put16(f, 22);
      Put16(f, s.bits);
      Put32(f, 0);
      Put16(f, s.tag);
      const uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                    0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
      f.insert(f.end(), guidTail, guidTail + 14);
    }
    // Keeps the content in step with the declared size; at 14 the bit depth is what gets lost.
    f.resize(size, 0);
    body.insert(body.end(), f.begin(), f.end());
  }
  if (s.withData) {
    Tag(body, "data");
    Put32(body, uint32_t(int(s.data.size()) + s.dataSizeDelta));
    body.insert(body.end(), s.data.begin(), s.data.end());
  }
  std::vector<uint8_t> out;
  Tag(out, "RIFF");
  Put32(out, uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST(WavRead, SixteenBitMono) {
  const ClipLoad r = DecodeWav(Build({}), "tone.wav");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.clip->channels(), 1);
  EXPECT_EQ(r.clip->sampleRate(), 22050);
  EXPECT_EQ(r.clip->frames(), 2u);
  EXPECT_EQ(r.clip->format(), SampleFormat::Int16);
  EXPECT_FLOAT_EQ(r.clip->Sample(0, 0), 0.5f);
  EXPECT_FLOAT_EQ(r.clip->Sample(1, 0), -0.5f);
  EXPECT_EQ(r.clip->name(), "tone.wav");
}

// Each case holds two mono frames, so the frame count also shows that the sample width was read
// correctly. 8-bit samples are centred on 128: 0xC0 is 192, and (192 - 128) / 128 = 0.5. In 24
// bits, 0x400000 / 0x800000 gives the same value.
TEST(WavRead, OtherSampleFormats) {
  struct Case {
    const char* what;
    WavDef def;
    float first, second;
  };
  auto def = [](uint16_t tag, uint16_t bits, std::vector<uint8_t> data, bool ext = false) {
    WavDef s;
    s.tag = tag;
    s.bits = bits;
    s.data = std::move(data);
    s.extensible = ext;
    return s;
  };
  std::vector<uint8_t> floats(8);
  const float fv[2] = {0.25f, -1.0f};
  std::memcpy(floats.data(), fv, 8);
  const Case cases[] = {
      {"8-bit unsigned", def(1, 8, {0xC0, 0x40}), 0.5f, -0.5f},
      {"24-bit", def(1, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}), 0.5f, -0.5f},
      {"32-bit float", def(3, 32, floats), 0.25f, -1.0f},
      {"extensible PCM", def(1, 16, {0x00, 0x40, 0x00, 0xC0}, true), 0.5f, -0.5f},
      {"extensible float", def(3, 32, floats, true), 0.25f, -1.0f},
  };
  for (const Case& c : cases) {
    const ClipLoad r = DecodeWav(Build(c.def), c.what);
    ASSERT_TRUE(r) << c.what << ": " << r.error;
    ASSERT_EQ(r.clip->frames(), 2u) << c.what;
    EXPECT_NEAR(r.clip->Sample(0, 0), c.first, 1e-6) << c.what;
    EXPECT_NEAR(r.clip->Sample(1, 0), c.second, 1e-6) << c.what;
  }
}

TEST(WavRead, SkipsUnknownChunksWithPadding) {
  WavDef s;
  s.chunkBeforeFmt = true;
  const ClipLoad r = DecodeWav(Build(s), "list.wav");
  ASSERT_TRUE(r) << r.error;
  EXPECT_FLOAT_EQ(r.clip->Sample(0, 0), 0.5f);
}

TEST(WavRead, TrailingPartialFrameIsDropped) {
  WavDef s;
  s.data = {0x00, 0x40, 0x00, 0xC0, 0x11};
  s.data.push_back(0);  // keep the chunk even; the data size says 5
  // Six bytes are stored and 5 declared: two whole 16-bit frames and one byte over, which must be
  // neither a frame nor an error.
  s.dataSizeDelta = -1;
  const ClipLoad r = DecodeWav(Build(s), "odd.wav");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.clip->frames(), 2u);
}

TEST(WavRead, MalformedFilesAreRejectedWithAReason) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  // Starts from valid defaults each time, so the change passed in is the only reason for the
  // rejection.
  auto with = [](auto change) {
    WavDef s;
    change(s);
    return Build(s);
  };
  std::vector<uint8_t> notRiff = Build({});
  notRiff[0] = 'X';
  std::vector<uint8_t> notWave = Build({});
  notWave[8] = 'A';
  std::vector<uint8_t> cutShort = Build({});
  // Leaves one of the four declared data bytes.
  cutShort.resize(cutShort.size() - 3);
  // The eleven-byte case is one short of the RIFF tag, size and WAVE tag. The three-channel and
  // 64-bit cases resize the data to whole frames (6 and 16 bytes), so that only the named field is
  // at fault.
  const Case cases[] = {
      {"empty", {}, "too short"},
      {"eleven bytes", std::vector<uint8_t>(11, 'R'), "too short"},
      {"not RIFF", notRiff, "not a RIFF file"},
      {"not WAVE", notWave, "not WAVE"},
      {"truncated data", cutShort, "runs past the end"},
      {"no fmt", with([](WavDef& s) { s.withFmt = false; }), "no fmt chunk"},
      {"no data", with([](WavDef& s) { s.withData = false; }), "no data chunk"},
      {"short fmt", with([](WavDef& s) { s.fmtSize = 14; }), "fmt chunk is too short"},
      {"ADPCM", with([](WavDef& s) { s.tag = 2; }), "unsupported sample format 2"},
      {"three channels", with([](WavDef& s) { s.channels = 3; s.data.resize(6); }), "channel count 3"},
      {"no channels", with([](WavDef& s) { s.channels = 0; }), "channel count 0"},
      {"rate zero", with([](WavDef& s) { s.rate = 0; }), "sample rate 0"},
      {"12-bit", with([](WavDef& s) { s.bits = 12; }), "bit depth 12"},
      {"64-bit float", with([](WavDef& s) { s.tag = 3; s.bits = 64; s.data.resize(16); }), "bit depth 64"},
      {"block align", with([](WavDef& s) { s.blockAlignDelta = 2; }), "block align"},
      {"no frames", with([](WavDef& s) { s.data = {0}; s.data.push_back(0); s.dataSizeDelta = -1; }),
       "no sample frames"},
      {"size past end", with([](WavDef& s) { s.dataSizeDelta = 1000; }), "runs past the end"},
  };
  for (const Case& c : cases) {
    const ClipLoad r = DecodeWav(c.bytes, "bad.wav");
    EXPECT_FALSE(r) << c.what;
    EXPECT_NE(r.error.find("bad.wav: "), std::string::npos) << c.what << ": " << r.error;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
  }
}

TEST(WavRead, GarbageNeverCrashes) {
  // Valid header, then every possible truncation and a sweep of corrupted bytes.
  const std::vector<uint8_t> good = Build({});
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
    DecodeWav(cut, "cut.wav");
  }
  for (size_t i = 0; i < good.size(); ++i) {
    // In the high byte of a size field, 0xFF goes beyond the signed 32-bit range and 0x7F comes
    // close to its top, where sums of offsets can overflow.
    for (uint8_t v : {uint8_t(0x00), uint8_t(0xFF), uint8_t(0x7F)}) {
      std::vector<uint8_t> bad = good;
      bad[i] = v;
      const ClipLoad r = DecodeWav(bad, "bad.wav");
      // Some changes still leave a readable file, such as another sample rate, so both outcomes
      // pass; a failure without a message does not.
      EXPECT_TRUE(r || !r.error.empty());
    }
  }
}

TEST(WavFile, MissingFileIsAnError) {
  const ClipLoad r = LoadWavFile("/nonexistent/none.wav");
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("cannot open"), std::string::npos);
}

TEST(WavWrite, SixteenBitRoundTripIsExact) {
  std::vector<int16_t> pcm = {0, 1, -1, 32767, -32768, 1234, -4321, 77};
  const AudioClip stereo(pcm, 2, 44100);
  const ClipLoad r = DecodeWav(EncodeWav16(stereo), "round.wav");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.clip->channels(), 2);
  EXPECT_EQ(r.clip->sampleRate(), 44100);
  EXPECT_EQ(r.clip->pcm16(), pcm);
}

TEST(WavWrite, FloatClipIsQuantisedAndClamped) {
  const AudioClip clip(std::vector<float>{0.0f, 0.5f, -0.5f, 2.0f, -2.0f}, 1, 22050);
  const ClipLoad r = DecodeWav(EncodeWav16(clip), "float.wav");
  ASSERT_TRUE(r) << r.error;
  // Values beyond full scale are clamped. The tolerance is one 16-bit step, because 32767 / 32768
  // falls just short of 1.
  const float expect[] = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f};
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(r.clip->Sample(i, 0), expect[i], 1.0 / 32767) << i;
}

TEST(WavWrite, SaveAndLoadAFile) {
  const std::string path = (std::filesystem::temp_directory_path() / "lashkar_audio_test.wav").string();
  const AudioClip clip(std::vector<int16_t>{100, -200, 300}, 1, 16000);
  ASSERT_TRUE(SaveWav16(clip, path));
  const ClipLoad r = LoadWavFile(path);
  // Removed before the result is checked, so a failed check leaves no file behind.
  std::remove(path.c_str());
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.clip->pcm16(), (std::vector<int16_t>{100, -200, 300}));
  std::string error;
  EXPECT_FALSE(SaveWav16(clip, "/nonexistent/dir/x.wav", &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace engine::audio
