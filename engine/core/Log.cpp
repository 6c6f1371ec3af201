/*
 * Filters lines by the global switch and hands them to the current sink or stderr, with one mutex
 * guarding the switch and the sink.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace engine::log {
namespace {
std::mutex g_mutex;
bool g_enabled = true;
Sink g_sink;

void Write(Level level, std::string_view line) {
  // The sink is copied under the lock but called after it is released, so a sink may log or call
  // SetSink itself without deadlocking on g_mutex.
  Sink sink;
  {
    std::lock_guard lock(g_mutex);
    if (!g_enabled && level != Level::Error) return;
    sink = g_sink;
  }
  if (sink) {
    sink(level, line);
    return;
  }
  const char* tag = level == Level::Error ? "E " : level == Level::Warning ? "W " : "";
  std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(line.size()), line.data());
}
}  // namespace

void Info(std::string_view line) { Write(Level::Info, line); }
void Warning(std::string_view line) { Write(Level::Warning, line); }
void Error(std::string_view line) { Write(Level::Error, line); }

void SetEnabled(bool on) {
  std::lock_guard lock(g_mutex);
  g_enabled = on;
}
bool Enabled() {
  std::lock_guard lock(g_mutex);
  return g_enabled;
}

Sink SetSink(Sink sink) {
  std::lock_guard lock(g_mutex);
  Sink old = std::move(g_sink);
  g_sink = std::move(sink);
  return old;
}

Capture::Capture() {
  // The sink holds this object's address, so nested captures must end in reverse order for each to
  // put back the right sink.
  previous_ = SetSink([this](Level, std::string_view line) { lines_.emplace_back(line); });
}
Capture::~Capture() { SetSink(std::move(previous_)); }

bool Capture::Contains(std::string_view text) const { return Count(text) > 0; }
size_t Capture::Count(std::string_view text) const {
  size_t n = 0;
  for (const auto& l : lines_)
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace engine::log
