/*
 * Provides the desktop's vibration, which is only logged, and the opening of links. OpenUrl passes
 * a link through IsOpenableUrl and then hands a command line to its launcher, which either starts
 * a process or just logs it. A started process is not waited for: its pid is kept and collected at
 * a later launch or when the launcher is destroyed.
 */
#include "engine/platform/Device.h"

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

// POSIX leaves this declaration to the program; it hands our environment on to the child.
extern char** environ;

namespace engine::platform {

const char* ToString(Vibration v) {
  switch (v) {
    case Vibration::Light: return "light";
    case Vibration::Medium: return "medium";
    case Vibration::Heavy: return "heavy";
  }
  return "unknown";
}

SpawnLinkLauncher::~SpawnLinkLauncher() { ReapFinished(); }

// Asks for each pid by itself, so children started elsewhere in the process are not collected by
// accident. WNOHANG returns 0 for one still running, which stays in the list; the destructor
// therefore never blocks.
void SpawnLinkLauncher::ReapFinished() {
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || r < 0;  // done, or not ours any more
  });
}

bool SpawnLinkLauncher::Launch(const std::vector<std::string>& argv) {
  ReapFinished();
  if (argv.empty()) return false;
  // The pointers refer to argv's own strings, and the list must end with a null for posix_spawnp.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // The error is the return value, not errno. The arguments go to the program without a shell, so
  // an '&' in a link arrives unchanged. Success means the program started, not that the link
  // opened.
  int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    log::Error("open url: cannot start " + argv[0] + ": " + std::strerror(rc));
    return false;
  }
  children_.push_back(pid);
  return true;
}

bool LogLinkLauncher::Launch(const std::vector<std::string>& argv) {
  std::string line = "open url: not opened (no one to show it to):";
  for (const auto& a : argv) line += " " + a;
  log::Info(line);
  return true;
}

bool IsOpenableUrl(std::string_view url, std::string* reason) {
  auto refuse = [&](std::string why) {
    if (reason) *reason = std::move(why);
    return false;
  };
  if (url.empty()) return refuse("empty link");
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return refuse("link contains a control character");
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return refuse("link has no scheme");
  std::string scheme;
  // A scheme starts with a letter; digits, '+', '-' and '.' may follow. It is lowered for the
  // comparison, so "HTTPS:" matches "https".
  for (size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok) return refuse("link has no scheme");
    scheme += static_cast<char>(std::tolower(c));
  }
  static constexpr std::array<std::string_view, 7> kAllowed = {"http", "https", "market", "bazaar",
                                                               "myket", "tg",   "eitaa"};
  bool allowed = false;
  for (auto a : kAllowed) allowed = allowed || scheme == a;
  if (!allowed) return refuse("scheme \"" + scheme + "\" is not allowed");
  // Only something after the colon is required: "tg:" is refused, "tg:x" passes.
  if (colon + 1 == url.size()) return refuse("link has nothing after its scheme");
  return true;
}

// A null launcher selects the one that starts real processes.
DesktopDevice::DesktopDevice(std::shared_ptr<ILinkLauncher> launcher)
    : launcher_(launcher ? std::move(launcher) : std::make_shared<SpawnLinkLauncher>()) {}

void DesktopDevice::Vibrate(Vibration strength) { log::Info(std::string("vibrate ") + ToString(strength)); }

bool DesktopDevice::OpenUrl(std::string_view url) {
  std::string reason;
  if (!IsOpenableUrl(url, &reason)) {
    log::Warning("open url: refused, " + reason);
    return false;
  }
  log::Info("open url: " + std::string(url));
  // "--" is not needed: a link that passed the scheme check cannot start with "-".
  return launcher_->Launch({"xdg-open", std::string(url)});
}

}  // namespace engine::platform
