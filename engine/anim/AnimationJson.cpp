/*
 * Turns JSON documents into clips and animator controllers, checking names, times and
 * cross-references while it reads. The Load functions read a file and hand the document to the
 * matching Parse function, which wraps it in a Node that knows the file name. A failed check
 * leaves through a JsonError, and the Parse functions turn that into the error text of the result,
 * so a caller gets either a whole object or a message. Clip reading is shared between clip files
 * and clips written inline in a controller state.
 */
#include "engine/anim/AnimationJson.h"

#include <filesystem>
#include <map>

#include "engine/core/StrictJson.h"

namespace engine {

namespace {

using Node = JsonNode;

// The document, or false with the error naming the file.
bool ReadFile(const std::string& path, nlohmann::json& out, std::string& error) {
  // The Load functions call this outside any try block, so a read or syntax error has to become a
  // plain string here.
  try {
    out = ReadJsonFile(path);
  } catch (const JsonError& e) {
    error = e.what();
    return false;
  }
  return true;
}

// "content/anim/gun.json" gives "gun", the name of a clip whose document has none.
std::string Stem(const std::string& file) { return std::filesystem::path(file).stem().string(); }

// Lets JsonError escape, so callers must run it inside a try block. The default name is the file's
// stem for a clip file and the state's name for an inline clip.
std::shared_ptr<AnimationClip> ReadClip(const Node& root, const std::string& defaultName) {
  const Node n = root.ObjectWithKeys({"name", "duration", "loop", "curves", "events"});
  auto clip = std::make_shared<AnimationClip>();
  clip->name = n.String("name", defaultName);
  const Node duration = n["duration"];
  clip->duration = duration.Number();
  // Written as a negation so that NaN fails too. The duration has to be settled before the curves
  // and events, whose times are checked against it.
  if (!(clip->duration > 0)) duration.Fail("must be greater than 0");
  clip->loop = n.Bool("loop", false);

  if (n.Has("curves")) {
    const Node curves = n["curves"];
    for (size_t i = 0, count = curves.ArraySize(); i < count; ++i) {
      const Node c = curves.At(i).ObjectWithKeys({"path", "property", "interpolation", "keys"});
      const std::string path = c.String("path", "");
      const Node prop = c["property"];
      const auto property = ParseClipProperty(prop.String());
      if (!property) prop.Fail("unknown property \"" + prop.String() + "\"");
      // An "active" curve starts from step, so leaving "interpolation" out is fine, while an
      // explicit "linear" is refused below.
      Interpolation interp = *property == ClipProperty::Active ? Interpolation::Step : Interpolation::Linear;
      if (c.Has("interpolation")) {
        const Node in = c["interpolation"];
        const std::string s = in.String();
        if (s == "linear")
          interp = Interpolation::Linear;
        else if (s == "step")
          interp = Interpolation::Step;
        else
          in.Fail("expected \"linear\" or \"step\"");
        if (*property == ClipProperty::Active && interp != Interpolation::Step) in.Fail("an \"active\" curve can only step");
      }
      const Node keys = c["keys"];
      const size_t keyCount = keys.ArraySize();
      if (keyCount == 0) keys.Fail("needs at least one key");
      std::vector<Keyframe> frames;
      for (size_t k = 0; k < keyCount; ++k) {
        const Node key = keys.At(k);
        if (key.ArraySize() != 2) key.Fail("expected [time, value]");
        const Node time = key.At(0);
        Keyframe f{time.Number(), key.At(1).Number()};
        // Both ends are allowed: in a clip of 2 seconds a key at 0 or 2 passes and one at 2.5
        // fails.
        if (f.time < 0 || f.time > clip->duration) time.Fail("time is outside the clip (0.." + std::to_string(clip->duration) + ")");
        // Only going backwards is an error. Two keys may share a time.
        if (!frames.empty() && f.time < frames.back().time) time.Fail("keys must be in time order");
        frames.push_back(f);
      }
      clip->AddCurve(path, *property, Curve(std::move(frames), interp));
    }
  }

  if (n.Has("events")) {
    const Node events = n["events"];
    for (size_t i = 0, count = events.ArraySize(); i < count; ++i) {
      const Node e = events.At(i).ObjectWithKeys({"time", "name"});
      const Node time = e["time"];
      const float t = time.Number();
      if (t < 0 || t > clip->duration) time.Fail("time is outside the clip (0.." + std::to_string(clip->duration) + ")");
      const Node nameNode = e["name"];
      std::string name = nameNode.String();
      if (name.empty()) nameNode.Fail("must not be empty");
      // Unlike keys, events may be listed in any order, because AddEvent sorts them in.
      clip->AddEvent(t, std::move(name));
    }
  }
  return clip;
}

}  // namespace

ClipLoadResult ParseAnimationClip(const nlohmann::json& j, const std::string& file) {
  try {
    return {ReadClip(Node(j, file), Stem(file)), {}};
  } catch (const JsonError& e) {
    return {nullptr, e.what()};
  }
}

ClipLoadResult LoadAnimationClip(const std::string& path) {
  nlohmann::json j;
  std::string error;
  if (!ReadFile(path, j, error)) return {nullptr, error};
  return ParseAnimationClip(j, path);
}

ControllerLoadResult ParseAnimatorController(const nlohmann::json& j, const std::string& file, const std::string& baseDir) {
  // Errors in a referenced clip file name that file; errors here name this one.
  std::string clipError;
  // Everything read from the document stays inside this try block; a failure anywhere drops the
  // half-built controller.
  try {
    const Node n = Node(j, file).ObjectWithKeys({"defaultState", "parameters", "states", "transitions"});
    AnimatorController out;
    // Clips already loaded, by resolved path. States that name the same file share one clip
    // object, and the file is read once per controller.
    std::map<std::string, std::shared_ptr<const AnimationClip>> files;

    // States come first because hasState searches out.states, and the default state and the
    // transitions are checked against the full list.
    const Node states = n["states"];
    const size_t stateCount = states.ArraySize();
    if (stateCount == 0) states.Fail("needs at least one state");
    auto hasState = [&](const std::string& name) {
      for (auto& s : out.states)
        if (s.name == name) return true;
      return false;
    };
    for (size_t i = 0; i < stateCount; ++i) {
      const Node s = states.At(i).ObjectWithKeys({"name", "clip", "speed"});
      AnimatorState st;
      const Node nameNode = s["name"];
      st.name = nameNode.String();
      if (st.name.empty()) nameNode.Fail("must not be empty");
      // Runs before the state is added to the list, so a state cannot be taken for its own
      // duplicate.
      if (hasState(st.name)) nameNode.Fail("state \"" + st.name + "\" is defined twice");
      st.speed = s.Number("speed", 1);
      // Zero is accepted and freezes the state at its first pose.
      if (st.speed < 0) s["speed"].Fail("must not be negative");
      if (s.Has("clip")) {
        const Node clip = s["clip"];
        if (clip.json().is_string()) {
          const std::string rel = clip.String();
          // "idle.json" under "content/anim" becomes "content/anim/idle.json". An absolute path
          // replaces baseDir, as path's / operator does.
          const std::string path = baseDir.empty() ? rel : (std::filesystem::path(baseDir) / rel).string();
          auto it = files.find(path);
          if (it == files.end()) {
            ClipLoadResult r = LoadAnimationClip(path);
            if (!r) {
              // Kept outside the try block because the result goes out of scope when Fail leaves.
              // The handler appends it, so the final text names both the controller and the broken
              // clip file.
              clipError = r.error;
              clip.Fail("clip \"" + rel + "\" could not be loaded");
            }
            it = files.emplace(path, r.clip).first;
          }
          st.clip = it->second;
        } else {
          // Reads from this document's node, so an error inside an inline clip gives its place in
          // the controller file.
          st.clip = ReadClip(clip, st.name);
        }
      }
      out.states.push_back(std::move(st));
    }

    if (n.Has("defaultState")) {
      const Node d = n["defaultState"];
      out.defaultState = d.String();
      if (!hasState(out.defaultState)) d.Fail("no state \"" + out.defaultState + "\"");
    }

    // The pointer goes into out.parameters and would dangle after another push_back. Transitions
    // may hold it because the parameter list is complete by then.
    auto findParameter = [&](const std::string& name) -> const AnimatorParameter* {
      for (auto& p : out.parameters)
        if (p.name == name) return &p;
      return nullptr;
    };
    if (n.Has("parameters")) {
      const Node params = n["parameters"];
      for (size_t i = 0, count = params.ArraySize(); i < count; ++i) {
        const Node p = params.At(i).ObjectWithKeys({"name", "type", "default"});
        AnimatorParameter param;
        const Node nameNode = p["name"];
        param.name = nameNode.String();
        if (param.name.empty()) nameNode.Fail("must not be empty");
        if (findParameter(param.name)) nameNode.Fail("parameter \"" + param.name + "\" is defined twice");
        const Node type = p["type"];
        const std::string t = type.String();
        if (t == "bool")
          param.type = AnimatorParameterType::Bool;
        else if (t == "trigger")
          param.type = AnimatorParameterType::Trigger;
        else
          type.Fail("expected \"bool\" or \"trigger\"");
        if (p.Has("default")) {
          if (param.type == AnimatorParameterType::Trigger) p["default"].Fail("a trigger has no default");
          param.defaultValue = p["default"].Bool();
        }
        out.parameters.push_back(std::move(param));
      }
    }

    if (n.Has("transitions")) {
      const Node list = n["transitions"];
      for (size_t i = 0, count = list.ArraySize(); i < count; ++i) {
        const Node t = list.At(i).ObjectWithKeys({"from", "to", "conditions", "hasExitTime", "exitTime"});
        AnimatorTransition tr;
        // Without "from" the name stays empty, which Animator::Compile takes as any state. Writing
        // an empty string is an error, since no state can have an empty name.
        if (t.Has("from")) {
          const Node from = t["from"];
          tr.from = from.String();
          if (!hasState(tr.from)) from.Fail("no state \"" + tr.from + "\"");
        }
        const Node to = t["to"];
        tr.to = to.String();
        if (!hasState(tr.to)) to.Fail("no state \"" + tr.to + "\"");
        tr.hasExitTime = t.Bool("hasExitTime", false);
        if (t.Has("exitTime")) {
          const Node e = t["exitTime"];
          // Exit times count passes of the clip, not seconds: 1 is the end of the first pass, 2.5
          // is halfway through the third.
          if (!tr.hasExitTime) e.Fail("exitTime needs \"hasExitTime\": true");
          tr.exitTime = e.Number();
          if (tr.exitTime < 0) e.Fail("must not be negative");
        }
        if (t.Has("conditions")) {
          const Node conds = t["conditions"];
          for (size_t k = 0, cn = conds.ArraySize(); k < cn; ++k) {
            const Node c = conds.At(k).ObjectWithKeys({"parameter", "value"});
            const Node pn = c["parameter"];
            // The wanted value is true unless the document says otherwise, so a bare parameter
            // name means "when this is set".
            AnimatorCondition cond{pn.String(), true};
            const AnimatorParameter* p = findParameter(cond.parameter);
            if (!p) pn.Fail("no parameter \"" + cond.parameter + "\"");
            if (c.Has("value")) {
              if (p->type == AnimatorParameterType::Trigger) c["value"].Fail("a trigger condition has no value");
              cond.value = c["value"].Bool();
            }
            tr.conditions.push_back(std::move(cond));
          }
        }
        // Such a rule would hold on every update. Compile drops one with a warning; here it fails
        // the whole document.
        if (tr.conditions.empty() && !tr.hasExitTime) t.Fail("a transition needs conditions or an exit time");
        out.transitions.push_back(std::move(tr));
      }
    }
    return {std::move(out), {}};
  } catch (const JsonError& e) {
    std::string error = e.what();
    if (!clipError.empty()) error += " (" + clipError + ")";
    return {std::nullopt, error};
  }
}

ControllerLoadResult LoadAnimatorController(const std::string& path) {
  nlohmann::json j;
  std::string error;
  if (!ReadFile(path, j, error)) return {std::nullopt, error};
  // The controller's folder becomes the base for its clip files. A bare file name has an empty
  // parent path, which leaves clip paths relative to the working directory.
  return ParseAnimatorController(j, path, std::filesystem::path(path).parent_path().string());
}

}  // namespace engine
