/*
 * Decides whether the game needs a server process of its own, starts one if so, and ties its life
 * to an object. StartIfWanted rules out the cases in the settings first, then probes the address
 * with Answers, and only then spawns the program and repeats the probe until it succeeds, the
 * child exits or the wait runs out. A null result means there is no child to look after, whether
 * another server is in use or the start failed. A non-null one holds the child's pid, and its
 * destructor stops and reaps that process.
 */
#include "EmbeddedServer.h"

#include <curl/curl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Settings.h"

extern char** environ;

namespace {
// Returning the full byte count tells libcurl the body was consumed; a smaller count would abort
// the transfer with a write error.
size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }
}  // namespace

bool EmbeddedServer::Answers(const std::string& baseUrl, std::chrono::milliseconds timeout) {
  CURL* c = curl_easy_init();
  if (!c) return false;
  std::string url = baseUrl + "/healthcheck";
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for its timeouts, which do not mix well with threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  // Without a callback libcurl would print the body to standard output.
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Discard);
  long status = 0;
  // CURLE_OK only means that a reply came; a 404 gives it too, so the status is tested as well.
  bool ok = curl_easy_perform(c) == CURLE_OK && curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
            status == 200;
  curl_easy_cleanup(c);
  return ok;
}

std::unique_ptr<EmbeddedServer> EmbeddedServer::StartIfWanted(const engine::platform::Settings& settings,
                                                               const std::filesystem::path& playerDataDir,
                                                               const std::filesystem::path& binary,
                                                               std::chrono::milliseconds wait) {
  using engine::log::Info;
  if (!settings.GetBool("server.embedded", true)) return nullptr;
  const std::string scheme = settings.GetString("server.scheme", "http");
  const std::string host = settings.GetString("server.host", "127.0.0.1");
  const int port = settings.GetInt("server.port", 7350);
  if (scheme != "http" || !engine::net::HttpClient::IsLoopbackHost(host)) return nullptr;  // another server
  const std::string base = "http://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
                           std::to_string(port);
  if (Answers(base, std::chrono::milliseconds(300))) {
    Info("server: a game server already answers at " + base + "; using it");
    return nullptr;
  }

  std::string program = settings.GetString("server.binary", binary.string());
  std::vector<std::string> argv = {program,  "--data-dir", (playerDataDir / "server").string(),
                                   "--host", host,         "--port",
                                   std::to_string(port), "--threads", "16",
                                   "--exit-with-parent", std::to_string(getpid())};
  // The key goes through the environment, never the command line (which any user can read).
  std::vector<std::string> env;
  // An inherited key is left out so that the child sees one entry only; 19 is the length of the
  // name with its "=".
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "LASHKAR_SERVER_KEY=", 19) != 0) env.emplace_back(*e);
  env.push_back("LASHKAR_SERVER_KEY=" + settings.GetString("server.serverKey", "defaultkey"));
  // These arrays point into the strings of argv and env, so neither vector may change before the
  // spawn. Both end with the null pointer that posix_spawn expects.
  std::vector<char*> av, ev;
  for (auto& a : argv) av.push_back(a.data());
  av.push_back(nullptr);
  for (auto& e : env) ev.push_back(e.data());
  ev.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, av[0], nullptr, nullptr, av.data(), ev.data());
  // posix_spawn returns the error number itself, hence strerror(rc) and not errno.
  if (rc != 0) {
    engine::log::Error("server: cannot start " + program + ": " + std::strerror(rc) + "; playing offline");
    return nullptr;
  }
  std::unique_ptr<EmbeddedServer> server(new EmbeddedServer(pid));
  auto deadline = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < deadline) {
    if (Answers(base, std::chrono::milliseconds(200))) {
      Info("server: started lashkar-server at " + base + " (process " + std::to_string(pid) + ")");
      return server;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // waitpid has already reaped the child and the system may reuse its pid, so the destructor,
      // which runs on this return, must not signal it.
      server->pid_ = -1;
      engine::log::Error("server: lashkar-server ended at start; playing offline");
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  engine::log::Error("server: lashkar-server does not answer at " + base + "; playing offline until it does");
  // The silent server is still handed over, so that it can answer later and is stopped at quit.
  return server;
}

EmbeddedServer::~EmbeddedServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // A clean stop takes milliseconds; a stuck one is not worth keeping the game open for.
  for (int i = 0; i < 300; ++i) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Reached after 300 polls of 10 ms, about 3 s. The blocking waitpid below then reaps the
  // process, so no zombie is left.
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
}
