/*
 * Connects the mixer to something that pulls stereo float frames from it: SDL's audio callback, or
 * a caller asking the null device by hand. OpenAudioDevice tries SDL first and falls back to the
 * null device; whichever one results sets the mixer's output rate.
 */
#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine::audio {

NullAudioDevice::NullAudioDevice(Mixer& mixer, int sampleRate)
    : mixer_(mixer), rate_(sampleRate > 0 ? sampleRate : 48000) {
  mixer_.SetOutputRate(rate_);
}

std::vector<float> NullAudioDevice::Render(size_t frames) {
  std::vector<float> out(2 * frames);
  mixer_.Render(out.data(), frames);
  return out;
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(Mixer& mixer, int sampleRate, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + SDL_GetError();
    return std::unique_ptr<SdlAudioDevice>();
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("SDL audio init failed");

  std::unique_ptr<SdlAudioDevice> dev(new SdlAudioDevice(mixer, sampleRate > 0 ? sampleRate : 48000));
  SDL_AudioSpec want{};
  want.freq = dev->rate_;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;  // about 21 ms at 48 kHz: low enough latency for hits, safe on slow phones
  want.callback = &SdlAudioDevice::Callback;
  // The callback gets this raw pointer; the object lives on the heap, so its address holds when
  // the unique_ptr is returned.
  want.userdata = dev.get();
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to whatever the hardware wants, the mixer keeps its format.
  dev->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (dev->device_ == 0) {
    // The message is built before the reset, because shutting the subsystem down could change what
    // SDL_GetError returns.
    std::unique_ptr<SdlAudioDevice> none = fail("SDL_OpenAudioDevice failed");
    dev.reset();  // its destructor balances the subsystem init
    return none;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  dev->driver_ = driver ? driver : "";
  // SDL opens devices paused, so the rate is in place before the first callback can run.
  mixer.SetOutputRate(dev->rate_);
  SDL_PauseAudioDevice(dev->device_, 0);
  return dev;
}

SdlAudioDevice::~SdlAudioDevice() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::SetPaused(bool paused) {
  if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudioDevice::Callback(void* self, unsigned char* stream, int len) {
  auto* dev = static_cast<SdlAudioDevice*>(self);
  // `len` counts bytes and a stereo float frame takes 8, so 8192 bytes ask for 1024 frames.
  dev->mixer_.Render(reinterpret_cast<float*>(stream), size_t(len) / (2 * sizeof(float)));
}

std::unique_ptr<AudioDevice> OpenAudioDevice(Mixer& mixer, int sampleRate) {
  std::string error;
  if (auto dev = SdlAudioDevice::Open(mixer, sampleRate, &error)) return dev;
  log::Warning("audio: no audio device (" + error + "), sound is off");
  return std::make_unique<NullAudioDevice>(mixer, sampleRate);
}

}  // namespace engine::audio
