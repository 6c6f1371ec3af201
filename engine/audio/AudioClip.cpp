/*
 * Turns WAV bytes into clips and clips back into 16-bit WAV bytes. LoadWavFile reads a whole file
 * into memory and passes it to DecodeWav, which walks the chunks first, then checks the format,
 * and only then converts samples. 8-bit and 16-bit PCM become int16 clips, 24-bit PCM and 32-bit
 * float become float clips. Decoding problems come back as a ClipLoad with a null clip and a
 * message. For saving, EncodeWav16 builds the full image in memory before SaveWav16 opens the
 * file.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace engine::audio {

// Raising channels to at least 1 keeps the frame count from dividing by zero. The count comes from
// pcm16_ because `samples` has already been moved from; 7 stereo samples give 3 frames, and the
// resize drops the seventh.
AudioClip::AudioClip(std::vector<int16_t> samples, int channels, int sampleRate, std::string name)
    : format_(SampleFormat::Int16), channels_(std::max(channels, 1)), sampleRate_(sampleRate),
      name_(std::move(name)), pcm16_(std::move(samples)) {
  frames_ = pcm16_.size() / size_t(channels_);
  pcm16_.resize(frames_ * size_t(channels_));
}

AudioClip::AudioClip(std::vector<float> samples, int channels, int sampleRate, std::string name)
    : format_(SampleFormat::Float32), channels_(std::max(channels, 1)), sampleRate_(sampleRate),
      name_(std::move(name)), pcmFloat_(std::move(samples)) {
  frames_ = pcmFloat_.size() / size_t(channels_);
  pcmFloat_.resize(frames_ * size_t(channels_));
}

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

ClipLoad Fail(std::string_view name, std::string_view what) {
  ClipLoad r;
  r.error = std::string(name) + ": " + std::string(what);
  return r;
}

struct Format {
  uint16_t tag = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t blockAlign = 0;
  uint16_t bits = 0;
};

}  // namespace

ClipLoad DecodeWav(std::span<const uint8_t> bytes, std::string_view name) {
  if (bytes.size() < 12) return Fail(name, "too short to be a WAV file");
  if (std::memcmp(bytes.data(), "RIFF", 4) != 0) return Fail(name, "not a RIFF file");
  if (std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) return Fail(name, "RIFF file is not WAVE");

  // Walk the chunks; the RIFF size field is often wrong in the wild, so the file length rules.
  std::optional<Format> fmt;
  std::span<const uint8_t> data;
  // Kept apart from `data` so that an empty data chunk counts as found and is reported as holding
  // no frames, not as missing.
  bool haveData = false;
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const uint8_t* h = bytes.data() + pos;
    const uint32_t size = U32(h + 4);
    const size_t body = pos + 8;
    // The loop condition guarantees body <= bytes.size(), so the subtraction cannot wrap.
    if (size > bytes.size() - body) {
      return Fail(name, std::string("chunk '") + std::string(reinterpret_cast<const char*>(h), 4) +
                            "' runs past the end of the file");
    }
    if (std::memcmp(h, "fmt ", 4) == 0) {
      if (size < 16) return Fail(name, "fmt chunk is too short");
      const uint8_t* f = bytes.data() + body;
      Format x;
      x.tag = U16(f);
      x.channels = U16(f + 2);
      x.rate = U32(f + 4);
      x.blockAlign = U16(f + 12);
      x.bits = U16(f + 14);
      if (x.tag == kFormatExtensible) {
        if (size < 40) return Fail(name, "extensible fmt chunk is too short");
        x.tag = U16(f + 24);  // first two bytes of the sub-format GUID carry the plain tag
      }
      // Only stored here, since the data chunk may come before or after it; a later fmt chunk
      // replaces an earlier one, while the first data chunk wins.
      fmt = x;
    } else if (std::memcmp(h, "data", 4) == 0 && !haveData) {
      data = bytes.subspan(body, size);
      haveData = true;
    }
    // A 5-byte chunk moves pos by 8 + 5 + 1 = 14. A missing pad byte at the end of the file merely
    // ends the loop.
    pos = body + size + (size & 1u);  // chunks are padded to even sizes
  }

  if (!fmt) return Fail(name, "no fmt chunk");
  if (!haveData) return Fail(name, "no data chunk");
  const Format& f = *fmt;
  if (f.tag != kFormatPcm && f.tag != kFormatFloat) {
    return Fail(name, "unsupported sample format " + std::to_string(f.tag) + " (PCM or float only)");
  }
  if (f.channels < 1 || f.channels > 2) {
    return Fail(name, "unsupported channel count " + std::to_string(f.channels) + " (mono or stereo only)");
  }
  if (f.rate < 1000 || f.rate > 384000) return Fail(name, "implausible sample rate " + std::to_string(f.rate));
  const bool okBits = f.tag == kFormatFloat ? f.bits == 32 : (f.bits == 8 || f.bits == 16 || f.bits == 24);
  if (!okBits) {
    return Fail(name, "unsupported bit depth " + std::to_string(f.bits) +
                          (f.tag == kFormatFloat ? " for float samples" : " for PCM samples"));
  }
  const size_t bytesPerSample = f.bits / 8;
  // Past this check blockAlign is exact (4 for 16-bit stereo) and cannot be zero, which the
  // division below relies on.
  if (f.blockAlign != bytesPerSample * f.channels) {
    return Fail(name, "block align " + std::to_string(f.blockAlign) + " does not match the format");
  }
  // Rounds down, so a partial frame at the end is ignored and the loops below stay inside `data`.
  const size_t frames = data.size() / f.blockAlign;
  if (frames == 0) return Fail(name, "data chunk holds no sample frames");

  const size_t count = frames * f.channels;
  const uint8_t* p = data.data();
  ClipLoad r;
  std::string clipName(name);
  if (f.tag == kFormatPcm && f.bits == 16) {
    std::vector<int16_t> s(count);
    for (size_t i = 0; i < count; ++i) s[i] = int16_t(U16(p + 2 * i));
    r.clip = std::make_shared<AudioClip>(std::move(s), f.channels, int(f.rate), clipName);
  } else if (f.tag == kFormatPcm && f.bits == 8) {
    std::vector<int16_t> s(count);
    // The midpoint 128 maps to 0, 0 to -32768 and 255 to 32512.
    for (size_t i = 0; i < count; ++i) s[i] = int16_t((int(p[i]) - 128) << 8);  // 8-bit WAV is unsigned
    r.clip = std::make_shared<AudioClip>(std::move(s), f.channels, int(f.rate), clipName);
  } else {
    std::vector<float> s(count);
    for (size_t i = 0; i < count; ++i) {
      if (f.bits == 24) {
        const uint8_t* q = p + 3 * i;
        // The three bytes fill the top of the word so that their sign bit lands in bit 31, and the
        // right shift copies it down: 00 00 80 becomes -8388608, which scales to -1.0.
        int32_t v = int32_t(uint32_t(q[0]) << 8 | uint32_t(q[1]) << 16 | uint32_t(q[2]) << 24) >> 8;
        s[i] = float(v) / 8388608.0f;
      } else {
        float v;
        // Copied bytewise because the data need not be aligned for a float. NaN and infinity
        // become silence.
        std::memcpy(&v, p + 4 * i, 4);
        s[i] = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
      }
    }
    r.clip = std::make_shared<AudioClip>(std::move(s), f.channels, int(f.rate), clipName);
  }
  return r;
}

ClipLoad LoadWavFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(path, "cannot open file");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodeWav(bytes, path);
}

namespace {
// Little-endian writer into a buffer that is sized up front.
struct Writer {
  // Write cursor; nothing checks for the end, so the buffer must hold every byte written.
  uint8_t* p;
  void U16(uint16_t v) {
    *p++ = uint8_t(v);
    *p++ = uint8_t(v >> 8);
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) *p++ = uint8_t(v >> (8 * i));
  }
  void Tag(const char* tag) {
    std::memcpy(p, tag, 4);
    p += 4;
  }
};
}  // namespace

std::vector<uint8_t> EncodeWav16(const AudioClip& clip) {
  const uint32_t channels = uint32_t(clip.channels());
  const uint32_t dataSize = uint32_t(clip.frames() * channels * 2);
  // The header takes 44 bytes: 12 for RIFF and WAVE, 24 for the fmt chunk, 8 for the data tag and
  // size. The RIFF size leaves out its own first 8 bytes, hence 36 + dataSize.
  std::vector<uint8_t> b(44 + size_t(dataSize));
  Writer w{b.data()};
  w.Tag("RIFF");
  w.U32(36 + dataSize);
  w.Tag("WAVE");
  w.Tag("fmt ");
  w.U32(16);
  w.U16(kFormatPcm);
  w.U16(uint16_t(channels));
  w.U32(uint32_t(clip.sampleRate()));
  w.U32(uint32_t(clip.sampleRate()) * channels * 2);
  w.U16(uint16_t(channels * 2));
  w.U16(16);
  w.Tag("data");
  w.U32(dataSize);
  if (clip.format() == SampleFormat::Int16) {
    for (int16_t s : clip.pcm16()) w.U16(uint16_t(s));  // exact round trip
  } else {
    for (float s : clip.pcmFloat()) {
      const float v = std::clamp(s, -1.0f, 1.0f);
      // Scaling by 32767 keeps 1.0 within int16; -1.0 becomes -32767.
      w.U16(uint16_t(int16_t(std::lround(v * 32767.0f))));
    }
  }
  return b;
}

bool SaveWav16(const AudioClip& clip, const std::string& path, std::string* error) {
  const std::vector<uint8_t> bytes = EncodeWav16(clip);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may be written out only at close, so a failing fclose also counts as a failed
  // save.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok && error) *error = path + ": cannot write file";
  return ok;
}

}  // namespace engine::audio
