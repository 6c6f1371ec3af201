/*
 * Mixes clip-playing sources into one interleaved stereo float stream. Control calls change the
 * source and group tables under one mutex, and Render holds the same mutex for the whole mix, so
 * it never sees a half-made change. A source's level is its volume times its group's gain times
 * the master gain, and the sum of the sources passes through a soft clipper. Ids are table indices
 * plus one, which leaves 0 free to mean none. Find and GroupGain take no lock themselves, so their
 * callers must already hold it.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {

float DbToGain(float db) {
  if (!(db > kSilentDb)) return 0.0f;  // also catches NaN
  return std::pow(10.0f, db / 20.0f);
}

namespace {
// Transparent below the knee, then bends smoothly towards +-1 instead of clipping hard.
constexpr float kKnee = 0.8f;
// The excess over the knee is scaled to the 0.2 of headroom and bent by tanh, whose slope of 1 at
// zero joins the straight part without a corner. An input of 1.0 gives 0.8 + 0.2 * tanh(1), about
// 0.952.
float SoftClip(float x) {
  const float a = std::fabs(x);
  if (a <= kKnee) return x;
  const float over = (a - kKnee) / (1.0f - kKnee);
  const float y = kKnee + (1.0f - kKnee) * std::tanh(over);
  return x < 0 ? -y : y;
}
}  // namespace

Mixer::Mixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : 48000) {}

void Mixer::SetOutputRate(int rate) {
  std::lock_guard lock(mutex_);
  // MixSource divides by the rate, so it must stay positive. Positions count clip frames, so a new
  // rate does not move playing sources.
  if (rate > 0) outputRate_ = rate;
}
int Mixer::OutputRate() const {
  std::lock_guard lock(mutex_);
  return outputRate_;
}

void Mixer::SetMasterLevel(float db) {
  std::lock_guard lock(mutex_);
  masterDb_ = db;
}
float Mixer::MasterLevel() const {
  std::lock_guard lock(mutex_);
  return masterDb_;
}

GroupId Mixer::AddGroup(std::string name, float db) {
  std::lock_guard lock(mutex_);
  groups_.push_back(GroupState{std::move(name), db});
  return GroupId(groups_.size());
}

GroupId Mixer::FindGroup(std::string_view name) const {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < groups_.size(); ++i) {
    // With duplicate names, the group added first wins.
    if (groups_[i].name == name) return GroupId(i + 1);
  }
  return kNoGroup;
}

void Mixer::SetGroupLevel(GroupId group, float db) {
  std::lock_guard lock(mutex_);
  if (group >= 1 && group <= groups_.size()) groups_[group - 1].db = db;
}

float Mixer::GroupLevel(GroupId group) const {
  std::lock_guard lock(mutex_);
  if (group >= 1 && group <= groups_.size()) return groups_[group - 1].db;
  return 0.0f;
}

float Mixer::GroupGain(GroupId group) const {
  if (group >= 1 && group <= groups_.size()) return DbToGain(groups_[group - 1].db);
  return 1.0f;  // the master group, or a group that was never made
}

Mixer::Source* Mixer::Find(SourceId id) {
  if (id == kNoSource || id > sources_.size() || !sources_[id - 1].alive) return nullptr;
  return &sources_[id - 1];
}
const Mixer::Source* Mixer::Find(SourceId id) const {
  if (id == kNoSource || id > sources_.size() || !sources_[id - 1].alive) return nullptr;
  return &sources_[id - 1];
}

SourceId Mixer::AddSource(GroupId group) {
  std::lock_guard lock(mutex_);
  Source s;
  s.alive = true;
  s.group = group;
  // Freed ids are reused, latest first, so an id kept after RemoveSource may later name a
  // different source.
  if (!freeIds_.empty()) {
    const SourceId id = freeIds_.back();
    freeIds_.pop_back();
    sources_[id - 1] = std::move(s);
    return id;
  }
  sources_.push_back(std::move(s));
  return SourceId(sources_.size());
}

void Mixer::RemoveSource(SourceId id) {
  ClipPtr release;  // the clip may be the last reference; free it outside the lock
  {
    std::lock_guard lock(mutex_);
    Source* s = Find(id);
    if (!s) return;
    release = std::move(s->clip);
    *s = Source{};
    freeIds_.push_back(id);
  }
}

void Mixer::SetClip(SourceId id, ClipPtr clip) {
  std::lock_guard lock(mutex_);
  if (Source* s = Find(id)) {
    // The swap leaves the old clip in the parameter, which outlives the lock guard, so a last
    // reference is freed after the mutex is released.
    s->clip.swap(clip);
    s->playing = false;
    s->position = 0.0;
  }
}

void Mixer::SetVolume(SourceId id, float volume) {
  std::lock_guard lock(mutex_);
  // NaN would pass straight through clamp, hence the separate test.
  if (Source* s = Find(id)) s->volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

void Mixer::SetPitch(SourceId id, float pitch) {
  std::lock_guard lock(mutex_);
  if (Source* s = Find(id)) s->pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, 16.0f) : 1.0f;
}

void Mixer::SetLoop(SourceId id, bool loop) {
  std::lock_guard lock(mutex_);
  if (Source* s = Find(id)) s->loop = loop;
}

void Mixer::SetGroup(SourceId id, GroupId group) {
  std::lock_guard lock(mutex_);
  if (Source* s = Find(id)) s->group = group;
}

void Mixer::Play(SourceId id) {
  std::lock_guard lock(mutex_);
  if (Source* s = Find(id)) {
    s->position = 0.0;
    // MixSource relies on this test: it dereferences the clip unchecked and takes a remainder by
    // its length.
    s->playing = s->clip && s->clip->frames() > 0;
  }
}

void Mixer::Stop(SourceId id) {
  std::lock_guard lock(mutex_);
  if (Source* s = Find(id)) {
    s->playing = false;
    s->position = 0.0;
  }
}

bool Mixer::IsPlaying(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* s = Find(id);
  return s && s->playing;
}
float Mixer::Volume(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* s = Find(id);
  return s ? s->volume : 0.0f;
}
float Mixer::Pitch(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* s = Find(id);
  return s ? s->pitch : 1.0f;
}
bool Mixer::Loop(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* s = Find(id);
  return s && s->loop;
}
GroupId Mixer::Group(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* s = Find(id);
  return s ? s->group : kNoGroup;
}
ClipPtr Mixer::Clip(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* s = Find(id);
  return s ? s->clip : nullptr;
}
size_t Mixer::PlayingCount() const {
  std::lock_guard lock(mutex_);
  return size_t(std::count_if(sources_.begin(), sources_.end(),
                              [](const Source& s) { return s.alive && s.playing; }));
}

void Mixer::MixSource(Source& s, float gain, float* out, size_t frames) {
  const AudioClip& clip = *s.clip;
  const size_t n = clip.frames();
  const double length = double(n);
  // Clip frames per output frame: a 24000 Hz clip at pitch 1.5 on a 48000 Hz device advances by
  // 0.75.
  const double step = double(s.pitch) * clip.sampleRate() / outputRate_;
  const bool stereo = clip.channels() == 2;
  double pos = s.position;
  for (size_t f = 0; f < frames; ++f) {
    if (pos >= length) {
      if (!s.loop || step <= 0.0) {
        s.playing = false;
        break;
      }
      // Taking the remainder instead of going back to 0 keeps the loop in time, even over several
      // laps: with 4 frames, position 13.5 becomes 1.5.
      pos = std::fmod(pos, length);
    }
    const size_t i = size_t(pos);
    const float t = float(pos - double(i));
    // The frame after the last is the first when looping, else the last held.
    const size_t j = i + 1 < n ? i + 1 : (s.loop ? 0 : i);
    const float l0 = clip.Sample(i, 0), l1 = clip.Sample(j, 0);
    const float l = l0 + (l1 - l0) * t;
    float r = l;
    if (stereo) {
      const float r0 = clip.Sample(i, 1), r1 = clip.Sample(j, 1);
      r = r0 + (r1 - r0) * t;
    }
    out[2 * f] += l * gain;
    out[2 * f + 1] += r * gain;
    pos += step;
  }
  // A source that ends exactly with the block stops now, so IsPlaying does not report it for one
  // block more.
  if (s.playing && pos >= length && !s.loop) s.playing = false;
  s.position = pos;
}

void Mixer::Render(float* out, size_t frames) {
  // MixSource only adds, so the buffer must start at zero. Clearing it touches no shared state and
  // can stay outside the lock.
  std::fill(out, out + 2 * frames, 0.0f);
  std::lock_guard lock(mutex_);
  const float master = DbToGain(masterDb_);
  for (Source& s : sources_) {
    if (!s.alive || !s.playing || !s.clip) continue;
    // A silent source still advances, so that unmuting finds it where it would have been.
    MixSource(s, s.volume * GroupGain(s.group) * master, out, frames);
  }
  // Applied to the sum, since sources that are in range can add up past 1: 0.7 + 0.7 = 1.4 leaves
  // as about 0.999.
  for (size_t i = 0; i < 2 * frames; ++i) out[i] = SoftClip(out[i]);
}

}  // namespace engine::audio
