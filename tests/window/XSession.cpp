/*
 * Runs programs on a private Xvfb server and acts on their windows from outside. Programs start
 * through Spawn: Run collects the output and waits for the end, Process leaves a program running
 * and reaps it in Poll or Kill, and XSession owns the server. The XSession constructor must have
 * obtained a display number before anything else works, because Env and display() pass it on to
 * the tools and to Xlib. Pointer, key, move and resize requests go through xdotool, while
 * geometry, focus and close each open a short Xlib connection.
 */
#include "XSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace xtest {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The current environment with `env` laid over it (an empty value removes the variable).
std::vector<std::string> Environment(const std::map<std::string, std::string>& env) {
  std::vector<std::string> out;
  // Inherited entries named in `env` are dropped, then the non-empty ones are added. With DISPLAY
  // set to ":5" and XAUTHORITY empty, the child gets DISPLAY=:5 and no XAUTHORITY at all.
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    if (!env.count(key)) out.push_back(entry);
  }
  for (const auto& [k, v] : env)
    if (!v.empty()) out.push_back(k + "=" + v);
  return out;
}

// The pointers lead into the strings of `v`, which must outlive them unchanged. The closing null
// is how exec finds the end of argv and envp.
std::vector<char*> Pointers(std::vector<std::string>& v) {
  std::vector<char*> p;
  for (auto& s : v) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// Spawns with stdout to `outFd` (or /dev/null when -1), stderr alike, and extra fd mappings.
pid_t Spawn(std::vector<std::string> args, const std::map<std::string, std::string>& env, int outFd,
            const std::vector<std::pair<int, int>>& dups = {}) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (outFd >= 0) {
    posix_spawn_file_actions_adddup2(&fa, outFd, 1);
    posix_spawn_file_actions_adddup2(&fa, outFd, 2);
  } else {
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  }
  // The child never reads the test's own input; a read from it ends at once.
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  for (auto [from, to] : dups) posix_spawn_file_actions_adddup2(&fa, from, to);
  // Kept in a local so that the strings behind envp live until the spawn call has returned.
  std::vector<std::string> environment = Environment(env);
  auto argv = Pointers(args);
  auto envp = Pointers(environment);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

bool OnPath(const std::string& program) {
  return Run({"sh", "-c", "command -v " + program}, 10).status == 0;
}

// Xlib's default error handler ends the process; a window that went away is an answer here.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// `d` stays null when the display can't be opened, so each user checks it first. The error handler
// is set for the whole process, before the first request can fail.
struct XConnection {
  Display* d = nullptr;
  explicit XConnection(const std::string& name) {
    XSetErrorHandler(IgnoreXErrors);
    d = XOpenDisplay(name.c_str());
  }
  ~XConnection() {
    if (d) XCloseDisplay(d);
  }
};

}  // namespace

bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto start = Clock::now();
  for (;;) {
    // The condition is tested before the deadline, so it gets at least one try even when `seconds`
    // is zero or negative.
    if (done()) return true;
    if (SecondsSince(start) > seconds) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::string MissingTools() {
  std::string missing;
  for (const char* tool : {"Xvfb", "xdotool", "import"})
    if (!OnPath(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
  return missing;
}

RunResult Run(const std::vector<std::string>& args, double seconds, const std::map<std::string, std::string>& env) {
  RunResult r;
  int fds[2];
  // Close-on-exec keeps these ends out of other children. The copies that Spawn makes at 1 and 2
  // don't carry the flag, so the program keeps those, and both its streams land in `out`.
  if (pipe2(fds, O_CLOEXEC) != 0) return r;
  const pid_t pid = Spawn(args, env, fds[1]);
  // While the parent holds a write end, the read below would never see the end of the output.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return r;
  }
  const auto start = Clock::now();
  char buf[4096];
  bool finished = false;
  while (SecondsSince(start) < seconds) {
    pollfd p{fds[0], POLLIN, 0};
    // The short poll lets the loop look at the deadline even when the program prints nothing.
    if (poll(&p, 1, 50) > 0) {
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n > 0) {
        r.out.append(buf, size_t(n));
        continue;
      }
      finished = true;  // end of output: the program is ending
      break;
    }
  }
  close(fds[0]);
  int status = 0;
  // Closing the output comes before the exit, so the rest of the time plus one second is left for
  // it: with a limit of 30 and output ending at 12, up to 19 seconds.
  if (finished && WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds - SecondsSince(start) + 1)) {
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  } else {
    // Killed and then waited for, so no zombie is left behind.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    r.status = -1;
  }
  return r;
}

Process::Process(const std::vector<std::string>& args, const std::filesystem::path& log,
                 const std::map<std::string, std::string>& env) {
  // If the log can't be opened, fd is -1 and Spawn sends the output to /dev/null; the program
  // still runs.
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  pid_ = Spawn(args, env, fd);
  if (fd >= 0) close(fd);
}

Process::~Process() { Kill(); }

std::optional<int> Process::Poll() {
  // An ended child can be reaped only once, so its status is kept and returned from then on.
  if (status_ || pid_ <= 0) return status_;
  int status = 0;
  // Death by a signal is told as the shell does it: SIGTERM, 15, gives 143.
  if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

bool Process::WaitExit(double seconds, int* status) {
  const bool ended = WaitFor([&] { return Poll().has_value(); }, seconds);
  if (ended && status) *status = *status_;
  return ended;
}

void Process::Kill() {
  // Poll comes first so that a pid already reaped, which the system may have given to another
  // process, is never signalled.
  if (pid_ > 0 && !Poll()) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    status_ = 128 + SIGKILL;
  }
}

XSession::XSession(int width, int height) {
  // The server writes its display number into this pipe; the write end becomes its descriptor 3,
  // the one named after -displayfd.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error_ = "no pipe";
    return;
  }
  // -displayfd: the server takes the first free display and writes its number once it listens.
  server_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24",
                   "-nolisten", "tcp", "-noreset"},
                  {}, -1, {{fds[1], 3}});
  // With the parent's copy closed, a server that dies early ends the read at once instead of using
  // up the whole minute.
  close(fds[1]);
  if (server_ < 0) {
    close(fds[0]);
    error_ = "Xvfb could not be started";
    return;
  }
  std::string text;
  const auto start = Clock::now();
  // The number may arrive in pieces, so it counts as complete only with its newline.
  while (text.find('\n') == std::string::npos && SecondsSince(start) < 60) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char buf[32];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, size_t(n));
    }
  }
  close(fds[0]);
  if (text.find('\n') == std::string::npos) {
    error_ = "Xvfb did not say which display it took";
    return;
  }
  // stoi stops at the newline: "5\n" gives 5 and display() gives ":5". On the earlier returns
  // display_ stays -1, which is what ok() tests.
  display_ = std::stoi(text);
}

XSession::~XSession() {
  if (server_ > 0) {
    // SIGTERM lets the server remove its lock file and socket; SIGKILL follows only after ten
    // seconds.
    kill(server_, SIGTERM);
    int status = 0;
    if (!WaitFor([&] { return waitpid(server_, &status, WNOHANG) == server_; }, 10)) {
      kill(server_, SIGKILL);
      waitpid(server_, &status, 0);
    }
  }
}

std::map<std::string, std::string> XSession::Env() const {
  // The empty XAUTHORITY makes Environment drop the variable, so programs don't bring along the
  // credentials of the user's own display.
  return {{"DISPLAY", display()}, {"SDL_VIDEODRIVER", "x11"}, {"XAUTHORITY", ""}};
}

bool XSession::Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return Run(args, 30, Env()).status == 0;
}

std::optional<unsigned long> XSession::FindWindow(pid_t pid, const std::string& name, double seconds) {
  std::optional<unsigned long> found;
  WaitFor(
      [&] {
        // The search is repeated until a window shows up, and the last id printed wins. One try
        // may take up to 20 seconds, so the wait can run past `seconds`.
        const auto r = Run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid), "--name", name}, 20, Env());
        if (r.status != 0 || r.out.empty()) return false;
        std::istringstream in(r.out);
        unsigned long id = 0;
        while (in >> id) found = id;
        return found.has_value();
      },
      seconds);
  return found;
}

bool XSession::Geometry(unsigned long window, int& width, int& height) {
  XConnection x(display());
  if (!x.d) return false;
  XWindowAttributes a{};
  // A window that has gone gives zero here, as IgnoreXErrors swallows the error; width and height
  // are then left as they were.
  if (!XGetWindowAttributes(x.d, Window(window), &a)) return false;
  width = a.width;
  height = a.height;
  return true;
}

bool XSession::Resize(unsigned long window, int width, int height) {
  return Xdotool({"windowsize", std::to_string(window), std::to_string(width), std::to_string(height)});
}

bool XSession::Move(unsigned long window, int x, int y) {
  return Xdotool({"windowmove", std::to_string(window), std::to_string(x), std::to_string(y)});
}

bool XSession::Click(unsigned long window, int x, int y) {
  // One xdotool call runs the whole chain; the pause lets the program see the pointer arrive
  // before the button goes down.
  return Xdotool({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y), "sleep", "0.05", "click", "1"});
}

bool XSession::Drag(unsigned long window, int fromX, int fromY, int toX, int toY, int steps) {
  const std::string w = std::to_string(window);
  std::vector<std::string> a = {"mousemove", "--window", w, std::to_string(fromX), std::to_string(fromY), "sleep", "0.1", "mousedown", "1"};
  // A finger's pace: each step lands in frames of its own.
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing keeps the whole-number steps even and ends exactly on the
    // target: from 100 to 180 in 8 steps gives 110, 120 and so on to 180.
    const int x = fromX + (toX - fromX) * i / steps, y = fromY + (toY - fromY) * i / steps;
    for (const std::string& s : {std::string("sleep"), std::string("0.05"), std::string("mousemove"), std::string("--window"), w,
                                 std::to_string(x), std::to_string(y)})
      a.push_back(s);
  }
  // The finger rests a moment before it lets go, as a player's does.
  for (const char* s : {"sleep", "0.1", "mouseup", "1"}) a.push_back(s);
  return Xdotool(a);
}

bool XSession::Key(unsigned long window, const std::string& key) {
  // The key goes to whichever window holds the focus, so Focus has to come first.
  return Xdotool({"key", "--clearmodifiers", key});
}

bool XSession::Focus(unsigned long window) {
  XConnection x(display());
  if (!x.d) return false;
  XSetInputFocus(x.d, Window(window), RevertToParent, CurrentTime);
  // Waits until the server has handled the request before the connection closes. True means the
  // request was made, not that the window took the focus.
  XSync(x.d, False);
  return true;
}

bool XSession::Unfocus() {
  XConnection x(display());
  if (!x.d) return false;
  XSetInputFocus(x.d, None, RevertToNone, CurrentTime);
  XSync(x.d, False);
  return true;
}

bool XSession::Close(unsigned long window) {
  XConnection x(display());
  if (!x.d) return false;
  XEvent e{};
  // Only a request: the program decides when to end, so wait for its exit afterwards.
  e.xclient.type = ClientMessage;
  e.xclient.window = Window(window);
  e.xclient.message_type = XInternAtom(x.d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(x.d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(x.d, Window(window), False, NoEventMask, &e);
  XSync(x.d, False);
  return sent != 0;
}

bool XSession::Screenshot(unsigned long window, const std::filesystem::path& png, engine::render::Image& out) {
  // An old picture is removed first so that it can't be loaded in place of a new one.
  std::filesystem::remove(png);
  if (Run({"import", "-window", std::to_string(window), "png:" + png.string()}, 60, Env()).status != 0) return false;
  return engine::render::LoadPng(png.string(), out);
}

}  // namespace xtest
