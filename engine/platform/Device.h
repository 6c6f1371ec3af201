#pragma once
// Device services the game asks of the phone: vibration, links, installed packages, screen sleep
// and frame rate requests. The desktop implementation logs vibration, opens links with xdg-open
// (no shell involved) and has no installed packages.
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace engine::platform {

enum class Vibration { Light, Medium, Heavy };
const char* ToString(Vibration v);

class IDevice {
public:
  virtual ~IDevice() = default;
  virtual void Vibrate(Vibration strength) = 0;
  // Opens a link in the browser or the app that owns its scheme; false when refused or not started.
  virtual bool OpenUrl(std::string_view url) = 0;
  virtual std::vector<std::string> InstalledPackages() const = 0;
  virtual bool IsPackageInstalled(std::string_view packageId) const = 0;
  // Requests are stored for the window layer, which applies them.
  virtual void RequestScreenSleepNever(bool never) = 0;
  virtual void RequestTargetFrameRate(int framesPerSecond) = 0;
  virtual bool ScreenSleepNever() const = 0;
  virtual int TargetFrameRate() const = 0;
  virtual std::string PlatformName() const = 0;
};

// Starts a program with an argument vector. Injectable so tests record instead of spawning.
class ILinkLauncher {
public:
  virtual ~ILinkLauncher() = default;
  virtual bool Launch(const std::vector<std::string>& argv) = 0;
};

// posix_spawnp with the argv as given; finished children are reaped on later launches and at
// destruction, without ever waiting for a running one.
class SpawnLinkLauncher : public ILinkLauncher {
public:
  ~SpawnLinkLauncher() override;
  bool Launch(const std::vector<std::string>& argv) override;

private:
  void ReapFinished();
  std::vector<pid_t> children_;
};

// Writes the link to the log instead of starting anything: a headless game has nobody to show it to.
class LogLinkLauncher : public ILinkLauncher {
public:
  bool Launch(const std::vector<std::string>& argv) override;
};

// Only web links and the store and messenger schemes the game uses, and nothing with control
// characters. On refusal, reason says why.
bool IsOpenableUrl(std::string_view url, std::string* reason = nullptr);

class DesktopDevice : public IDevice {
public:
  // A null launcher means the real one (xdg-open through posix_spawnp).
  explicit DesktopDevice(std::shared_ptr<ILinkLauncher> launcher = nullptr);

  void Vibrate(Vibration strength) override;
  bool OpenUrl(std::string_view url) override;
  std::vector<std::string> InstalledPackages() const override { return {}; }
  bool IsPackageInstalled(std::string_view) const override { return false; }
  void RequestScreenSleepNever(bool never) override { screenSleepNever_ = never; }
  void RequestTargetFrameRate(int framesPerSecond) override { targetFrameRate_ = framesPerSecond; }
  bool ScreenSleepNever() const override { return screenSleepNever_; }
  int TargetFrameRate() const override { return targetFrameRate_; }
  std::string PlatformName() const override { return "desktop"; }

private:
  std::shared_ptr<ILinkLauncher> launcher_;
  bool screenSleepNever_ = false;
  int targetFrameRate_ = -1;  // -1: the platform's default
};

}  // namespace engine::platform
