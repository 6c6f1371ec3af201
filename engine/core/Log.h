#pragma once
// Developer log. Lines go to a sink (stderr by default); the game can switch logging off
// for device builds, and tests capture lines to check the texts the game promises.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Info, Warning, Error };

using Sink = std::function<void(Level, std::string_view)>;

void Info(std::string_view line);
void Warning(std::string_view line);
void Error(std::string_view line);

// Global switch (the game's ShowLog). Errors are still written when logging is off.
void SetEnabled(bool on);
bool Enabled();

// Replaces the sink; returns the previous one. An empty sink restores stderr.
Sink SetSink(Sink sink);

// Collects every line while alive (for tests); restores the previous sink on destruction.
class Capture {
public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  bool Contains(std::string_view text) const;
  size_t Count(std::string_view text) const;
  void Clear() { lines_.clear(); }

private:
  std::vector<std::string> lines_;
  Sink previous_;
};

}  // namespace engine::log
