/*
 * Exercises the silent and the SDL audio devices, both of which pull sound from a Mixer and set
 * its output rate. The null device is rendered by hand, so its samples can be compared exactly.
 * The SDL tests choose a driver through an environment variable, which must be set before the
 * device is opened, and need no sound hardware. A driver that cannot be opened must lead to the
 * null device and a single log line.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"

namespace engine::audio {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv, which may invalidate the pointer from getenv. The
    // optional keeps a variable that was unset apart from one that was set but empty.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

private:
  // Only the pointer is kept, so the name must outlive this object; the tests pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

std::vector<float> RenderScene(int rate) {
  Mixer m;
  NullAudioDevice dev(m, rate);
  std::vector<float> tone(300);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = float((i * 37) % 101) / 101.0f - 0.5f;
  const ClipPtr clip = std::make_shared<AudioClip>(tone, 1, 22050);
  const GroupId g = m.AddGroup("Sfx", -3.0f);
  const SourceId a = m.AddSource(g);
  m.SetClip(a, clip);
  m.SetPitch(a, 1.3f);
  m.SetLoop(a, true);
  m.Play(a);
  const SourceId b = m.AddSource();
  m.SetClip(b, clip);
  m.SetVolume(b, 0.4f);
  m.Play(b);
  // Two calls of unequal length make the playback state carry over a block boundary. The one-shot
  // source b has 300 frames at 22050 Hz, which last 600 frames at 44100 Hz, so it ends inside the
  // second block.
  std::vector<float> out = dev.Render(500);
  const std::vector<float> more = dev.Render(700);
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

TEST(NullDevice, RendersTheMixerDeterministically) {
  const std::vector<float> first = RenderScene(44100);
  const std::vector<float> second = RenderScene(44100);
  ASSERT_EQ(first.size(), 2u * 1200);
  EXPECT_EQ(first, second);
  // Two silent renders would also be equal, so the peak shows that there was something to compare.
  float peak = 0;
  for (float v : first) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.1f);
  // The device rate is the mixer's rate: the same scene at 48 kHz resamples differently.
  EXPECT_NE(RenderScene(48000), first);
}

TEST(NullDevice, SetsTheMixerRate) {
  // The odd starting rate shows that the device overwrites it, not that the two happened to agree.
  Mixer m(12345);
  NullAudioDevice dev(m, 44100);
  EXPECT_EQ(m.OutputRate(), 44100);
  EXPECT_EQ(dev.SampleRate(), 44100);
  EXPECT_TRUE(dev.IsNull());
}

TEST(SdlDevice, DummyDriverOpens) {
  // Declared first, so it is destroyed last: the variable is restored after the device has gone.
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  Mixer m;
  std::string error;
  auto dev = SdlAudioDevice::Open(m, 44100, &error);
  ASSERT_NE(dev, nullptr) << error;
  EXPECT_FALSE(dev->IsNull());
  EXPECT_EQ(dev->DriverName(), "dummy");
  EXPECT_EQ(m.OutputRate(), 44100);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);  // audio alone, no window system
}

TEST(SdlDevice, OpenAudioDeviceGivesTheRealDeviceWhenItCan) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  Mixer m;
  log::Capture logs;
  auto dev = OpenAudioDevice(m, 48000);
  ASSERT_NE(dev, nullptr);
  EXPECT_FALSE(dev->IsNull());
  EXPECT_TRUE(logs.lines().empty());
}

TEST(SdlDevice, FailureFallsBackToSilenceWithOneLogLine) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
  Mixer m;
  log::Capture logs;
  auto dev = OpenAudioDevice(m, 48000);
  ASSERT_NE(dev, nullptr);
  EXPECT_TRUE(dev->IsNull());
  EXPECT_EQ(dev->SampleRate(), 48000);
  ASSERT_EQ(logs.lines().size(), 1u);
  EXPECT_NE(logs.lines()[0].find("no audio device"), std::string::npos) << logs.lines()[0];
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);  // nothing left half-open
}

}  // namespace
}  // namespace engine::audio
