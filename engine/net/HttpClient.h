#pragma once
// Asynchronous HTTP: requests run on one worker thread (libcurl's multi interface, many at once);
// each completion is handed to the main thread through the scene's Dispatcher, so callbacks and
// awaited results touch game state safely. Replies are decompressed (gzip, deflate, br) and bounded
// in size; every request has a connect and a total timeout.
//
// Plain http is refused for any host but the loopback (127.0.0.0/8, ::1, localhost): a remote
// server is reached over https with its certificate checked. Redirects are never followed.
//
// Destroying the client stops the worker; callbacks of requests still in flight are dropped, never
// run afterwards. Construct and use on the main thread; the Dispatcher must outlive the client.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Dispatcher.h"

namespace engine::net {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  long connectTimeoutMs = 5000;
  long timeoutMs = 15000;
  std::size_t maxReplyBytes = 8 << 20;
};

struct HttpResponse {
  int status = 0;                              // 0: no reply (see error)
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string error;  // why there is no reply: refused, timed out, unreachable, too large
  bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

class HttpClient {
public:
  using Callback = std::function<void(HttpResponse)>;

  explicit HttpClient(Dispatcher& mainThread);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // `done` runs on the main thread (at a Dispatcher drain), exactly once unless the client goes first.
  void Send(HttpRequest request, Callback done);
  // The same as an awaitable result: co_await engine::Await(client.Send(request)).
  AsyncResult<HttpResponse> Send(HttpRequest request);

  // Requests sent and not yet handed back.
  std::size_t inFlight() const { return inFlight_; }

  // Why a URL would be refused before any byte is sent, or nothing when it may go out.
  static std::optional<std::string> RefusalFor(const std::string& url);
  static bool IsLoopbackHost(std::string_view host);

private:
  struct Transfer;
  void Run();

  Dispatcher& mainThread_;
  std::shared_ptr<std::atomic<bool>> alive_;
  std::atomic<std::size_t> inFlight_{0};
  std::mutex mutex_;
  std::vector<std::unique_ptr<Transfer>> incoming_;
  bool stopping_ = false;
  void* multi_ = nullptr;  // CURLM*
  std::thread worker_;
};

// Percent-encodes everything but RFC 3986 unreserved characters (for a path segment or a query value).
std::string UrlEncode(std::string_view text);

}  // namespace engine::net
