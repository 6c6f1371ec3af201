#pragma once
// A decoded sound: interleaved PCM frames (mono or stereo) at the clip's own rate.
// Samples keep the format they were loaded in (16-bit or float) to halve the memory of music.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::audio {

enum class SampleFormat { Int16, Float32 };

class AudioClip {
public:
  // Both constructors take interleaved samples; a trailing partial frame is dropped.
  AudioClip(std::vector<int16_t> samples, int channels, int sampleRate, std::string name = {});
  AudioClip(std::vector<float> samples, int channels, int sampleRate, std::string name = {});

  SampleFormat format() const { return format_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  size_t frames() const { return frames_; }
  double seconds() const { return sampleRate_ > 0 ? double(frames_) / sampleRate_ : 0.0; }
  const std::string& name() const { return name_; }
  // Raw storage; only the vector matching format() is filled.
  const std::vector<int16_t>& pcm16() const { return pcm16_; }
  const std::vector<float>& pcmFloat() const { return pcmFloat_; }

  // Sample of one channel at a frame, in -1..1. No bounds check: the mixer's hot loop calls it.
  float Sample(size_t frame, int channel) const {
    const size_t i = frame * size_t(channels_) + size_t(channel);
    return format_ == SampleFormat::Int16 ? float(pcm16_[i]) * (1.0f / 32768.0f) : pcmFloat_[i];
  }

private:
  SampleFormat format_;
  int channels_;
  int sampleRate_;
  size_t frames_ = 0;
  std::string name_;
  std::vector<int16_t> pcm16_;
  std::vector<float> pcmFloat_;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

// Outcome of a load: a clip, or a message naming the file and what is wrong with it.
struct ClipLoad {
  ClipPtr clip;
  std::string error;
  explicit operator bool() const { return clip != nullptr; }
};

// RIFF/WAVE reader: PCM 8/16/24-bit or 32-bit float, mono or stereo, plain or extensible format.
// `name` is used in error messages and becomes the clip's name.
ClipLoad DecodeWav(std::span<const uint8_t> bytes, std::string_view name);
ClipLoad LoadWavFile(const std::string& path);

// 16-bit PCM WAV writer (samples are clamped to -1..1).
std::vector<uint8_t> EncodeWav16(const AudioClip& clip);
bool SaveWav16(const AudioClip& clip, const std::string& path, std::string* error = nullptr);

}  // namespace engine::audio
