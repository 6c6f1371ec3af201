#pragma once
// Software mixer: sources play clips into groups, groups feed the master; the result is a
// float stereo stream at the device rate. The game calls it from the main thread, the audio
// device's callback calls Render from its own thread; one mutex keeps them apart.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine::audio {

using SourceId = uint32_t;
using GroupId = uint32_t;

inline constexpr SourceId kNoSource = 0;
inline constexpr GroupId kMasterGroup = 0;    // sources routed straight to the master
inline constexpr GroupId kNoGroup = UINT32_MAX;
inline constexpr float kSilentDb = -80.0f;    // this level and below is silence

// 10^(dB/20), exactly 0 at or below kSilentDb.
float DbToGain(float db);

class Mixer {
public:
  explicit Mixer(int outputRate = 48000);
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  void SetOutputRate(int rate);
  int OutputRate() const;

  // Master level in decibels (0 = unity, -80 = silent).
  void SetMasterLevel(float db);
  float MasterLevel() const;

  // Groups are named so that the game can address them as exposed parameters.
  GroupId AddGroup(std::string name, float db = 0.0f);
  GroupId FindGroup(std::string_view name) const;  // kNoGroup when unknown
  void SetGroupLevel(GroupId group, float db);
  float GroupLevel(GroupId group) const;

  // Sources. Setting a field of an unknown id does nothing.
  SourceId AddSource(GroupId group = kMasterGroup);
  void RemoveSource(SourceId id);
  void SetClip(SourceId id, ClipPtr clip);    // stops the source
  void SetVolume(SourceId id, float volume);  // clamped to 0..1
  void SetPitch(SourceId id, float pitch);    // playback speed, clamped to 0..16
  void SetLoop(SourceId id, bool loop);
  void SetGroup(SourceId id, GroupId group);
  void Play(SourceId id);                     // from the start, also when already playing
  void Stop(SourceId id);
  bool IsPlaying(SourceId id) const;
  float Volume(SourceId id) const;
  float Pitch(SourceId id) const;
  bool Loop(SourceId id) const;
  GroupId Group(SourceId id) const;
  ClipPtr Clip(SourceId id) const;
  size_t PlayingCount() const;

  // Fills `frames` interleaved stereo frames (2 floats each). Called from the audio thread.
  void Render(float* out, size_t frames);

private:
  struct GroupState {
    std::string name;
    float db = 0.0f;
  };
  struct Source {
    bool alive = false;
    ClipPtr clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playing = false;
    GroupId group = kMasterGroup;
    double position = 0.0;  // in clip frames
  };

  Source* Find(SourceId id);
  const Source* Find(SourceId id) const;
  float GroupGain(GroupId group) const;
  void MixSource(Source& s, float gain, float* out, size_t frames);

  mutable std::mutex mutex_;
  int outputRate_;
  float masterDb_ = 0.0f;
  std::vector<GroupState> groups_;  // index = GroupId - 1
  std::vector<Source> sources_;  // index = SourceId - 1
  std::vector<SourceId> freeIds_;
};

}  // namespace engine::audio
