#pragma once
// Where the mixer's output goes: an SDL audio device, or nowhere (headless runs, no sound card).
// The device only pulls; all control goes through the Mixer.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"

namespace engine::audio {

class AudioDevice {
public:
  virtual ~AudioDevice() = default;
  virtual int SampleRate() const = 0;
  virtual bool IsNull() const = 0;
  // Stops pulling while the app is in the background; sources keep their positions.
  virtual void SetPaused(bool paused) = 0;
};

// Renders only when asked: tests and headless runs pull mixed samples by hand.
class NullAudioDevice final : public AudioDevice {
public:
  explicit NullAudioDevice(Mixer& mixer, int sampleRate = 48000);
  int SampleRate() const override { return rate_; }
  bool IsNull() const override { return true; }
  void SetPaused(bool) override {}
  // `frames` interleaved stereo frames, as the real device would have played them.
  std::vector<float> Render(size_t frames);

private:
  Mixer& mixer_;
  int rate_;
};

// Float stereo SDL device whose callback pulls from the mixer. Only the audio subsystem is
// initialised, so it works without a window. The mixer must outlive the device.
class SdlAudioDevice final : public AudioDevice {
public:
  // Null with `error` set when SDL cannot open a device.
  static std::unique_ptr<SdlAudioDevice> Open(Mixer& mixer, int sampleRate, std::string* error);
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  int SampleRate() const override { return rate_; }
  bool IsNull() const override { return false; }
  const std::string& DriverName() const { return driver_; }
  void SetPaused(bool paused) override;

private:
  SdlAudioDevice(Mixer& mixer, int rate) : mixer_(mixer), rate_(rate) {}
  static void Callback(void* self, unsigned char* stream, int len);

  Mixer& mixer_;
  int rate_;
  unsigned device_ = 0;
  std::string driver_;
};

// The game's entry point: a playing SDL device, or, when none can be opened, one log line and
// a null device so that the game runs on silently. Sets the mixer's output rate.
std::unique_ptr<AudioDevice> OpenAudioDevice(Mixer& mixer, int sampleRate = 48000);

}  // namespace engine::audio
