#pragma once
// Recipe synthesiser: turns a JSON sound recipe into mono PCM. The build runs it over the
// recipes in assets/sounds to make the game's WAV files, so no recorded audio lives in the repo.
//
// A recipe holds layers (one oscillator each, with pitch and filter curves, an ADSR envelope,
// vibrato, tremolo, drive and repeats), an optional note-sequence "music" section and an echo.
// Looping recipes wrap every tail onto their start so that the loop point is seamless.
// The format is described in assets/sounds/README.md.
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine::audio::synth {

struct SynthOutput {
  std::string name;  // the recipe's file stem; the WAV is named after it
  int id = -1;       // the game's sound id
  int sampleRate = 22050;
  bool loop = false;
  std::vector<float> samples;  // mono, peak-normalised
  std::string error;           // empty on success; names the recipe and the JSON path at fault

  explicit operator bool() const { return error.empty(); }
  double seconds() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0.0; }
  AudioClip ToClip() const { return AudioClip(samples, 1, sampleRate, name); }
};

// `name` is used in error messages and as the output name.
SynthOutput Synthesize(std::string_view jsonText, std::string_view name);
// Reads the file; the name is the file's stem ("assets/sounds/Win.json" -> "Win").
SynthOutput SynthesizeFile(const std::string& path);

// Frequency of a note name such as "A4" (440), "C#5", "Bb3"; 0 when the text is not a note.
double NoteFrequency(std::string_view note);

}  // namespace engine::audio::synth
