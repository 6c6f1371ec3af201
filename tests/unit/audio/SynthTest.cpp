/*
 * Checks the synthesizer, which turns JSON recipes into samples, at two levels. The recipe tests
 * share one cached render of the files in the sounds folder and check loudness, ids, looping, the
 * README and the WAV files of the build. The other tests pass short recipes as text to check note
 * timing, loop wrapping, error messages and repeatable output. A SynthOutput converts to false on
 * failure and then carries an error text, so tests check it before they rely on the samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/Synth.h"

namespace engine::audio::synth {
namespace {

namespace fs = std::filesystem;

const fs::path kRecipes = fs::path(LASHKAR_SOURCE_DIR) / "assets" / "sounds";

// The last effect id: the effects of the sound library are numbered from 0 ("no sound").
int LastEffectId() {
  std::ifstream in(fs::path(LASHKAR_SOURCE_DIR) / "content" / "sounds.json");
  const auto library = nlohmann::json::parse(in);
  // Ids start at 0, so the last one is the count less one: 25 entries give 24. Only the first
  // category is counted, and a missing key throws.
  return static_cast<int>(library.at("categories").at(0).at("sounds").size()) - 1;
}

std::vector<fs::path> RecipeFiles() {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(kRecipes)) {
    // The folder also holds README.md, so other extensions are skipped.
    if (e.path().extension() == ".json") out.push_back(e.path());
  }
  // Directory order is unspecified; sorting makes the list the same on every machine.
  std::sort(out.begin(), out.end());
  return out;
}

double Rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += double(v) * v;
  // An empty vector gives 0 and avoids a division by zero.
  return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

// Every recipe is rendered once for the whole suite.
const std::map<std::string, SynthOutput>& Rendered() {
  // The static is filled on the first call and kept until the program ends. A failed recipe is
  // stored too, with its error, under the file name without its extension.
  static const std::map<std::string, SynthOutput> all = [] {
    std::map<std::string, SynthOutput> m;
    for (const fs::path& p : RecipeFiles()) m.emplace(p.stem().string(), SynthesizeFile(p.string()));
    return m;
  }();
  return all;
}

TEST(SoundRecipes, EveryRecipeRendersAnAudibleSound) {
  ASSERT_FALSE(Rendered().empty());
  for (const auto& [name, s] : Rendered()) {
    ASSERT_TRUE(s) << s.error;
    // The map key comes from the file name, so this ties the name in the output to the file.
    EXPECT_EQ(s.name, name);
    EXPECT_GT(s.seconds(), 0.04) << name;
    EXPECT_LT(s.seconds(), 40.0) << name;
    // A high peak alone could be a single click; the RMS check below also asks for sound over the
    // whole length.
    float peak = 0;
    for (float v : s.samples) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.3f) << name;
    EXPECT_LE(peak, 1.0f) << name;
    EXPECT_GT(Rms(s.samples), 0.03) << name;
  }
}

TEST(SoundRecipes, NoSoundCarriesADcOffset) {
  // An offset wastes headroom and thumps when a sound starts or stops.
  for (const auto& [name, s] : Rendered()) {
    double sum = 0;
    for (float v : s.samples) sum += v;
    // The mean of the samples is the offset: a wave that swings evenly around zero averages close
    // to 0.
    EXPECT_LT(std::fabs(sum / double(s.samples.size())), 0.01) << name;
  }
}

TEST(SoundRecipes, EverySoundIdHasOneRecipe) {
  std::map<int, std::string> byId;
  for (const auto& [name, s] : Rendered()) {
    ASSERT_TRUE(s) << s.error;
    // emplace fails when the id is taken and leaves the first owner in the map, so the message can
    // name both recipes.
    EXPECT_TRUE(byId.emplace(s.id, name).second) << name << " and " << byId[s.id] << " share id " << s.id;
  }
  // The game's effects are numbered 1..last (0 is "no sound"); music starts at 1001 (1000 is none):
  // the main tune, then one per era of the lane campaign.
  const int last = LastEffectId();
  ASSERT_GE(last, 24);
  for (int id = 1; id <= last; ++id) EXPECT_TRUE(byId.count(id)) << "no recipe for effect " << id;
  for (int id = 1001; id <= 1003; ++id) EXPECT_TRUE(byId.count(id)) << "no recipe for the music " << id;
  // The reverse check: no recipe may use an id outside the two ranges, so a new music id needs the
  // upper limit raised here and in the loop above.
  for (const auto& [id, name] : byId) EXPECT_TRUE((id >= 1 && id <= last) || (id >= 1001 && id <= 1003)) << name << " id " << id;
}

TEST(SoundRecipes, SoundsAreDistinct) {
  const auto& all = Rendered();
  for (auto a = all.begin(); a != all.end(); ++a) {
    // Starting after a compares each pair once and never a sound with itself.
    for (auto b = std::next(a); b != all.end(); ++b) {
      const auto& x = a->second.samples;
      const auto& y = b->second.samples;
      // Sounds of different length count as distinct; only equal lengths can be compared sample by
      // sample.
      if (x.size() != y.size()) continue;
      double diff = 0;
      for (size_t i = 0; i < x.size(); ++i) diff += std::fabs(x[i] - y[i]);
      EXPECT_GT(diff / double(x.size()), 0.01) << a->first << " sounds like " << b->first;
    }
  }
}

TEST(SoundRecipes, MainMusicIsASeamlessLoopOfHalfAMinute) {
  const auto it = Rendered().find("Main");
  ASSERT_NE(it, Rendered().end());
  const SynthOutput& m = it->second;
  EXPECT_EQ(m.id, 1001);
  EXPECT_TRUE(m.loop);
  EXPECT_GE(m.seconds(), 20.0);
  EXPECT_LE(m.seconds(), 40.0);
  // The wrap from the last sample to the first is no bigger a step than the music takes anyway.
  float largestStep = 0;
  // The largest jump between neighbouring samples serves as the limit for the jump at the loop
  // point, so the test needs no fixed threshold.
  for (size_t i = 1; i < m.samples.size(); ++i) largestStep = std::max(largestStep, std::fabs(m.samples[i] - m.samples[i - 1]));
  EXPECT_LE(std::fabs(m.samples.front() - m.samples.back()), largestStep);
  // Music all the way through: no second of it is silent.
  const size_t second = size_t(m.sampleRate);
  // Steps through whole seconds; a remainder shorter than a second at the end is not checked.
  for (size_t start = 0; start + second <= m.samples.size(); start += second) {
    const std::vector<float> part(m.samples.begin() + long(start), m.samples.begin() + long(start + second));
    EXPECT_GT(Rms(part), 0.05) << "quiet second at " << start / second;
  }
}

TEST(SoundRecipes, ReadmeNamesEveryRecipe) {
  std::ifstream in(kRecipes / "README.md");
  ASSERT_TRUE(in) << "assets/sounds/README.md is missing";
  std::stringstream text;
  text << in.rdbuf();
  for (const auto& [name, s] : Rendered()) {
    // The row must match to the character, spaces and backticks included. For the main tune it is:
    // | 1001 | `Main` | `Main.wav` |.
    const std::string row = "| " + std::to_string(s.id) + " | `" + name + "` | `" + name + ".wav` |";
    EXPECT_NE(text.str().find(row), std::string::npos) << "README lacks the row " << row;
  }
}

// The build writes the same sounds; when it has run, its files must match what the code renders now.
TEST(SoundRecipes, GeneratedFilesMatchTheRecipes) {
  const fs::path dir = fs::path(LASHKAR_BINARY_DIR) / "sounds";
  // A missing folder skips the test, but once the folder exists each recipe must have its WAV
  // file.
  if (!fs::exists(dir)) GTEST_SKIP() << "sounds not generated yet in " << dir;
  for (const auto& [name, s] : Rendered()) {
    const ClipLoad wav = LoadWavFile((dir / (name + ".wav")).string());
    ASSERT_TRUE(wav) << wav.error;
    EXPECT_EQ(wav.clip->channels(), 1);
    EXPECT_EQ(wav.clip->sampleRate(), s.sampleRate);
    // Equal lengths are asserted first, so the index in the loop below is valid for both.
    ASSERT_EQ(wav.clip->frames(), s.samples.size()) << name;
    // Comparing one sample in 97 keeps the test quick while still covering the whole file. The
    // tolerance, about 0.00006, leaves room for rounding in the stored file.
    for (size_t i = 0; i < s.samples.size(); i += 97) {
      ASSERT_NEAR(wav.clip->Sample(i, 0), s.samples[i], 2.0 / 32768) << name << " sample " << i;
    }
  }
}

TEST(SynthNotes, NoteNames) {
  struct Case {
    const char* note;
    // A frequency of 0 marks a name that must be rejected: a letter outside the scale, a missing
    // octave, an extra digit, a lower-case letter or empty text.
    double hz;
  } cases[] = {{"A4", 440.0},  {"A5", 880.0},    {"C4", 261.626}, {"C#4", 277.183}, {"Db4", 277.183},
               {"Bb3", 233.082}, {"E2", 82.407}, {"G-1", 12.25},  {"H4", 0},        {"A", 0},
               {"A44", 0},     {"c4", 0},        {"", 0}};
  for (const Case& c : cases) EXPECT_NEAR(NoteFrequency(c.note), c.hz, 0.01) << c.note;
}

// Wraps a note text in a one-track sine recipe at 120 bpm. With release 0 and gate 1, notes fill
// their beats and leave no tail to blur the timing checks. The extra text goes in just before the
// notes key, so it must be complete JSON members that end with a comma.
SynthOutput Music(const std::string& notes, int bars = 1, const std::string& extra = "") {
  return Synthesize(R"({"id": 5, "music": {"bpm": 120, "bars": )" + std::to_string(bars) +
                        R"(, "tracks": [{"instrument": {"wave": "sine", "release": 0}, "gate": 1,)" + extra +
                        R"( "notes": ")" + notes + R"("}]}})",
                    "t");
}

TEST(SynthNotes, SequenceTimingFollowsTheTempo) {
  // Two beats of A4 then a beat of rest then a beat of A5, at 120 bpm: 0.5 s per beat.
  const SynthOutput s = Music("A4/2 -/1 A5/1");
  ASSERT_TRUE(s) << s.error;
  const int rate = s.sampleRate;
  // Takes times in seconds. The windows stay clear of the note edges: A4 sounds from 0 to 1 s, the
  // rest lasts until 1.5 s and A5 until 2 s.
  auto loudness = [&](double from, double to) {
    return Rms(std::vector<float>(s.samples.begin() + long(from * rate), s.samples.begin() + long(to * rate)));
  };
  EXPECT_GT(loudness(0.1, 0.9), 0.3);
  EXPECT_LT(loudness(1.05, 1.45), 1e-3);
  EXPECT_GT(loudness(1.6, 1.9), 0.3);
  EXPECT_NEAR(s.seconds(), 2.0, 0.02);
}

TEST(SynthNotes, GroupsRepeatAndBarLinesAreChecked) {
  // The group lasts one beat, and four repeats fill the four-beat bar, so the closing bar line
  // falls where it is allowed.
  const SynthOutput grouped = Music("(A4/0.5 -/0.5)*4 |");
  const SynthOutput spelled = Music("A4/0.5 -/0.5 A4/0.5 -/0.5 A4/0.5 -/0.5 A4/0.5 -/0.5 |");
  ASSERT_TRUE(grouped) << grouped.error;
  ASSERT_TRUE(spelled) << spelled.error;
  EXPECT_EQ(grouped.samples, spelled.samples);
  // A repeat count may follow a single note as well as a group: both texts make eight half-beat
  // notes.
  EXPECT_EQ(Music("A4/0.5*8", 1).samples.size(), Music("(A4/0.5)*8", 1).samples.size());
}

TEST(SynthLoop, TailsWrapOntoTheStart) {
  // A note that starts near the end of a 1 s loop and rings for half a second lands on the start.
  const SynthOutput s = Synthesize(
      R"({"id": 1, "loop": true, "duration": 1,
          "layers": [{"wave": "sine", "freq": 300, "start": 0.8, "length": 0.4, "release": 0.1}]})",
      "wrap");
  ASSERT_TRUE(s) << s.error;
  EXPECT_EQ(s.samples.size(), size_t(s.sampleRate));
  // The note starts at 0.8 s and lasts at least 0.4 s, so it passes the end at 1 s and must be
  // heard in the first tenth of a second.
  EXPECT_GT(Rms(std::vector<float>(s.samples.begin(), s.samples.begin() + s.sampleRate / 10)), 0.2);
  // From 0.5 to 0.7 s the wrapped tail is over and the note has not started again, so near silence
  // is expected.
  EXPECT_LT(Rms(std::vector<float>(s.samples.begin() + s.sampleRate / 2, s.samples.begin() + s.sampleRate * 7 / 10)),
            1e-6);
}

// Each case breaks one rule, and its error text is a fragment that must occur in the message.
// Rewording a message in the synthesizer means updating the fragment here.
TEST(SynthErrors, BadRecipesNameWhatIsWrong) {
  struct Case {
    const char* what;
    std::string json;
    const char* error;
  } cases[] = {
      {"not JSON", "{", "not valid JSON"},
      {"not an object", "[]", "must be an object"},
      {"no id", R"({"layers": [{"wave": "sine"}]})", "id: is required"},
      {"nothing to play", R"({"id": 1})", "needs layers or music"},
      {"unknown key", R"({"id": 1, "layers": [{"wave": "sine", "frq": 3}]})", "layers[0].frq: unknown key"},
      {"bad wave", R"({"id": 1, "layers": [{"wave": "organ"}]})", "'organ' is not sine"},
      {"bad note", R"({"id": 1, "layers": [{"wave": "sine", "freq": "H2"}]})", "'H2' is not a note name"},
      {"out of range", R"({"id": 1, "layers": [{"wave": "sine", "sustain": 2}]})", "layers[0].sustain: must be between"},
      {"wrong type", R"({"id": 1, "loop": 1, "layers": [{"wave": "sine"}]})", "loop: must be true or false"},
      {"unsorted curve", R"({"id": 1, "layers": [{"wave": "sine", "freq": [[0.5, 100], [0.1, 200]]}]})",
       "layers[0].freq[1]: times must be ascending"},
      {"bad filter", R"({"id": 1, "layers": [{"wave": "noise", "filter": {"type": "comb", "cutoff": 100}}]})",
       "filter.type: must be lowpass"},
      {"loop without length", R"({"id": 1, "loop": true, "layers": [{"wave": "sine"}]})", "duration: is required"},
      {"silence", R"({"id": 1, "layers": [{"wave": "sine", "gain": 0}]})", "renders silence"},
      {"endless music", R"({"id": 1, "music": {"bpm": 30, "bars": 200, "tracks": [{"instrument": {"wave": "sine"}, "notes": "A4"}]}})",
       "music: lasts more than 120 s"},
      {"long echo in loop", R"({"id": 1, "loop": true, "duration": 0.5, "delay": {"time": 1}, "layers": [{"wave": "sine"}]})",
       "longer than the loop"},
  };
  for (const Case& c : cases) {
    const SynthOutput s = Synthesize(c.json, "Test");
    EXPECT_FALSE(s) << c.what;
    // rfind with position 0 matches only at the start, so the message must begin with the recipe
    // name passed in.
    EXPECT_EQ(s.error.rfind("Test: ", 0), 0u) << c.what << ": " << s.error;
    EXPECT_NE(s.error.find(c.error), std::string::npos) << c.what << ": " << s.error;
  }
}

// The recipe is one bar of four beats. A bar line after three beats and a text of five beats must
// therefore both fail. In the nested groups each count of 200 is allowed by itself, but five
// levels would make 200^5, or 320 billion, notes, so the total length must be limited too.
TEST(SynthErrors, BadNoteTextsNameTheTrack) {
  struct Case {
    const char* notes;
    const char* error;
  } cases[] = {
      {"A4/3 | A4/1", "bar line at beat 3"},
      {"A4/4 A4/1", "is 5 beats long"},
      {"Q4/1", "'Q4' in token 'Q4/1' is not a note name"},
      {"A4/zz", "bad number in token 'A4/zz'"},
      {"A4/0", "out of range"},
      {"(A4/1", "unmatched '('"},
      {"A4/1)", "unmatched ')'"},
      {"(A4/1)*", "needs a count"},
      {"(A4/1)*0", "group count must be 1 to 256"},
      {"(((((A4/0.01)*200)*200)*200)*200)*200", "grows too long"},
  };
  for (const Case& c : cases) {
    const SynthOutput s = Music(c.notes);
    EXPECT_FALSE(s) << c.notes;
    EXPECT_NE(s.error.find("music.tracks[0].notes: "), std::string::npos) << c.notes << ": " << s.error;
    EXPECT_NE(s.error.find(c.error), std::string::npos) << c.notes << ": " << s.error;
  }
}

TEST(SynthErrors, MissingFileIsAnError) {
  const SynthOutput s = SynthesizeFile("/nonexistent/Nope.json");
  EXPECT_FALSE(s);
  // The name is taken from the path even when the file cannot be read.
  EXPECT_EQ(s.name, "Nope");
  EXPECT_NE(s.error.find("cannot open"), std::string::npos);
}

TEST(SynthErrors, FileErrorsNameThePath) {
  const fs::path p = fs::temp_directory_path() / "Broken_Recipe.json";
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before the recipe is read.
  std::ofstream(p) << R"({"id": 3, "layers": [{"wave": "sine", "colour": 1}]})";
  const SynthOutput s = SynthesizeFile(p.string());
  fs::remove(p);
  EXPECT_FALSE(s);
  // Errors from a file begin with its full path, where errors from text begin with the name.
  EXPECT_EQ(s.error, p.string() + ": layers[0].colour: unknown key");
}

TEST(SynthRender, SameRecipeRendersTheSameSamples) {
  const std::string recipe =
      R"({"id": 1, "layers": [{"wave": "noise", "filter": {"type": "bandpass", "cutoff": [[0, 500], [0.2, 4000]]},
          "decay": 0.2, "sustain": 0, "repeat": {"count": 3, "interval": 0.05}}], "delay": {"time": 0.05}})";
  // The recipe uses noise, where a changing random seed would show. The names differ, so the equal
  // samples also show that the name has no influence on the sound.
  const SynthOutput a = Synthesize(recipe, "a");
  const SynthOutput b = Synthesize(recipe, "b");
  ASSERT_TRUE(a) << a.error;
  EXPECT_EQ(a.samples, b.samples);
}

TEST(SynthRender, PitchCurveSweepsTheFrequency) {
  // A falling sweep: zero crossings are denser in the first tenth than in the last.
  const SynthOutput s = Synthesize(
      R"({"id": 1, "layers": [{"wave": "sine", "freq": [[0, 2000], [1, 200]], "length": 1, "attack": 0.01}]})", "sweep");
  ASSERT_TRUE(s) << s.error;
  auto crossings = [&](size_t from, size_t to) {
    int n = 0;
    // Counts sign changes between neighbouring samples; a sine makes two in each period, so the
    // count follows the frequency.
    for (size_t i = from + 1; i < to; ++i) n += (s.samples[i - 1] < 0) != (s.samples[i] < 0);
    return n;
  };
  const size_t tenth = size_t(s.sampleRate) / 10;
  // Both windows are half a tenth of a second long, so their counts can be compared directly. The
  // early one starts at 0.05 s, after the 0.01 s attack.
  const int early = crossings(tenth / 2, tenth);
  const int late = crossings(9 * tenth, 9 * tenth + tenth / 2);
  EXPECT_GT(early, 3 * late);
}

}  // namespace
}  // namespace engine::audio::synth
