#pragma once
// Routes by method and path segments ("/v2/storage/{}/{}"): one table, matched without regexes.
// A handler returns the JSON body of a 200 reply or throws ApiError; anything else becomes a 500
// whose message says nothing of the inside.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "server/src/Wire.h"

namespace server {

struct Call {
  const httplib::Request& req;
  httplib::Response& res;
  std::vector<std::string> params;  // the {} segments, in order (already percent-decoded)
};

struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
};

using Handler = std::function<Reply(Call&)>;

class Router {
public:
  void Add(std::string method, std::string pattern, Handler h);
  // Installs one catch-all per method on the server and the Not Found answer.
  void Install(httplib::Server& server);
  // The reply for a request (the server's entry point, also used by tests).
  void Dispatch(const httplib::Request& req, httplib::Response& res) const;

  // Stopping: from now on requests are answered 503 without a handler; true once no handler runs
  // (or false when one still runs at the deadline). Idle keep-alive connections are not waited for.
  bool StopAndWaitIdle(std::chrono::milliseconds timeout);

private:
  struct Route {
    std::string method;
    std::vector<std::string> segments;  // "{}" matches any one non-empty segment
    Handler handler;
  };
  std::vector<Route> routes_;
  mutable std::atomic<int> active_{0};
  std::atomic<bool> stopping_{false};
};

void SendError(httplib::Response& res, Code code, std::string_view message);

}  // namespace server
