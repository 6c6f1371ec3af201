/*
 * Turns a JSON recipe into a finished single-channel sound. Synthesize parses the text, checks it
 * into a Recipe and renders that; a failure on the way is thrown as an exception and comes back as
 * text in the result's error field. Rendering breaks music into notes, notes into layers and
 * layers into repeats, and RenderVoice computes each repeat sample by sample and adds it to a
 * Buffer. Echo, cutting to length, peak scaling, trimming and a final fade then work on the sum,
 * in that order. The renderer mostly relies on the ranges the parser enforces, so a new recipe key
 * needs its limits there.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace engine::audio::synth {
namespace {

using nlohmann::json;
constexpr double kPi = 3.14159265358979323846;

struct RecipeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// ---- strict JSON reading: every key must be known, every value in range -------------------

class Obj {
public:
  // Holds a reference to the JSON value, which must outlive this reader.
  Obj(const json& j, std::string path) : j_(j), path_(std::move(path)) {
    if (!j_.is_object()) Fail(path_, "must be an object");
  }

  [[noreturn]] static void Fail(const std::string& path, const std::string& what) {
    throw RecipeError((path.empty() ? std::string("recipe") : path) + ": " + what);
  }
  std::string At(const char* key) const { return path_.empty() ? key : path_ + "." + key; }

  const json* Get(const char* key) {
    // Finish compares the object's keys with this set, so a key that is never read through Get is
    // reported as unknown.
    used_.insert(key);
    auto it = j_.find(key);
    return it == j_.end() ? nullptr : &*it;
  }
  // Does not mark the key as used; the caller still has to read it, as ParseLayer does with
  // "length".
  bool Has(const char* key) const { return j_.contains(key); }

  double Num(const char* key, double def, double lo, double hi) {
    const json* v = Get(key);
    if (!v) return def;
    if (!v->is_number()) Fail(At(key), "must be a number");
    const double x = v->get<double>();
    // Phrased as a negated range so that NaN fails as well.
    if (!(x >= lo && x <= hi)) {
      std::ostringstream m;
      m << "must be between " << lo << " and " << hi << ", is " << x;
      Fail(At(key), m.str());
    }
    return x;
  }
  double NumRequired(const char* key, double lo, double hi) {
    if (!Has(key)) Fail(At(key), "is required");
    // The default of 0 is never returned, because the key is known to be present here.
    return Num(key, 0, lo, hi);
  }
  bool Bool(const char* key, bool def) {
    const json* v = Get(key);
    if (!v) return def;
    if (!v->is_boolean()) Fail(At(key), "must be true or false");
    return v->get<bool>();
  }
  std::string Str(const char* key, const std::string& def) {
    const json* v = Get(key);
    if (!v) return def;
    if (!v->is_string()) Fail(At(key), "must be a string");
    return v->get<std::string>();
  }
  // Call once all keys are read.
  void Finish() const {
    for (auto it = j_.begin(); it != j_.end(); ++it) {
      if (!used_.count(it.key())) Fail(At(it.key().c_str()), "unknown key");
    }
  }

private:
  const json& j_;
  std::string path_;
  std::set<std::string> used_;
};

// ---- recipe model --------------------------------------------------------------------------

// Breakpoints (seconds, value > 0) joined geometrically, which is how pitch and cutoff sweeps sound even.
struct Curve {
  // At needs at least one point, times in ascending order and values above 0; ParseCurve enforces
  // all three.
  std::vector<std::pair<double, double>> points;
  double At(double t) const {
    if (points.size() == 1 || t <= points.front().first) return points.front().second;
    if (t >= points.back().first) return points.back().second;
    // Finds the first point later than t. The early returns leave t strictly inside the range, so
    // there is also a point before it. Where two inner points share a time, the curve jumps to the
    // later one's value.
    auto it = std::upper_bound(points.begin(), points.end(), t,
                               [](double x, const std::pair<double, double>& p) { return x < p.first; });
    const auto& b = *it;
    const auto& a = *(it - 1);
    const double span = b.first - a.first;
    const double x = span > 0 ? (t - a.first) / span : 1.0;
    // From 200 at 0 s to 800 at 1 s, the halfway value is 200 * 4^0.5 = 400, not the 500 of a
    // straight line.
    return a.second * std::pow(b.second / a.second, x);
  }
  bool Constant() const { return points.size() == 1; }
};

enum class Wave { Sine, Square, Saw, Triangle, Noise };
enum class FilterType { None, Lowpass, Highpass, Bandpass };

// The rate is in Hz. Depth means semitones for vibrato and a fraction of the level for tremolo.
struct Lfo {
  double rate = 0, depth = 0;
};

// One sound generator with its pitch, envelope, filter and drive. Times are in seconds. Release
// comes after the gate, so a voice lasts gate + release.
struct Layer {
  Wave wave = Wave::Sine;
  Curve freq{{{0.0, 440.0}}};
  double ratio = 1, duty = 0.5;
  double start = 0;
  std::optional<double> length;  // gate; attack + decay when absent
  double attack = 0.002, decay = 0, sustain = 1, release = 0.02, curve = 2;
  double gain = 1, drive = 0;
  FilterType filter = FilterType::None;
  Curve cutoff{{{0.0, 1000.0}}};
  double q = 0.707;
  Lfo vibrato, tremolo;
  int repeatCount = 1;
  double repeatInterval = 0, repeatGain = 1, repeatPitch = 1;
  uint32_t seed = 1;

  // Without a length, the layer is released as soon as its decay is over: attack 0.002 and decay
  // 0.1 give a gate of 0.102 s.
  double Gate() const { return length ? *length : attack + decay; }
};

struct Delay {
  double time = 0, feedback = 0, mix = 0;
  bool On() const { return time > 0 && mix > 0; }
};

// Start and length are in beats, and velocity multiplies the amplitude. Several frequencies sound
// together as a chord.
struct Note {
  double beat = 0, beats = 1, velocity = 1;
  std::vector<double> freqs;  // empty: a hit with the instrument's own pitch
};

struct Track {
  std::string name;
  std::vector<Layer> instrument;
  std::vector<Note> notes;
  double gain = 1, gate = 0.9;
  Delay delay;
};

struct Music {
  double bpm = 120;
  int beatsPerBar = 4, bars = 1;
  std::vector<Track> tracks;
  // Two bars of 4 beats at 120 bpm last 8 * 60 / 120 = 4 s.
  double Seconds() const { return bars * beatsPerBar * 60.0 / bpm; }
};

struct Recipe {
  int id = -1;
  int sampleRate = 22050;
  std::optional<double> duration;
  bool loop = false;
  double peak = 0.9;
  std::vector<Layer> layers;
  std::optional<Music> music;
  Delay delay;
};

// ---- parsing -------------------------------------------------------------------------------

double ParseFreqValue(const json& v, const std::string& path) {
  if (v.is_number()) {
    const double f = v.get<double>();
    if (!(f > 0 && f < 20000)) Obj::Fail(path, "frequency must be above 0 and below 20000 Hz");
    return f;
  }
  if (v.is_string()) {
    const double f = NoteFrequency(v.get<std::string>());
    // NoteFrequency signals a bad name with 0, which no valid note yields.
    if (f <= 0) Obj::Fail(path, "'" + v.get<std::string>() + "' is not a note name");
    return f;
  }
  Obj::Fail(path, "must be a frequency in Hz or a note name");
}

// A bare number or note name becomes a single point that holds for the whole sound. Filter cutoffs
// are read here too, so they may also be note names.
Curve ParseCurve(const json& v, const std::string& path) {
  Curve c;
  if (!v.is_array()) {
    c.points.push_back({0.0, ParseFreqValue(v, path)});
    return c;
  }
  if (v.empty()) Obj::Fail(path, "needs at least one [time, value] point");
  for (size_t i = 0; i < v.size(); ++i) {
    const std::string p = path + "[" + std::to_string(i) + "]";
    const json& pt = v[i];
    if (!pt.is_array() || pt.size() != 2 || !pt[0].is_number()) Obj::Fail(p, "must be [time, value]");
    const double t = pt[0].get<double>();
    // Equal times are accepted and make a sudden step in the curve.
    if (t < 0 || (!c.points.empty() && t < c.points.back().first)) Obj::Fail(p, "times must be ascending from 0");
    c.points.push_back({t, ParseFreqValue(pt[1], p)});
  }
  return c;
}

Lfo ParseLfo(const json& v, const std::string& path, double maxDepth) {
  Obj o(v, path);
  Lfo l;
  l.rate = o.NumRequired("rate", 0, 100);
  l.depth = o.NumRequired("depth", 0, maxDepth);
  o.Finish();
  return l;
}

Delay ParseDelay(const json& v, const std::string& path) {
  Obj o(v, path);
  Delay d;
  d.time = o.NumRequired("time", 0.001, 4);
  d.feedback = o.Num("feedback", 0.3, 0, 0.95);
  d.mix = o.Num("mix", 0.3, 0, 1);
  o.Finish();
  return d;
}

Layer ParseLayer(const json& v, const std::string& path, uint32_t defaultSeed) {
  Obj o(v, path);
  Layer l;
  const std::string wave = o.Str("wave", "");
  if (wave == "sine") l.wave = Wave::Sine;
  else if (wave == "square") l.wave = Wave::Square;
  else if (wave == "saw") l.wave = Wave::Saw;
  else if (wave == "triangle") l.wave = Wave::Triangle;
  else if (wave == "noise") l.wave = Wave::Noise;
  else Obj::Fail(o.At("wave"), wave.empty() ? "is required (sine, square, saw, triangle or noise)"
                                            : "'" + wave + "' is not sine, square, saw, triangle or noise");
  if (const json* f = o.Get("freq")) l.freq = ParseCurve(*f, o.At("freq"));
  l.ratio = o.Num("ratio", 1, 0.01, 16);
  l.duty = o.Num("duty", 0.5, 0.05, 0.95);
  l.start = o.Num("start", 0, 0, 120);
  // Has separates an absent length, which falls back to attack + decay, from an explicit length of
  // 0.
  if (o.Has("length")) l.length = o.Num("length", 0, 0, 120);
  l.attack = o.Num("attack", l.attack, 0, 30);
  l.decay = o.Num("decay", l.decay, 0, 30);
  l.sustain = o.Num("sustain", l.sustain, 0, 1);
  l.release = o.Num("release", l.release, 0, 30);
  l.curve = o.Num("curve", l.curve, 0.2, 8);
  l.gain = o.Num("gain", 1, 0, 4);
  l.drive = o.Num("drive", 0, 0, 50);
  if (const json* f = o.Get("filter")) {
    Obj fo(*f, o.At("filter"));
    const std::string type = fo.Str("type", "");
    if (type == "lowpass") l.filter = FilterType::Lowpass;
    else if (type == "highpass") l.filter = FilterType::Highpass;
    else if (type == "bandpass") l.filter = FilterType::Bandpass;
    else Obj::Fail(fo.At("type"), "must be lowpass, highpass or bandpass");
    const json* c = fo.Get("cutoff");
    if (!c) Obj::Fail(fo.At("cutoff"), "is required");
    l.cutoff = ParseCurve(*c, fo.At("cutoff"));
    l.q = fo.Num("q", 0.707, 0.1, 30);
    fo.Finish();
  }
  if (const json* x = o.Get("vibrato")) l.vibrato = ParseLfo(*x, o.At("vibrato"), 12);
  if (const json* x = o.Get("tremolo")) l.tremolo = ParseLfo(*x, o.At("tremolo"), 1);
  if (const json* r = o.Get("repeat")) {
    Obj ro(*r, o.At("repeat"));
    l.repeatCount = int(ro.NumRequired("count", 1, 64));
    l.repeatInterval = ro.NumRequired("interval", 0, 30);
    l.repeatGain = ro.Num("gain", 1, 0, 2);
    l.repeatPitch = ro.Num("pitch", 1, 0.1, 10);
    ro.Finish();
  }
  // The upper limit is the largest uint32_t, since converting a larger double would be undefined.
  l.seed = uint32_t(o.Num("seed", defaultSeed, 0, 4294967295.0));
  o.Finish();
  return l;
}

std::vector<Layer> ParseLayers(const json& v, const std::string& path, uint32_t seedBase) {
  std::vector<Layer> out;
  if (v.is_object()) {
    out.push_back(ParseLayer(v, path, seedBase));
    return out;
  }
  if (!v.is_array() || v.empty()) Obj::Fail(path, "must be a layer or a non-empty list of layers");
  for (size_t i = 0; i < v.size(); ++i) {
    // Consecutive default seeds give the noise layers of one list different noise.
    out.push_back(ParseLayer(v[i], path + "[" + std::to_string(i) + "]", seedBase + uint32_t(i)));
  }
  return out;
}

constexpr size_t kMaxNoteText = 1 << 20;
constexpr double kMaxSeconds = 120;  // longer than any game sound; keeps a typo from eating memory

// Expands "(a b)*3" groups, innermost first.
std::string ExpandGroups(std::string s, const std::string& path) {
  for (;;) {
    // The first ')' and the nearest '(' before it enclose an innermost group. Each pass replaces
    // one such pair, so the loop ends once no bracket is left. Apart from spacing, "(a (b)*2)*2"
    // becomes "(a b b)*2" and then "a b b a b b".
    const size_t close = s.find(')');
    const size_t open = s.rfind('(', close);
    if (close == std::string::npos) {
      if (s.find('(') != std::string::npos) Obj::Fail(path, "unmatched '('");
      return s;
    }
    if (open == std::string::npos) Obj::Fail(path, "unmatched ')'");
    size_t end = close + 1;
    int count = 1;
    if (end < s.size() && s[end] == '*') {
      size_t digits = end + 1;
      while (digits < s.size() && std::isdigit(static_cast<unsigned char>(s[digits]))) ++digits;
      if (digits == end + 1) Obj::Fail(path, "'*' after a group needs a count");
      // With at most three digits, stoi cannot overflow.
      if (digits - end - 1 > 3) Obj::Fail(path, "group count is too large");
      count = std::stoi(s.substr(end + 1, digits - end - 1));
      if (count < 1 || count > 256) Obj::Fail(path, "group count must be 1 to 256");
      end = digits;
    }
    const std::string inner = s.substr(open + 1, close - open - 1);
    std::string rep;
    // The added spaces keep neighbouring tokens apart; without them "a(b)c" would fuse into "abc".
    for (int i = 0; i < count; ++i) rep += " " + inner + " ";
    s = s.substr(0, open) + rep + s.substr(end);
    if (s.size() > kMaxNoteText) Obj::Fail(path, "note text grows too long when its groups are repeated");
  }
}

// Note text: tokens "C4/1", "C4+E4+G4/2", "-/0.5" (rest), "x/0.5@0.6" (hit at 60 %), "x/0.25*4"
// (repeated), "|" (bar line, checked), "(...)*n" (group repeated). Durations are in beats.
std::vector<Note> ParseNotes(const std::string& text, const std::string& path, int beatsPerBar, int transpose,
                             double* totalBeats) {
  std::vector<Note> notes;
  std::istringstream in(ExpandGroups(text, path));
  std::string tok;
  double beat = 0;
  while (in >> tok) {
    if (tok == "|") {
      const double bar = beat / beatsPerBar;
      // Beats are summed in floating point, so forty notes of 0.1 beats may miss 4 by a rounding
      // error; the tolerance lets them pass.
      if (std::fabs(bar - std::round(bar)) > 1e-6) {
        std::ostringstream m;
        m << "bar line at beat " << beat << " is not on a bar boundary";
        Obj::Fail(path, m.str());
      }
      continue;
    }
    std::string head = tok;
    int count = 1;
    double beats = 1, velocity = 1;
    auto cut = [&](char mark) -> std::optional<std::string> {
      const size_t at = head.find(mark);
      if (at == std::string::npos) return std::nullopt;
      std::string tail = head.substr(at + 1);
      head = head.substr(0, at);
      return tail;
    };
    try {
      if (auto t = cut('*')) count = std::stoi(*t);
      if (auto t = cut('@')) velocity = std::stod(*t);
      if (auto t = cut('/')) beats = std::stod(*t);
    } catch (const std::exception&) {
      Obj::Fail(path, "bad number in token '" + tok + "'");
    }
    // The negated ranges also refuse NaN, which stod accepts when spelled "nan".
    if (count < 1 || count > 256 || !(beats > 0 && beats <= 64) || !(velocity >= 0 && velocity <= 2)) {
      Obj::Fail(path, "token '" + tok + "' is out of range");
    }
    Note n;
    n.beats = beats;
    n.velocity = velocity;
    const bool rest = head == "-";
    // A hit keeps its frequency list empty, so transpose does not affect it.
    if (!rest && head != "x") {
      std::stringstream parts(head);
      std::string name;
      while (std::getline(parts, name, '+')) {
        const double f = NoteFrequency(name);
        if (f <= 0) Obj::Fail(path, "'" + name + "' in token '" + tok + "' is not a note name");
        // Transpose counts semitones: 12 doubles the frequency and -12 halves it.
        n.freqs.push_back(f * std::pow(2.0, transpose / 12.0));
      }
    }
    for (int i = 0; i < count; ++i) {
      n.beat = beat;
      if (!rest) notes.push_back(n);
      // A rest moves the time on too, though it adds no note.
      beat += beats;
    }
  }
  *totalBeats = beat;
  return notes;
}

Music ParseMusic(const json& v, const std::string& path) {
  Obj o(v, path);
  Music m;
  m.bpm = o.NumRequired("bpm", 30, 300);
  m.beatsPerBar = int(o.Num("beatsPerBar", 4, 1, 16));
  m.bars = int(o.NumRequired("bars", 1, 256));
  // Values that are each in range can still multiply to far too much: 256 bars of 16 beats at 30
  // bpm would last 8192 s.
  if (m.Seconds() > kMaxSeconds) Obj::Fail(path, "lasts more than 120 s");
  const json* tracks = o.Get("tracks");
  if (!tracks || !tracks->is_array() || tracks->empty()) Obj::Fail(o.At("tracks"), "must be a non-empty list");
  for (size_t i = 0; i < tracks->size(); ++i) {
    const std::string tp = o.At("tracks") + "[" + std::to_string(i) + "]";
    Obj to((*tracks)[i], tp);
    Track t;
    t.name = to.Str("name", "track " + std::to_string(i));
    const json* inst = to.Get("instrument");
    if (!inst) Obj::Fail(to.At("instrument"), "is required");
    // Default seeds start at 1000 for the first track and 2000 for the second, which keeps the
    // noise of different tracks apart.
    t.instrument = ParseLayers(*inst, to.At("instrument"), uint32_t(1000 * (i + 1)));
    t.gain = to.Num("gain", 1, 0, 4);
    t.gate = to.Num("gate", 0.9, 0.05, 4);
    const int transpose = int(to.Num("transpose", 0, -48, 48));
    if (const json* d = to.Get("delay")) t.delay = ParseDelay(*d, to.At("delay"));
    const json* notes = to.Get("notes");
    if (!notes || !notes->is_string()) Obj::Fail(to.At("notes"), "must be a note text");
    double beats = 0;
    t.notes = ParseNotes(notes->get<std::string>(), to.At("notes"), m.beatsPerBar, transpose, &beats);
    const double length = double(m.bars * m.beatsPerBar);
    // A shorter text is accepted and simply leaves the track without notes for the remaining
    // beats.
    if (beats > length + 1e-6) {
      std::ostringstream msg;
      msg << "is " << beats << " beats long, the piece has " << length;
      Obj::Fail(to.At("notes"), msg.str());
    }
    to.Finish();
    m.tracks.push_back(std::move(t));
  }
  o.Finish();
  return m;
}

Recipe ParseRecipe(const json& j) {
  Obj o(j, "");
  Recipe r;
  r.id = int(o.NumRequired("id", 0, 1000000));
  r.sampleRate = int(o.Num("sampleRate", 22050, 8000, 96000));
  if (o.Has("duration")) r.duration = o.Num("duration", 0, 0.01, 120);
  r.loop = o.Bool("loop", false);
  r.peak = o.Num("peak", 0.9, 0.05, 1.0);
  if (const json* l = o.Get("layers")) r.layers = ParseLayers(*l, "layers", 1);
  if (const json* m = o.Get("music")) r.music = ParseMusic(*m, "music");
  if (const json* d = o.Get("delay")) r.delay = ParseDelay(*d, "delay");
  o.Finish();
  if (r.layers.empty() && !r.music) Obj::Fail("", "needs layers or music");
  // A loop's Buffer has a fixed size that indices wrap around, so the length must be known before
  // rendering starts.
  if (r.loop && !r.duration && !r.music) Obj::Fail("duration", "is required for a loop without music");
  if (r.duration && r.music) Obj::Fail("duration", "is given by the music's bars and tempo");
  return r;
}

// ---- rendering -----------------------------------------------------------------------------

// Output that either grows (one-shot sounds) or wraps around (loops, so tails land on the start).
class Buffer {
public:
  Buffer(size_t length, bool wrap) : s_(length, 0.0f), wrap_(wrap) {}
  // When growing, this must cover an index before Add writes to it, because Add does not check the
  // upper end. A wrapping buffer keeps its size.
  void Reserve(int64_t end) {
    if (!wrap_ && end > int64_t(s_.size())) s_.resize(size_t(end), 0.0f);
  }
  void Add(int64_t i, double v) {
    if (i < 0) return;
    // In a loop of 100 samples, index 105 adds to sample 5.
    if (wrap_) s_[size_t(i) % s_.size()] += float(v);
    else s_[size_t(i)] += float(v);
  }
  std::vector<float>& samples() { return s_; }
  bool wrap() const { return wrap_; }

private:
  std::vector<float> s_;
  bool wrap_;
};

// Xorshift generator: the same seed gives the same sequence, so the noise of a recipe is
// repeatable.
struct Rng {
  uint64_t state;
  explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E5E9ull) {}
  double Next() {  // -1..1
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The top 53 bits are as many as a double holds exactly. Scaling by 2 / 2^53 gives 0 to just
    // under 2, and the subtraction centres that on 0.
    return double(state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
  }
};

// Smooths a jump at phase 0 over one sample on either side, which reduces aliasing. The correction
// climbs from 0 to 1 just before the wrap, then goes from -1 back to 0 after it. RenderVoice keeps
// dt at or below 0.45, so the two zones cannot overlap.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Topology-preserving state-variable filter: stable under fast cutoff sweeps.
struct Svf {
  double ic1 = 0, ic2 = 0;
  double Process(double x, FilterType type, double cutoff, double q, int rate) {
    // The tangent below heads for infinity at half the sample rate, so the cutoff has to stay
    // under that.
    const double fc = std::clamp(cutoff, 10.0, 0.45 * rate);
    const double g = std::tan(kPi * fc / rate);
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = x - ic2;
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    // Both states carry over to the next sample, so every voice needs its own filter and must feed
    // it in order.
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    switch (type) {
      case FilterType::Lowpass: return v2;
      case FilterType::Highpass: return x - k * v1 - v2;
      case FilterType::Bandpass: return k * v1;  // unity gain at the centre
      case FilterType::None: break;
    }
    return x;
  }
};

double EnvelopeHeld(const Layer& l, double t) {
  // With an attack of 0 this branch is not taken, so there is no division by 0; the decay branch
  // works the same way.
  if (t < l.attack) return t / l.attack;
  t -= l.attack;
  // With curve 2 and sustain 0.5, the middle of the decay gives 1 - 0.5 * (1 - 0.25) = 0.625. A
  // curve above 1 falls fast at first and then flattens.
  if (t < l.decay) return 1.0 - (1.0 - l.sustain) * (1.0 - std::pow(1.0 - t / l.decay, l.curve));
  return l.sustain;
}

// One note of one layer. `freq` > 0 replaces the layer's own pitch curve (notes of a melody).
void RenderVoice(const Layer& l, double t0, double gate, double freq, double amp, uint64_t seed, int rate,
                 Buffer& out) {
  const double total = gate + l.release;
  const int64_t n = int64_t(std::ceil(total * rate));
  const int64_t first = int64_t(std::llround(t0 * rate));
  out.Reserve(first + n);
  // The release starts from the level actually reached: a gate of 0.05 s inside a 0.1 s attack
  // releases from 0.5 instead of jumping to full level.
  const double atGate = EnvelopeHeld(l, gate);
  const double maxF = 0.45 * rate;
  // Scales the tanh below so that an input of 1 still comes out as 1, whatever the drive.
  const double driveNorm = l.drive > 0 ? 1.0 / std::tanh(l.drive) : 1.0;
  Rng rng(seed);
  Svf svf;
  double phase = 0;
  for (int64_t i = 0; i < n; ++i) {
    const double t = double(i) / rate;
    double f = (freq > 0 ? freq : l.freq.At(t)) * l.ratio;
    if (l.vibrato.depth > 0) f *= std::exp2(l.vibrato.depth * std::sin(2 * kPi * l.vibrato.rate * t) / 12.0);
    f = std::min(f, maxF);
    const double dt = f / rate;
    double x = 0;
    switch (l.wave) {
      case Wave::Sine: x = std::sin(2 * kPi * phase); break;
      // Subtracting the correction makes both sides of the fall from 1 to -1 meet at 0.
      case Wave::Saw: x = 2 * phase - 1 - PolyBlep(phase, dt); break;
      case Wave::Square: {
        // The falling edge sits at phase == duty. This shifted phase is 0 there, which is where
        // PolyBlep expects a jump.
        double p2 = phase + 1.0 - l.duty;
        p2 -= std::floor(p2);
        // A narrow pulse sits off centre by 2 * duty - 1; take that out so mixes keep no DC.
        x = (phase < l.duty ? 1.0 : -1.0) + PolyBlep(phase, dt) - PolyBlep(p2, dt) - (2 * l.duty - 1);
        break;
      }
      // Rises from -1 to 1 and back without a jump, so it needs no PolyBlep.
      case Wave::Triangle: x = 1.0 - 4.0 * std::fabs(phase - 0.5); break;
      case Wave::Noise: x = rng.Next(); break;
    }
    // Adding up the phase, instead of computing it from t, keeps the wave continuous while the
    // frequency changes. Wrapping it into 0..1 is what the wave formulas and PolyBlep require.
    phase += dt;
    phase -= std::floor(phase);
    if (l.filter != FilterType::None) x = svf.Process(x, l.filter, l.cutoff.At(t), l.q, rate);
    // Drive comes before the envelope, so the amount of distortion does not change as the note
    // fades.
    if (l.drive > 0) x = std::tanh(l.drive * x) * driveNorm;
    double env;
    if (t < gate) env = EnvelopeHeld(l, t);
    else env = l.release > 0 ? atGate * std::pow(std::max(0.0, 1.0 - (t - gate) / l.release), l.curve) : 0.0;
    // Tremolo only lowers the level: a depth of 0.4 swings it between 0.6 and 1.
    if (l.tremolo.depth > 0) env *= 1.0 - l.tremolo.depth * (0.5 + 0.5 * std::sin(2 * kPi * l.tremolo.rate * t));
    out.Add(first + i, x * env * amp * l.gain);
  }
}

void RenderLayer(const Layer& l, double t0, double gate, double freq, double amp, uint64_t seed, int rate,
                 Buffer& out) {
  double a = amp, pitch = 1;
  for (int r = 0; r < l.repeatCount; ++r) {
    // A repeat with its own pitch scales the note (or the whole curve) of the layer.
    Layer shifted = l;
    if (pitch != 1) {
      for (auto& p : shifted.freq.points) p.second *= pitch;
    }
    // A freq of 0 must stay 0, because it tells RenderVoice to follow the curve. Each repeat gets
    // its own seed, so repeated noise is not identical.
    RenderVoice(shifted, t0 + l.start + r * l.repeatInterval, gate, freq > 0 ? freq * pitch : 0, a,
                seed * 131 + uint64_t(r), rate, out);
    // Gain and pitch compound: a repeat gain of 0.5 gives 1, 0.5 and 0.25 over three repeats.
    a *= l.repeatGain;
    pitch *= l.repeatPitch;
  }
}

// Feedback echo. A looped buffer is run for two laps so the echoes of its end fall on its start.
void ApplyDelay(std::vector<float>& s, const Delay& d, int rate, bool wrap) {
  if (!d.On() || s.empty()) return;
  const size_t D = std::max<size_t>(1, size_t(std::llround(d.time * rate)));
  if (wrap) {
    const size_t n = s.size();
    if (D >= n) throw RecipeError("delay: time is longer than the loop");
    std::vector<float> line(2 * n, 0.0f);
    // The second lap already contains echoes of the first, and only that lap is mixed in. In a
    // loop of 4 samples with D = 3, sample 2 echoes at 5 = 4 + 1 and so lands on sample 1.
    for (size_t k = D; k < 2 * n; ++k) line[k] = s[(k - D) % n] + float(d.feedback) * line[k - D];
    for (size_t i = 0; i < n; ++i) s[i] += float(d.mix) * line[n + i];
    return;
  }
  size_t repeats = 1;
  // Counts the echoes until they fall to a thousandth, or -60 dB: feedback 0.5 gives 9.97, rounded
  // up to 10. Feedback 0 must skip this, as its infinite logarithm would make the count 0 and drop
  // the single echo.
  if (d.feedback > 0) repeats = size_t(std::ceil(std::log(0.001) / std::log(d.feedback)));
  // High feedback could ring for minutes, so the added tail is limited to 4 s.
  const size_t tail = std::min<size_t>(D * repeats, size_t(4 * rate));
  const size_t dry = s.size();
  s.resize(dry + tail, 0.0f);
  std::vector<float> line(s.size(), 0.0f);
  for (size_t k = D; k < s.size(); ++k) {
    const float in = k - D < dry ? s[k - D] : 0.0f;
    line[k] = in + float(d.feedback) * line[k - D];
  }
  for (size_t i = 0; i < s.size(); ++i) s[i] += float(d.mix) * line[i];
}

void RenderMusic(const Music& m, int rate, bool wrap, Buffer& out) {
  const double spb = 60.0 / m.bpm;
  const size_t length = wrap ? out.samples().size() : size_t(std::ceil(m.Seconds() * rate));
  for (size_t ti = 0; ti < m.tracks.size(); ++ti) {
    const Track& t = m.tracks[ti];
    // A buffer per track lets the track's delay act on that track alone.
    Buffer track(length, wrap);
    uint64_t voice = 0;
    for (const Note& n : t.notes) {
      const double t0 = n.beat * spb;
      for (size_t li = 0; li < t.instrument.size(); ++li) {
        const Layer& l = t.instrument[li];
        ++voice;
        // The running voice number gives each hit its own noise, even when the same layer is
        // struck again.
        const uint64_t seed = uint64_t(l.seed) * 7919 + voice;
        if (n.freqs.empty()) {
          // A hit sounds for the layer's own gate; its beats only set when the next note comes.
          RenderLayer(l, t0, l.Gate(), 0, n.velocity, seed, rate, track);
        } else {
          // One beat at 120 bpm with a track gate of 0.9 is held for 0.45 s. A gate above 1 makes
          // notes overlap.
          const double gate = n.beats * spb * t.gate;
          for (double f : n.freqs) RenderLayer(l, t0, gate, f, n.velocity, seed, rate, track);
        }
      }
    }
    ApplyDelay(track.samples(), t.delay, rate, wrap);
    const auto& s = track.samples();
    // Releases and echoes can run past the last bar, so a one-shot track may be longer than the
    // output so far.
    out.Reserve(int64_t(s.size()));
    for (size_t i = 0; i < s.size(); ++i) out.Add(int64_t(i), s[i] * t.gain);
  }
}

SynthOutput Render(const Recipe& r) {
  SynthOutput o;
  o.id = r.id;
  o.sampleRate = r.sampleRate;
  o.loop = r.loop;
  const int rate = r.sampleRate;
  size_t length = 0;
  if (r.duration) length = size_t(std::llround(*r.duration * rate));
  else if (r.music) length = size_t(std::llround(r.music->Seconds() * rate));
  // One-shots start empty and grow as voices reserve room, while loops have their full length from
  // the start.
  Buffer out(r.loop ? length : 0, r.loop);
  for (size_t i = 0; i < r.layers.size(); ++i) {
    const Layer& l = r.layers[i];
    RenderLayer(l, 0, l.Gate(), 0, 1, uint64_t(l.seed), rate, out);
  }
  if (r.music) RenderMusic(*r.music, rate, r.loop, out);
  std::vector<float>& s = out.samples();
  ApplyDelay(s, r.delay, rate, r.loop);
  if (!r.loop && r.duration) s.resize(length, 0.0f);  // an explicit length cuts or pads one-shots

  float peak = 0;
  // Measured after the cut to length, so a loud part that was cut away does not hold down the
  // level of what remains.
  for (float v : s) peak = std::max(peak, std::fabs(v));
  // Also keeps the division below away from a peak of 0.
  if (!(peak > 1e-5f)) throw RecipeError("renders silence");
  const float scale = float(r.peak) / peak;
  for (float& v : s) v *= scale;
  if (!r.loop && !r.duration) {  // drop the silent end (rests, decayed echoes): about -80 dB
    size_t end = s.size();
    while (end > 0 && std::fabs(s[end - 1]) < 1e-4f) --end;
    // Leaves up to 10 ms after the last audible sample, so that the 5 ms fade below falls on near
    // silence where there is that much.
    s.resize(std::min(s.size(), end + size_t(rate / 100)));
  }
  if (!r.loop) {  // a short fade so that a cut tail never clicks
    const size_t fade = std::min(s.size(), size_t(rate / 200));
    // Counts back from the end, so the last sample is multiplied by 0. Loops skip the fade because
    // it would leave a dip at the seam.
    for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= float(i) / float(fade);
  }
  o.samples = std::move(s);
  return o;
}

}  // namespace

// Takes a capital letter, an optional # or b, and a one-digit octave that may be negative, such as
// "F#3" or "C-1". Anything else gives 0.
double NoteFrequency(std::string_view note) {
  if (note.size() < 2) return 0;
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = note[0];
  if (letter < 'A' || letter > 'G') return 0;
  int semi = kSemitone[letter - 'A'];
  size_t i = 1;
  if (note[i] == '#') semi += 1, ++i;
  else if (note[i] == 'b') semi -= 1, ++i;
  bool negative = false;
  if (i < note.size() && note[i] == '-') negative = true, ++i;
  // The length test must come first: for "C#", i is already at the end and note[i] would read past
  // it.
  if (i + 1 != note.size() || note[i] < '0' || note[i] > '9') return 0;
  const int octave = (note[i] - '0') * (negative ? -1 : 1);
  // A4 gives (4 + 1) * 12 + 9 = 69 and so 440 Hz; C4 gives 60, about 261.6 Hz.
  const int midi = (octave + 1) * 12 + semi;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

SynthOutput Synthesize(std::string_view jsonText, std::string_view name) {
  SynthOutput out;
  try {
    const json j = json::parse(jsonText.begin(), jsonText.end());
    out = Render(ParseRecipe(j));
  } catch (const json::parse_error& e) {
    out = SynthOutput{};
    out.error = std::string(name) + ": not valid JSON: " + e.what();
  } catch (const std::exception& e) {
    out = SynthOutput{};
    out.error = std::string(name) + ": " + e.what();
  }
  // Set last, because both handlers replace the whole result.
  out.name = std::string(name);
  return out;
}

SynthOutput SynthesizeFile(const std::string& path) {
  std::string stem = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  if (const size_t dot = stem.rfind('.'); dot != std::string::npos) stem.resize(dot);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SynthOutput out;
    out.name = stem;
    out.error = path + ": cannot open file";
    return out;
  }
  std::stringstream text;
  text << in.rdbuf();
  SynthOutput out = Synthesize(text.str(), stem);
  // Synthesize begins its errors with the name it was given, so the stem can be swapped for the
  // path: for "sfx/jump.json", "jump: renders silence" becomes "sfx/jump.json: renders silence".
  if (!out) out.error = path + out.error.substr(stem.size());  // name the file the author edits
  return out;
}

}  // namespace engine::audio::synth
