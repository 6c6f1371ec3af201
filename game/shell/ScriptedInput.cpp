/*
 * Turns a text of JSON lines into timed input events and hands them to the engine's input queue as
 * run time reaches them. LoadFile reads the file and passes its text to LoadText, which checks
 * each line, builds the events and sorts them by time. Feed then takes them from the front of that
 * queue, so it relies on the sort. Loading comes first; with nothing loaded, Feed does nothing.
 */
#include "game/shell/ScriptedInput.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

bool ScriptedInput::LoadFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot be read";
    return false;
  }
  // Read at most one byte past the limit: a device or a huge file is refused without filling memory.
  std::string text;
  // Testing gcount and not the stream state keeps the last, short chunk: a file of 70000 bytes
  // arrives as 65536 and then 4464.
  char chunk[65536];
  while (text.size() <= kMaxFileBytes && in.read(chunk, sizeof chunk).gcount() > 0)
    text.append(chunk, static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxFileBytes) {
    if (error) *error = path + ": larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB; not an input script";
    return false;
  }
  if (!LoadText(text, error)) {
    // LoadText has already written its own message, so the caller sees the path, then the line
    // number, then the reason.
    if (error) *error = path + ": " + *error;
    return false;
  }
  return true;
}

// All or nothing: events gather in a local queue, and a bad line returns before events_ is
// touched. Success replaces whatever was still waiting, and a text of blank lines leaves the queue
// empty.
bool ScriptedInput::LoadText(const std::string& text, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int n = 0;
  std::deque<Timed> parsed;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(n) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    // Blank lines count too, so the number in an error matches the line in the file.
    ++n;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // With exceptions off, malformed JSON comes back as a discarded value, which the next line
    // turns into an ordinary error.
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    if (!j.contains("at") || !j["at"].is_number()) return fail("needs a number \"at\"");
    Timed t;
    t.at = j["at"].get<double>();
    if (!std::isfinite(t.at) || t.at < 0) return fail("\"at\" must be a time of 0 or more seconds");
    // Each kind has its members; anything else is a typo that would silently change nothing.
    const char* kind = j.contains("touch") ? "touch" : j.contains("key") ? "key" : j.contains("text") ? "text"
                       : j.contains("focus") ? "focus" : j.contains("quit") ? "quit" : nullptr;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      // The first kind found decides: a line with both "key" and "text" is a key line, and "text"
      // is then refused as unknown.
      const bool known = k == "at" || (kind && k == kind) || (kind && std::string(kind) == "touch" && (k == "x" || k == "y"));
      if (!known) return fail("unknown member \"" + k + "\"");
    }
    if (j.contains("touch")) {
      if (!j["touch"].is_string() || !j.contains("x") || !j.contains("y") || !j["x"].is_number() || !j["y"].is_number())
        return fail("a touch needs \"touch\" and numbers \"x\", \"y\"");
      std::string phase = j["touch"].get<std::string>();
      if (phase == "down")
        t.event.kind = engine::InputEvent::Kind::TouchDown;
      else if (phase == "move")
        t.event.kind = engine::InputEvent::Kind::TouchMove;
      else if (phase == "up")
        t.event.kind = engine::InputEvent::Kind::TouchUp;
      else
        return fail("touch must be down, move or up");
      t.event.position = {j["x"].get<float>(), j["y"].get<float>()};
    } else if (j.contains("key")) {
      if (!j["key"].is_string()) return fail("\"key\" must be a text");
      t.event.kind = engine::InputEvent::Kind::KeyDown;
      t.event.key = j["key"].get<std::string>();
      // A key press is a down and, one frame later, an up.
      Timed up = t;
      // The tiny step keeps the release behind its press in time order: a key at 2 is released at
      // 2.000001.
      up.event.kind = engine::InputEvent::Kind::KeyUp;
      up.at += 1e-6;
      parsed.push_back(t);
      parsed.push_back(up);
      continue;
    } else if (j.contains("text")) {
      if (!j["text"].is_string()) return fail("\"text\" must be a text");
      t.event.kind = engine::InputEvent::Kind::Text;
      t.event.key = j["text"].get<std::string>();
    } else if (j.contains("focus")) {
      if (!j["focus"].is_boolean()) return fail("\"focus\" must be true or false");
      t.event.kind = engine::InputEvent::Kind::Focus;
      t.event.flag = j["focus"].get<bool>();
    } else if (j.contains("quit")) {
      t.event.kind = engine::InputEvent::Kind::Quit;
    } else {
      return fail("needs \"touch\", \"key\", \"text\", \"focus\" or \"quit\"");
    }
    parsed.push_back(t);
  }
  // Stable, so events with the same time keep their order in the file, such as a touch down and
  // its up both at 1.5.
  std::stable_sort(parsed.begin(), parsed.end(), [](const Timed& a, const Timed& b) { return a.at < b.at; });
  events_ = std::move(parsed);
  return true;
}

void ScriptedInput::Feed(engine::Input& input, double now) {
  // Takes all events that are due, not one per call; the small slack absorbs rounding in the
  // clock.
  while (!events_.empty() && events_.front().at <= now + 1e-9) {
    input.Queue(events_.front().event);
    events_.pop_front();
  }
}
