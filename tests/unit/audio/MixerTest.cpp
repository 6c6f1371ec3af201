/*
 * Feeds a Mixer clips whose samples are known in advance and checks the stereo output frame by
 * frame. The helpers build a clip, start it on a source and render interleaved left and right
 * samples into a fresh vector. Rendering moves the read position of playing sources, so successive
 * Render calls in a test continue where the last one ended. The last test renders on a second
 * thread while sources are added, changed and removed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/audio/Mixer.h"

namespace engine::audio {
namespace {

// Clips and mixers share this rate by default, so at pitch 1 one clip frame gives one output
// frame.
constexpr int kRate = 48000;

ClipPtr Constant(float value, size_t frames, int rate = kRate) {
  return std::make_shared<AudioClip>(std::vector<float>(frames, value), 1, rate);
}

// Frame i holds i/1000, so the read position is visible in the output.
ClipPtr Ramp(size_t frames, int rate = kRate) {
  std::vector<float> s(frames);
  for (size_t i = 0; i < frames; ++i) s[i] = float(i) / 1000.0f;
  return std::make_shared<AudioClip>(std::move(s), 1, rate);
}

std::vector<float> Render(Mixer& m, size_t frames) {
  std::vector<float> out(2 * frames, -7.0f);  // garbage that Render must overwrite
  m.Render(out.data(), frames);
  return out;
}

// Looks at the left channel only and counts samples that are not exactly zero. A ramp's first
// frame is zero and would be missed, so the tests that count use constant clips.
size_t AudibleFrames(const std::vector<float>& stereo) {
  size_t n = 0;
  for (size_t f = 0; f < stereo.size() / 2; ++f) n += stereo[2 * f] != 0.0f ? 1 : 0;
  return n;
}

// The clip must be set before Play: Play without a clip does nothing, and setting a clip stops the
// source.
SourceId Playing(Mixer& m, ClipPtr clip, GroupId group = kMasterGroup) {
  const SourceId s = m.AddSource(group);
  m.SetClip(s, std::move(clip));
  m.Play(s);
  return s;
}

TEST(MixerMix, TwoSourcesSum) {
  Mixer m(kRate);
  Playing(m, Constant(0.25f, 100));
  Playing(m, Constant(0.125f, 100));
  const auto out = Render(m, 10);
  for (float v : out) EXPECT_FLOAT_EQ(v, 0.375f);
}

TEST(MixerMix, MonoGoesToBothChannelsStereoKeepsSides) {
  Mixer m(kRate);
  // The stereo clip holds two frames of (0.1, -0.2). Adding the mono 0.05 to both sides gives 0.15
  // and -0.15.
  Playing(m, std::make_shared<AudioClip>(std::vector<float>{0.1f, -0.2f, 0.1f, -0.2f}, 2, kRate));
  Playing(m, Constant(0.05f, 2));
  const auto out = Render(m, 2);
  EXPECT_FLOAT_EQ(out[0], 0.15f);
  EXPECT_FLOAT_EQ(out[1], -0.15f);
}

TEST(MixerMix, NoSourcesRenderSilence) {
  Mixer m(kRate);
  for (float v : Render(m, 64)) EXPECT_EQ(v, 0.0f);
}

TEST(MixerMix, LoudSumIsLimitedButKeepsItsSign) {
  Mixer m(kRate);
  // The six sources add up to 5.4, far beyond full scale. The result must stay above 0.9 as well
  // as within 1, so a sum that wrapped round or was scaled down too far would fail.
  for (int i = 0; i < 6; ++i) Playing(m, Constant(0.9f, 10));
  for (float v : Render(m, 10)) {
    EXPECT_LE(v, 1.0f);
    EXPECT_GT(v, 0.9f);
  }
  Mixer n(kRate);
  for (int i = 0; i < 6; ++i) Playing(n, Constant(-0.9f, 10));
  for (float v : Render(n, 10)) EXPECT_GE(v, -1.0f);
}

TEST(MixerMix, QuietSignalPassesTheLimiterUnchanged) {
  Mixer m(kRate);
  Playing(m, Constant(0.7f, 10));
  for (float v : Render(m, 10)) EXPECT_FLOAT_EQ(v, 0.7f);
}

TEST(MixerLevels, DecibelsToGain) {
  struct Case {
    float db, gain;
  } cases[] = {{0, 1.0f}, {-6, 0.501f}, {-20, 0.1f}, {6, 1.995f}, {-80, 0.0f}, {-120, 0.0f}};
  for (const Case& c : cases) EXPECT_NEAR(DbToGain(c.db), c.gain, 1e-3) << c.db << " dB";
  // NaN must become exact silence, because a NaN gain would spread into the mixed samples.
  EXPECT_EQ(DbToGain(std::nanf("")), 0.0f);
}

TEST(MixerLevels, GroupLevelScalesItsSourcesOnly) {
  Mixer m(kRate);
  const GroupId sfx = m.AddGroup("Sfx");
  const GroupId music = m.AddGroup("Music");
  Playing(m, Constant(0.4f, 10), sfx);
  m.SetGroupLevel(sfx, -6.0f);
  // These renders take one frame each, so the 10-frame clips are still playing at the last check.
  EXPECT_NEAR(Render(m, 1)[0], 0.2f, 0.001f);  // -6 dB is about half

  Playing(m, Constant(0.2f, 10), music);
  EXPECT_NEAR(Render(m, 1)[0], 0.2f + 0.2f, 0.001f);
  m.SetGroupLevel(sfx, kSilentDb);
  EXPECT_FLOAT_EQ(Render(m, 1)[0], 0.2f);
}

TEST(MixerLevels, GroupsAreFoundByName) {
  Mixer m;
  const GroupId sfx = m.AddGroup("Sfx", -10.0f);
  EXPECT_EQ(m.FindGroup("Sfx"), sfx);
  EXPECT_EQ(m.FindGroup("Nope"), kNoGroup);
  EXPECT_FLOAT_EQ(m.GroupLevel(sfx), -10.0f);
}

TEST(MixerLevels, MasterMuteGivesSilenceAndUnmuteResumes) {
  Mixer m(kRate);
  const SourceId s = Playing(m, Ramp(1000));
  m.SetMasterLevel(kSilentDb);
  for (float v : Render(m, 100)) EXPECT_EQ(v, 0.0f);
  EXPECT_TRUE(m.IsPlaying(s));
  m.SetMasterLevel(0.0f);
  // Muted time still passed: the clip continues at frame 100, not at 0.
  EXPECT_FLOAT_EQ(Render(m, 1)[0], 0.1f);
}

TEST(MixerLevels, MasterLevelMultipliesGroupAndVolume) {
  Mixer m(kRate);
  const GroupId g = m.AddGroup("Sfx", -6.0f);
  const SourceId s = Playing(m, Constant(0.8f, 10), g);
  m.SetVolume(s, 0.5f);
  m.SetMasterLevel(-6.0f);
  // The factors multiply: 0.8 * 0.5 is 0.4, and two cuts of -6 dB at 0.501 each bring it to about
  // 0.1.
  EXPECT_NEAR(Render(m, 1)[0], 0.8f * 0.5f * 0.501f * 0.501f, 1e-3);
}

TEST(MixerSource, VolumeIsClamped) {
  Mixer m;
  const SourceId s = m.AddSource();
  m.SetVolume(s, 3.0f);
  EXPECT_FLOAT_EQ(m.Volume(s), 1.0f);
  m.SetVolume(s, -1.0f);
  EXPECT_FLOAT_EQ(m.Volume(s), 0.0f);
}

TEST(MixerSource, PitchTwoPlaysInHalfTheFrames) {
  Mixer m(kRate);
  const SourceId s = Playing(m, Constant(0.5f, 1000));
  m.SetPitch(s, 2.0f);
  const auto out = Render(m, 1000);
  EXPECT_EQ(AudibleFrames(out), 500u);
  EXPECT_FALSE(m.IsPlaying(s));
}

TEST(MixerSource, PitchInterpolatesBetweenFrames) {
  Mixer m(kRate);
  const SourceId s = Playing(m, Ramp(100));
  m.SetPitch(s, 0.5f);
  // Each output frame advances the clip by half a frame. Left samples sit at even indices, so
  // out[2] is output frame 1, at clip position 0.5.
  const auto out = Render(m, 4);
  EXPECT_NEAR(out[0], 0.0f, 1e-6);
  EXPECT_NEAR(out[2], 0.0005f, 1e-6);  // halfway between frame 0 and 1
  EXPECT_NEAR(out[4], 0.001f, 1e-6);
  EXPECT_NEAR(out[6], 0.0015f, 1e-6);
}

TEST(MixerSource, ClipRateIsConvertedToTheDeviceRate) {
  Mixer m(44100);
  // 2205 frames at 22050 Hz last 0.1 s, which is 4410 frames at 44100 Hz.
  Playing(m, Constant(0.5f, 2205, 22050));  // 0.1 s at half the device rate
  EXPECT_EQ(AudibleFrames(Render(m, 10000)), 4410u);
}

TEST(MixerSource, LoopWrapsToTheStart) {
  Mixer m(kRate);
  const SourceId s = Playing(m, Ramp(10));
  m.SetLoop(s, true);
  // 25 frames cross the end of the 10-frame clip twice; output frame 23, for example, must read
  // clip frame 3.
  const auto out = Render(m, 25);
  for (size_t f = 0; f < 25; ++f) EXPECT_FLOAT_EQ(out[2 * f], float(f % 10) / 1000.0f) << f;
  EXPECT_TRUE(m.IsPlaying(s));
}

TEST(MixerSource, LoopWithPitchKeepsTheFractionalPosition) {
  Mixer m(kRate);
  const SourceId s = Playing(m, Ramp(10));
  m.SetLoop(s, true);
  m.SetPitch(s, 1.5f);
  // Wrapping must subtract the clip length and not reset to 0, or the leftover half frame would be
  // lost and the pitch would drift at each pass.
  const auto out = Render(m, 8);
  // Positions 0, 1.5, ..., 9, then 10.5 wraps to 0.5.
  EXPECT_NEAR(out[2 * 6], 0.009f, 1e-6);
  EXPECT_NEAR(out[2 * 7], 0.0005f, 1e-6);
}

TEST(MixerSource, OneShotStopsAtTheEnd) {
  Mixer m(kRate);
  const SourceId s = Playing(m, Constant(0.5f, 10));
  EXPECT_EQ(AudibleFrames(Render(m, 20)), 10u);
  EXPECT_FALSE(m.IsPlaying(s));
  // A finished source must stay finished: rendering on does not start it again.
  EXPECT_EQ(AudibleFrames(Render(m, 20)), 0u);
}

TEST(MixerSource, StoppedSourceIsSilentAndPlayRestarts) {
  Mixer m(kRate);
  const SourceId s = Playing(m, Ramp(100));
  // Moves the position to frame 50, so a Play that resumed would give 0.05 where the test expects
  // 0.
  Render(m, 50);
  m.Stop(s);
  EXPECT_FALSE(m.IsPlaying(s));
  for (float v : Render(m, 10)) EXPECT_EQ(v, 0.0f);
  m.Play(s);
  EXPECT_FLOAT_EQ(Render(m, 1)[0], 0.0f);  // frame 0 again
  EXPECT_FLOAT_EQ(Render(m, 1)[0], 0.001f);
}

TEST(MixerSource, PlayWithoutClipDoesNothing) {
  Mixer m(kRate);
  const SourceId s = m.AddSource();
  m.Play(s);
  EXPECT_FALSE(m.IsPlaying(s));
  EXPECT_EQ(AudibleFrames(Render(m, 10)), 0u);
}

TEST(MixerSource, NewClipStopsTheSource) {
  Mixer m(kRate);
  const SourceId s = Playing(m, Constant(0.5f, 100));
  m.SetClip(s, Constant(0.25f, 100));
  EXPECT_FALSE(m.IsPlaying(s));
}

TEST(MixerSource, UnknownAndRemovedIdsAreIgnored) {
  Mixer m(kRate);
  const SourceId s = Playing(m, Constant(0.5f, 100));
  m.RemoveSource(s);
  EXPECT_FALSE(m.IsPlaying(s));
  // A removed id, one that was never handed out and kNoSource must all be harmless to use.
  m.Play(s);
  m.SetVolume(12345, 1.0f);
  m.Play(kNoSource);
  EXPECT_EQ(AudibleFrames(Render(m, 10)), 0u);
  const SourceId again = m.AddSource();  // the freed slot is reused, clean
  EXPECT_EQ(m.Clip(again), nullptr);
  EXPECT_FLOAT_EQ(m.Volume(again), 1.0f);
}

// The device renders on its own thread while the game changes sources; nothing may tear.
TEST(MixerThreads, RenderWhileTheMainThreadPlays) {
  Mixer m(kRate);
  const GroupId g = m.AddGroup("Sfx");
  // Both flags are atomic because the two threads share them without a lock of their own.
  std::atomic<bool> done{false};
  std::atomic<bool> bad{false};
  std::thread audio([&] {
    std::vector<float> buf(2 * 256);
    while (!done) {
      m.Render(buf.data(), 256);
      for (float v : buf) {
        if (!std::isfinite(v) || std::fabs(v) > 1.0f) bad = true;
      }
      // A device asks every few milliseconds; a tight loop would starve the main thread of the lock.
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  std::vector<SourceId> ids;
  for (int i = 0; i < 2000; ++i) {
    // Removing the oldest source on every seventh pass, once there is one, frees slots that later
    // sources can take while the audio thread is rendering.
    if (i % 7 == 0 && !ids.empty()) {
      m.RemoveSource(ids.front());
      ids.erase(ids.begin());
    }
    const SourceId s = m.AddSource(g);
    // Lengths of 64 to 113 frames at pitches of 0.5 to 4.5 let a one-shot run out inside a single
    // 256-frame block, while every third source loops and wraps.
    m.SetClip(s, Constant(0.5f, 64 + size_t(i % 50)));
    m.SetPitch(s, 0.5f + float(i % 5));
    m.SetLoop(s, i % 3 == 0);
    m.Play(s);
    m.SetGroupLevel(g, float(-(i % 40)));
    ids.push_back(s);
  }
  // The flag must be set before join, or the audio loop would never end.
  done = true;
  audio.join();
  EXPECT_FALSE(bad);
}

}  // namespace
}  // namespace engine::audio
