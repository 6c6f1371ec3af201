/*
 * Starts the server as a child process with its standard output on a pipe, and learns the port
 * from the first line printed there. Construction finishes only once that port is known, so a
 * caller can pass port() to Send straight away; otherwise it throws with no child left running.
 * Stop and Kill both signal the child, wait for it and reset pid_, which marks that there is no
 * process any more. Send and BasicKey stand apart from the process: one makes a single HTTP
 * exchange, the other builds the Authorization value for it.
 */
#include "ServerProcess.h"

#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

extern char** environ;

#ifndef LASHKAR_SERVER_BINARY
#define LASHKAR_SERVER_BINARY "lashkar-server"
#endif

ServerProcess::ServerProcess(Options o) {
  std::vector<std::string> argv = {LASHKAR_SERVER_BINARY, "--data-dir", o.dataDir.string(), "--port",
                                   std::to_string(o.port), "--threads", "64"};
  argv.insert(argv.end(), o.args.begin(), o.args.end());
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    // An inherited variable that the options also set is left out here, so each override stands
    // once in the child's environment.
    if (!o.env.count(kv.substr(0, kv.find('=')))) env.push_back(kv);
  }
  for (const auto& [k, v] : o.env) env.push_back(k + "=" + v);
  std::vector<char*> av, ev;
  // These pointers lead into the strings of argv and env, so neither vector may change before the
  // spawn. Both arrays must end in a null pointer.
  for (auto& a : argv) av.push_back(a.data());
  av.push_back(nullptr);
  for (auto& e : env) ev.push_back(e.data());
  ev.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  int rc = posix_spawn(&pid_, av[0], &fa, nullptr, av.data(), ev.data());
  posix_spawn_file_actions_destroy(&fa);
  // While the parent held its own write end, a child that died early would never show as end of
  // file below.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    pid_ = -1;
    throw std::runtime_error(std::string("cannot start lashkar-server: ") + std::strerror(rc));
  }
  // The start line names the port; give up after 10 s.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string buf;
  while (buf.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    // Waking every 100 ms lets the loop look at the deadline even when the server prints nothing.
    if (poll(&p, 1, 100) <= 0) continue;
    char c[512];
    ssize_t n = read(out[0], c, sizeof c);
    if (n <= 0) break;
    buf.append(c, static_cast<size_t>(n));
  }
  close(out[0]);  // later lines (the stop line) go nowhere: the server ignores SIGPIPE
  startLine_ = buf.substr(0, buf.find('\n'));
  auto at = startLine_.find("listening on 127.0.0.1:");
  // 23 is the length of the searched text, so stoi starts at the first digit of the port.
  if (at != std::string::npos) port_ = std::stoi(startLine_.substr(at + 23));
  if (port_ <= 0) {
    // A constructor that throws runs no destructor, so the child has to be ended here.
    Kill();
    throw std::runtime_error("lashkar-server did not start: " + buf);
  }
}

ServerProcess::~ServerProcess() { Stop(); }

void ServerProcess::Stop() {
  // Makes a second call, or the destructor after Kill, do nothing. It also keeps -1 away from
  // kill(), where it would address every process the user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

void ServerProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

nlohmann::json Wire::json() const {
  try {
    return nlohmann::json::parse(body);
  } catch (const nlohmann::json::exception&) {
    // A body that is not JSON becomes a JSON null, so a test fails on its comparison and not on an
    // exception.
    return nullptr;
  }
}

Wire Send(int port, const std::string& method, const std::string& path, const std::string& body,
          const std::string& authorization, const std::map<std::string, std::string>& headers) {
  httplib::Client cli("127.0.0.1", port);
  cli.set_read_timeout(10, 0);
  httplib::Headers h;
  if (!authorization.empty()) h.emplace("Authorization", authorization);
  for (const auto& [k, v] : headers) h.emplace(k, v);
  auto call = [&]() -> httplib::Result {
    if (method == "POST") return cli.Post(path.c_str(), h, body, "application/json");
    if (method == "PUT") return cli.Put(path.c_str(), h, body, "application/json");
    if (method == "DELETE") return cli.Delete(path.c_str(), h, body, "application/json");
    // Every other method name goes out as a GET, without the body.
    return cli.Get(path.c_str(), h);
  };
  httplib::Result r = call();
  Wire w;
  // Without a response the status stays 0, which no HTTP answer carries.
  if (!r) return w;
  w.status = r->status;
  w.body = r->body;
  for (const auto& [k, v] : r->headers) w.headers[k] = v;
  return w;
}

// Base64 of the key as user name with an empty password. The key "a" gives the two bytes "a:",
// which encode to "YTo=": the absent third byte becomes the padding.
std::string BasicKey(const std::string& key) {
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string raw = key + ":", out;
  for (size_t i = 0; i < raw.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(raw[i]) << 16;
    if (i + 1 < raw.size()) v |= static_cast<unsigned char>(raw[i + 1]) << 8;
    if (i + 2 < raw.size()) v |= static_cast<unsigned char>(raw[i + 2]);
    out += a[(v >> 18) & 63];
    out += a[(v >> 12) & 63];
    out += i + 1 < raw.size() ? a[(v >> 6) & 63] : '=';
    out += i + 2 < raw.size() ? a[v & 63] : '=';
  }
  return "Basic " + out;
}
