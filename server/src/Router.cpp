/*
 * Matches each request against a table of routes and turns what the handler returns or throws into
 * the HTTP response. Install points the HTTP library at Dispatch, which tries routes_ in the order
 * Add filled it; the first match answers. Requests run in parallel and read routes_ without a
 * lock, so add all routes before serving starts. Dispatch counts itself in active_ and then reads
 * stopping_, while StopAndWaitIdle sets stopping_ and then reads active_; both orders matter.
 */
#include "server/src/Router.h"

#include <cstdio>
#include <thread>

namespace server {

namespace {
// Empty segments are dropped, so "/v2//storage/" gives "v2" and "storage", the same as
// "/v2/storage", and "/" gives none.
std::vector<std::string> Split(std::string_view path) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '/') {
      ++i;
      continue;
    }
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    out.emplace_back(path.substr(i, j - i));
    i = j;
  }
  return out;
}
}  // namespace

void SendError(httplib::Response& res, Code code, std::string_view message) {
  res.status = HttpStatus(code);
  res.set_content(ErrorBody(code, message), "application/json");
  if (code == Code::Unauthenticated) res.set_header("Www-Authenticate", std::string(message));
}

void Router::Add(std::string method, std::string pattern, Handler h) {
  routes_.push_back({std::move(method), Split(pattern), std::move(h)});
}

bool Router::StopAndWaitIdle(std::chrono::milliseconds timeout) {
  // Nothing sets this back: after a timeout, too, the router keeps answering 503.
  stopping_ = true;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (active_ > 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void Router::Dispatch(const httplib::Request& req, httplib::Response& res) const {
  // Counted before the stop flag is read, so a stop that saw no handler running is never wrong.
  ++active_;
  struct Leave {
    std::atomic<int>& n;
    ~Leave() { --n; }
  } leave{active_};
  if (stopping_) {
    res.status = 503;
    res.set_content(ErrorBody(Code::Unavailable, "The server is stopping."), "application/json");
    return;
  }
  auto segs = Split(req.path);
  for (const auto& r : routes_) {
    if (r.method != req.method || r.segments.size() != segs.size()) continue;
    std::vector<std::string> params;
    bool match = true;
    // With the pattern "/v2/storage/{}/{}", the path "/v2/storage/a/b" leaves "a" and "b" in
    // params. The sizes were compared above, so one index serves both lists.
    for (size_t i = 0; i < segs.size() && match; ++i) {
      if (r.segments[i] == "{}")
        params.push_back(segs[i]);
      else
        match = r.segments[i] == segs[i];
    }
    if (!match) continue;
    Call call{req, res, std::move(params)};
    try {
      Reply reply = r.handler(call);
      res.status = reply.status;
      res.set_content(std::move(reply.body), reply.contentType.c_str());
    } catch (const ApiError& e) {
      SendError(res, e.code, e.what());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "lashkar-server: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(), e.what());
      SendError(res, Code::Internal, "Internal server error.");
    }
    return;
  }
  SendError(res, Code::NotFound, "Not Found");
}

void Router::Install(httplib::Server& server) {
  // The lambda holds this, so the Router must outlive the server's use of it.
  auto fn = [this](const httplib::Request& req, httplib::Response& res) { Dispatch(req, res); };
  server.Get(".*", fn);
  server.Post(".*", fn);
  server.Put(".*", fn);
  server.Delete(".*", fn);
  server.Patch(".*", fn);
  // What the routing of the library itself refuses (a method it has no table for, a body over
  // the limit) still answers in the same error shape.
  server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    // A body means Dispatch has already written the answer, which must stay as it is.
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    // Setting only the content keeps the library's status: a 413 stays 413 although its body
    // carries code 3. SendError would make it 400, just as it turns a 405 into 404 below.
    if (res.status == 413)
      res.set_content(ErrorBody(Code::InvalidArgument, "Request body too large."), "application/json");
    else if (res.status == 404 || res.status == 405)
      SendError(res, Code::NotFound, "Not Found");
    else
      res.set_content(ErrorBody(Code::InvalidArgument, "Bad request."), "application/json");
    return httplib::Server::HandlerResponse::Handled;
  }));
}

}  // namespace server
