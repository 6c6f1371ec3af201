#pragma once
// A real X server (Xvfb) for the duration of a test, the programs run on it, and the outside
// tools that act on its windows as a user would: xdotool moves and clicks the pointer, Xlib
// changes the focus and sends the window manager's close request, ImageMagick's import takes a
// screenshot. Every wait polls a condition against a deadline; nothing sleeps blind.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace xtest {

// Polls `done` every 50 ms until it holds or `seconds` pass.
bool WaitFor(const std::function<bool()>& done, double seconds);

// What the system is missing for these tests (empty when Xvfb, xdotool and import are there).
std::string MissingTools();

struct RunResult {
  int status = -1;  // exit status, -1 when it did not finish in time or could not start
  std::string out;
};
// Runs a program to its end (killed after `seconds`), with its standard output captured.
RunResult Run(const std::vector<std::string>& args, double seconds = 30,
              const std::map<std::string, std::string>& env = {});

// A program left running, its output (both streams) going to a file.
class Process {
public:
  Process(const std::vector<std::string>& args, const std::filesystem::path& log,
          const std::map<std::string, std::string>& env = {});
  ~Process();  // killed if still running
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  pid_t pid() const { return pid_; }
  bool started() const { return pid_ > 0; }
  // Exit status once it has ended; nothing while it runs.
  std::optional<int> Poll();
  bool WaitExit(double seconds, int* status);
  void Kill();

private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

class XSession {
public:
  // Starts Xvfb on a free display with one screen of width x height.
  XSession(int width = 1280, int height = 1024);
  ~XSession();
  bool ok() const { return display_ >= 0; }
  const std::string& error() const { return error_; }
  std::string display() const { return ":" + std::to_string(display_); }
  // The environment a program on this server runs with.
  std::map<std::string, std::string> Env() const;

  // The visible top-level window of process `pid` named `name`, once it exists.
  std::optional<unsigned long> FindWindow(pid_t pid, const std::string& name, double seconds);
  bool Geometry(unsigned long window, int& width, int& height);
  bool Resize(unsigned long window, int width, int height);
  bool Move(unsigned long window, int x, int y);

  // Pointer actions through xdotool, at window pixels.
  bool Click(unsigned long window, int x, int y);
  // Press at `from`, move to `to` in steps a few frames apart, rest there a moment, release.
  bool Drag(unsigned long window, int fromX, int fromY, int toX, int toY, int steps = 8);
  bool Key(unsigned long window, const std::string& key);

  // The keyboard focus to the window, or away from every window.
  bool Focus(unsigned long window);
  bool Unfocus();
  // What the window manager's close button sends: WM_DELETE_WINDOW.
  bool Close(unsigned long window);

  bool Screenshot(unsigned long window, const std::filesystem::path& png, engine::render::Image& out);

private:
  bool Xdotool(std::vector<std::string> args);
  int display_ = -1;
  pid_t server_ = -1;
  std::string error_;
};

}  // namespace xtest
