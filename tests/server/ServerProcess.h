#pragma once
// A real lashkar-server process for a test: started on a free loopback port with its own data dir,
// stopped (or killed) by the test, waited for at the end.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class ServerProcess {
public:
  struct Options {
    std::filesystem::path dataDir;
    std::vector<std::string> args;             // more flags (--clock-offset, --max-body-bytes, ...)
    std::map<std::string, std::string> env;    // keys (LASHKAR_SERVER_KEY, ...)
    int port = 0;                              // 0: a free one
  };
  explicit ServerProcess(Options options);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool running() const { return pid_ > 0; }
  int port() const { return port_; }
  const std::string& startLine() const { return startLine_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // SIGTERM and wait: a clean stop.
  void Stop();
  // SIGKILL and wait: nothing gets to finish.
  void Kill();

private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string startLine_;
};

// One synchronous HTTP exchange for wire checks (no client library in between).
struct Wire {
  int status = 0;
  std::string body;
  std::map<std::string, std::string> headers;
  nlohmann::json json() const;
};
Wire Send(int port, const std::string& method, const std::string& path, const std::string& body = "",
          const std::string& authorization = "", const std::map<std::string, std::string>& headers = {});
std::string BasicKey(const std::string& key = "defaultkey");
