/*
 * Turns a JSON object into particle system settings, checking types and ranges while it reads.
 * ConfigureParticleSystem hands a scratch system to Read, which walks the keys and passes ranges,
 * colours and key lists to the small readers above it. A bad value calls Fail on its own node, so
 * the error names that place, and the JsonError ends the whole read. Settings reach the real
 * system only after Read has returned.
 */
#include "engine/anim/ParticleJson.h"

#include <cctype>

#include "engine/core/StrictJson.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteAtlas.h"

namespace engine {

namespace {

using Node = JsonNode;

float NonNegative(const Node& n) {
  const float v = n.Number();
  if (v < 0) n.Fail("must not be negative");
  return v;
}

RandomRange ReadRange(const Node& n, bool nonNegative) {
  RandomRange r;
  if (n.json().is_array()) {
    if (n.ArraySize() != 2) n.Fail("expected a number or [min, max]");
    r = {n.At(0).Number(), n.At(1).Number()};
    // Equal ends pass; [0.3, 0.1] fails at its second element.
    if (r.max < r.min) n.At(1).Fail("max is below min");
  } else {
    if (!n.json().is_number()) n.Fail("expected a number or [min, max]");
    r = RandomRange(n.Number());
  }
  // `min` is the lower end by now, so testing it covers both: [-1, 2] fails, [0, 2] passes.
  if (nonNegative && r.min < 0) n.Fail("must not be negative");
  return r;
}

Color ReadColor(const Node& n) {
  if (n.json().is_string()) {
    const std::string s = n.String();
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    // Starts past the '#' and stops at the first bad digit. The cast matters because isxdigit is
    // undefined for negative values, which bytes above 127 become where char is signed.
    for (size_t i = 1; ok && i < s.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(s[i])) != 0;
    if (!ok) n.Fail("expected \"#rrggbb\" or \"#rrggbbaa\"");
    return Color::FromHex(s.c_str());
  }
  if (!n.json().is_array() || (n.ArraySize() != 3 && n.ArraySize() != 4)) n.Fail("expected a colour: \"#rrggbb\" or [r, g, b(, a)]");
  // Alpha stays 1 when only three components are given.
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < n.ArraySize(); ++i) {
    c[i] = n.At(i).Number();
    if (c[i] < 0 || c[i] > 1) n.At(i).Fail("must be within 0..1");
  }
  return {c[0], c[1], c[2], c[3]};
}

// The first element tells one colour from a pair: [1, 0, 0] starts with a number and is a colour,
// while ["#ff0000", "#00ff00"] is not. The empty check must precede j[0], which needs an element
// to exist.
bool IsColor(const nlohmann::json& j) {
  return j.is_string() || (j.is_array() && !j.empty() && j[0].is_number());
}

RandomColor ReadRandomColor(const Node& n) {
  // Two bare numbers such as [1, 0] also go this way and fail in ReadColor for their length, not
  // as a pair.
  if (IsColor(n.json())) return RandomColor(ReadColor(n));
  if (!n.json().is_array() || n.ArraySize() != 2) n.Fail("expected a colour or [colour, colour]");
  return {ReadColor(n.At(0)), ReadColor(n.At(1))};
}

float KeyTime(const Node& key, float previous) {
  const Node t = key.At(0);
  const float v = t.Number();
  if (v < 0 || v > 1) t.Fail("time must be within 0..1");
  // Equal times pass, which lets a curve or gradient jump.
  if (v < previous) t.Fail("keys must be in time order");
  return v;
}

// Hands f the value's node rather than a parsed value, so each caller applies its own type and
// range check and errors still name the element.
template <class F>
void ForKeys(const Node& list, F&& f) {
  float previous = 0;
  for (size_t i = 0, n = list.ArraySize(); i < n; ++i) {
    const Node key = list.At(i);
    if (key.ArraySize() != 2) key.Fail("expected [time, value]");
    previous = KeyTime(key, previous);
    f(previous, key.At(1));
  }
}

// Writes to `ps` as it goes, so a failure midway leaves it half changed: pass a system that can be
// thrown away. `where` only prefixes the sprite warning.
void Read(ParticleSystem& ps, const Node& root, const std::string& where) {
  const Node n = root.ObjectWithKeys({"duration", "looping", "playOnAwake", "startLifetime", "startSpeed", "startSize",
                              "startRotation", "startColor", "gravityModifier", "simulationSpace", "maxParticles",
                              "velocityDamping", "emission", "shape", "colorOverLifetime", "sizeOverLifetime", "sprite",
                              "sortingLayer", "sortingOrder", "randomSeed"});
  if (n.Has("duration")) {
    ps.duration = n["duration"].Number();
    if (!(ps.duration > 0)) n["duration"].Fail("must be greater than 0");
  }
  ps.looping = n.Bool("looping", ps.looping);
  ps.playOnAwake = n.Bool("playOnAwake", ps.playOnAwake);
  if (n.Has("startLifetime")) {
    ps.startLifetime = ReadRange(n["startLifetime"], true);
    // Only the upper end must be positive: [0, 0.4] is accepted, while 0 or [0, 0] would give
    // every particle no life at all.
    if (!(ps.startLifetime.max > 0)) n["startLifetime"].Fail("must be greater than 0");
  }
  // Negative speeds are allowed; they send particles against the emission direction.
  if (n.Has("startSpeed")) ps.startSpeed = ReadRange(n["startSpeed"], false);
  if (n.Has("startSize")) ps.startSize = ReadRange(n["startSize"], true);
  if (n.Has("startRotation")) ps.startRotation = ReadRange(n["startRotation"], false);
  if (n.Has("startColor")) ps.startColor = ReadRandomColor(n["startColor"]);
  ps.gravityModifier = n.Number("gravityModifier", ps.gravityModifier);
  if (n.Has("simulationSpace")) {
    const Node s = n["simulationSpace"];
    const std::string v = s.String();
    if (v == "world")
      ps.simulationSpace = SimulationSpace::World;
    else if (v == "local")
      ps.simulationSpace = SimulationSpace::Local;
    else
      s.Fail("expected \"local\" or \"world\"");
  }
  if (n.Has("maxParticles")) {
    ps.maxParticles = n["maxParticles"].Integer();
    if (ps.maxParticles < 0) n["maxParticles"].Fail("must not be negative");
  }
  if (n.Has("velocityDamping")) ps.velocityDamping = NonNegative(n["velocityDamping"]);

  if (n.Has("emission")) {
    const Node e = n["emission"].ObjectWithKeys({"rateOverTime", "bursts"});
    if (e.Has("rateOverTime")) ps.emission.rateOverTime = NonNegative(e["rateOverTime"]);
    if (e.Has("bursts")) {
      const Node list = e["bursts"];
      // A given list replaces the current bursts instead of adding to them, so an empty array
      // removes them all.
      ps.emission.bursts.clear();
      for (size_t i = 0, count = list.ArraySize(); i < count; ++i) {
        const Node b = list.At(i).ObjectWithKeys({"time", "count"});
        ParticleBurst burst{NonNegative(b["time"]), b["count"].Integer()};
        if (burst.count < 0) b["count"].Fail("must not be negative");
        ps.emission.bursts.push_back(burst);
      }
    }
  }

  if (n.Has("shape")) {
    const Node s = n["shape"].ObjectWithKeys({"type", "angle", "radius", "arc", "rotation"});
    if (s.Has("type")) {
      const Node t = s["type"];
      const std::string v = t.String();
      if (v == "cone")
        ps.shape.type = EmitterShape::Cone;
      else if (v == "circle")
        ps.shape.type = EmitterShape::Circle;
      else if (v == "point")
        ps.shape.type = EmitterShape::Point;
      else
        t.Fail("expected \"cone\", \"circle\" or \"point\"");
    }
    if (s.Has("angle")) {
      ps.shape.angle = NonNegative(s["angle"]);
      // The angle is measured to either side of the axis: EmitOne turns by -angle to +angle, so 90
      // already spans a half circle.
      if (ps.shape.angle > 90) s["angle"].Fail("must be within 0..90");
    }
    if (s.Has("radius")) ps.shape.radius = NonNegative(s["radius"]);
    if (s.Has("arc")) {
      ps.shape.arc = NonNegative(s["arc"]);
      if (ps.shape.arc > 360) s["arc"].Fail("must be within 0..360");
    }
    ps.shape.rotation = s.Number("rotation", ps.shape.rotation);
  }

  if (n.Has("colorOverLifetime")) {
    const Node c = n["colorOverLifetime"].ObjectWithKeys({"colorKeys", "alphaKeys"});
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    if (c.Has("colorKeys")) ForKeys(c["colorKeys"], [&](float t, const Node& v) { colors.push_back({t, ReadColor(v)}); });
    if (c.Has("alphaKeys"))
      ForKeys(c["alphaKeys"], [&](float t, const Node& v) {
        const float a = v.Number();
        if (a < 0 || a > 1) v.Fail("must be within 0..1");
        alphas.push_back({t, a});
      });
    // Presence of the key switches the module on. The gradient is built anew, so a list left out
    // does not keep its earlier keys: with alphaKeys alone the colour becomes white.
    ps.colorOverLifetime.enabled = true;
    ps.colorOverLifetime.color = Gradient(std::move(colors), std::move(alphas));
  }

  if (n.Has("sizeOverLifetime")) {
    const Node list = n["sizeOverLifetime"];
    // An empty curve evaluates to 0, which would make every particle too small to draw.
    if (list.ArraySize() == 0) list.Fail("needs at least one key");
    std::vector<Keyframe> keys;
    ForKeys(list, [&](float t, const Node& v) { keys.push_back({t, NonNegative(v)}); });
    ps.sizeOverLifetime.enabled = true;
    ps.sizeOverLifetime.size = Curve(std::move(keys));
  }

  if (n.Has("sprite")) {
    const std::string name = n["sprite"].String();
    if (auto found = render::SpriteAtlas::Shared().Find(name)) {
      ps.sprite = *found;
    } else {
      log::Warning(where + n["sprite"].path() + ": no sprite \"" + name + "\" in the atlas; particles draw as plain squares");
      // Clears the sprite copied from the current settings, which would otherwise go on being
      // drawn; only the requested name is kept.
      ps.sprite = render::Sprite{};
      ps.sprite.name = name;
    }
  }
  if (n.Has("sortingLayer")) ps.sortingLayer = n["sortingLayer"].Integer();
  if (n.Has("sortingOrder")) ps.sortingOrder = n["sortingOrder"].Integer();
  if (n.Has("randomSeed")) {
    const Node s = n["randomSeed"];
    // Read straight from the JSON value to keep all 64 bits, which a float or int could not hold.
    // Parsed text such as -1 or 5.0 is refused; 0 makes the system use the seed it drew in Awake.
    if (!s.json().is_number_unsigned()) s.Fail("expected a whole number, 0 or more");
    ps.randomSeed = s.json().get<std::uint64_t>();
  }
}

}  // namespace

std::string ConfigureParticleSystem(ParticleSystem& ps, const nlohmann::json& j, const std::string& file,
                                    const std::string& pointer) {
  // Read into a scratch copy so that a failure changes nothing.
  ParticleSystem scratch;
  // Starting from the current settings is what lets absent keys keep their values.
  scratch.CopySettingsFrom(ps);
  try {
    Read(scratch, Node(j, file, pointer), file + ": ");
  } catch (const JsonError& e) {
    return e.what();
  }
  // Copies settings only: live particles, the playback time and the playing state carry on.
  ps.CopySettingsFrom(scratch);
  return {};
}

}  // namespace engine
