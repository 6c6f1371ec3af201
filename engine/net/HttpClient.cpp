/*
 * Sends HTTP requests through one curl multi handle driven by a worker thread. Send checks the
 * URL, wraps the request in a Transfer and queues it under mutex_; Run takes the queue, drives the
 * transfers together and posts finished ones to the Dispatcher, where the callback runs. Ownership
 * follows the same path: queue, then the worker's active list, then the posted call. inFlight_
 * goes up in Send and down just before the callback, and alive_ keeps a posted call from using a
 * destroyed client.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace engine::net {

namespace {
struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};
// The function-local static makes this a thread-safe, one-time step however many clients are
// built.
void EnsureCurl() { static CurlGlobal once; }

// tolower is undefined for negative char values, so each byte goes through unsigned char first.
std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

// One request with everything curl points into while it runs. curl keeps the address of this
// object and of request.body, so a Transfer lives on the heap and changes owner by pointer.
struct HttpClient::Transfer {
  HttpRequest request;
  Callback done;
  HttpResponse response;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  bool tooLarge = false;

  // curl only borrows the header list, so it is freed here. The easy handle must already be out of
  // the multi handle; Run sees to that.
  ~Transfer() {
    if (headers) curl_slist_free_all(headers);
    if (easy) curl_easy_cleanup(easy);
  }

  // Receives the body after decompression, so the limit holds for the unpacked size. A body of
  // exactly maxReplyBytes still passes.
  static size_t OnBody(char* data, size_t size, size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    size_t bytes = size * n;
    if (t->response.body.size() + bytes > t->request.maxReplyBytes) {
      t->tooLarge = true;
      return 0;  // makes curl stop with a write error
    }
    t->response.body.append(data, bytes);
    return bytes;
  }
  // Called per header line, status line included. "Content-Type: text/html" is stored under
  // content-type with the value text/html, and a repeated name keeps its last value.
  static size_t OnHeader(char* data, size_t size, size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    std::string_view line(data, size * n);
    if (line.rfind("HTTP/", 0) == 0) t->response.headers.clear();  // a new reply (after 100 Continue)
    size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
        value.remove_suffix(1);
      t->response.headers[LowerCase(line.substr(0, colon))] = std::string(value);
    }
    return size * n;
  }

  bool Prepare() {
    easy = curl_easy_init();
    if (!easy) return false;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // every encoding curl can decode
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    // Stops early when the server announces too great a length; OnBody covers lengths that are
    // unannounced or grow when unpacked.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxReplyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (request.method == "GET") {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
      // POSTFIELDS makes curl send a body and CUSTOMREQUEST replaces the word POST, so PUT and the
      // others share this branch. curl does not copy the body, so request must outlive the
      // transfer.
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    // No "Expect: 100-continue" round trip for larger bodies.
    headers = curl_slist_append(headers, "Expect:");
    for (const auto& [name, value] : request.headers) {
      std::string line = name + ": " + value;
      if (line.find_first_of("\r\n") != std::string::npos) continue;  // a header cannot smuggle another
      headers = curl_slist_append(headers, line.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    return true;
  }
};

// Decides from the text alone, with no DNS lookup. Brackets are stripped because curl returns an
// IPv6 host as [::1].
bool HttpClient::IsLoopbackHost(std::string_view host) {
  std::string h = LowerCase(host);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  if (h == "localhost" || h == "::1" || h == "0:0:0:0:0:0:0:1") return true;
  // 127.0.0.0/8 in dotted form: four numbers 0-255, the first 127.
  int parts = 0, value = -1;
  bool first127 = false;
  for (size_t i = 0; i <= h.size(); ++i) {
    if (i == h.size() || h[i] == '.') {
      if (value < 0 || value > 255) return false;
      if (parts == 0) first127 = value == 127;
      ++parts;
      value = -1;
    } else if (std::isdigit(static_cast<unsigned char>(h[i]))) {
      value = (value < 0 ? 0 : value * 10) + (h[i] - '0');
      // Leaving at once keeps value from overflowing on a long run of digits.
      if (value > 255) return false;
    } else {
      return false;
    }
  }
  return parts == 4 && first127;
}

std::optional<std::string> HttpClient::RefusalFor(const std::string& url) {
  CURLU* u = curl_url();
  if (!u) return "out of memory";
  std::optional<std::string> refusal;
  char* scheme = nullptr;
  char* host = nullptr;
  // With no flags set curl does not guess a scheme, so example.com/x is refused as invalid.
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
      curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
      curl_url_get(u, CURLUPART_HOST, &host, 0) != CURLUE_OK) {
    refusal = "not a valid URL";
  } else {
    std::string s = LowerCase(scheme);
    if (s != "http" && s != "https")
      refusal = "only http and https are spoken";
    else if (s == "http" && !IsLoopbackHost(host))
      refusal = "plain http is refused for a host that is not the loopback; use https";
  }
  // Both strings are curl's allocations and may still be null after a failed parse, which
  // curl_free accepts.
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(u);
  return refusal;
}

std::string UrlEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned bytes keep both hex indexes within 0 to 15: a space (0x20) becomes %20, and the UTF-8
  // pair C3 A9 becomes %C3%A9.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

HttpClient::HttpClient(Dispatcher& mainThread)
    : mainThread_(mainThread), alive_(std::make_shared<std::atomic<bool>>(true)) {
  EnsureCurl();
  multi_ = curl_multi_init();
  // Started last, because Run uses multi_ straight away.
  worker_ = std::thread([this] { Run(); });
}

HttpClient::~HttpClient() {
  // Cleared first, so calls already posted do nothing when drained. The multi handle is cleaned up
  // only after the join, since Run uses it until it returns.
  alive_->store(false);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
  worker_.join();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpClient::Send(HttpRequest request, Callback done) {
  // Counted before the URL check, because a refused request also comes back through a posted call
  // that subtracts one.
  ++inFlight_;
  if (auto refusal = RefusalFor(request.url)) {
    // Refused without touching the network, and still answered on a later drain like any reply.
    HttpResponse r;
    r.error = "refused " + request.url + ": " + *refusal;
    auto alive = alive_;
    mainThread_.Post([this, alive, done = std::move(done), r = std::move(r)]() mutable {
      if (!alive->load()) return;
      --inFlight_;
      done(std::move(r));
    });
    return;
  }
  auto t = std::make_unique<Transfer>();
  t->request = std::move(request);
  t->done = std::move(done);
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(t));
  }
  // Ends the worker's poll early; otherwise a new request could wait for up to a second.
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

AsyncResult<HttpResponse> HttpClient::Send(HttpRequest request) {
  AsyncResult<HttpResponse> result;
  Send(std::move(request), [result](HttpResponse r) mutable { result.Resolve(std::move(r)); });
  return result;
}

// Each round takes in new requests, lets curl make progress, hands back what has finished, then
// sleeps. Only this thread touches active, so the lock covers just stopping_ and incoming_.
void HttpClient::Run() {
  auto* multi = static_cast<CURLM*>(multi_);
  std::vector<std::unique_ptr<Transfer>> active;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      for (auto& t : incoming_) {
        if (t->Prepare() && curl_multi_add_handle(multi, t->easy) == CURLM_OK) {
          active.push_back(std::move(t));
        } else {
          t->response.error = "could not start the request";
          auto alive = alive_;
          // Held by the posted call, so a queue dropped without running it still frees it.
          std::shared_ptr<Transfer> own(t.release());
          mainThread_.Post([this, alive, own] {
            if (!alive->load()) return;
            --inFlight_;
            own->done(std::move(own->response));
          });
        }
      }
      incoming_.clear();
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      // msg is no longer valid after curl_multi_remove_handle, so its fields are copied out first.
      CURL* easy = msg->easy_handle;
      CURLcode code = msg->data.result;
      auto it = std::find_if(active.begin(), active.end(), [&](const auto& t) { return t->easy == easy; });
      if (it == active.end()) continue;
      std::unique_ptr<Transfer> t = std::move(*it);
      active.erase(it);
      curl_multi_remove_handle(multi, easy);
      // CURLE_OK means a reply arrived, whatever its status: a 404 ends with status 404 and an
      // empty error.
      if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        t->response.status = static_cast<int>(status);
      } else {
        // A partial body is dropped. OnBody's stop arrives here as a plain write error, so
        // tooLarge supplies the real reason.
        t->response.body.clear();
        t->response.error = t->tooLarge || code == CURLE_FILESIZE_EXCEEDED ? "the reply is too large"
                                                                            : curl_easy_strerror(code);
      }
      auto alive = alive_;
      std::shared_ptr<Transfer> own(std::move(t));  // freed with the posted call, run or not
      mainThread_.Post([this, alive, own] {
        if (!alive->load()) return;
        --inFlight_;
        own->done(std::move(own->response));
      });
    }
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  // Handles must leave the multi handle before active is destroyed and cleans them up. The
  // callbacks of these transfers are not run.
  for (auto& t : active) curl_multi_remove_handle(multi, t->easy);
}

}  // namespace engine::net
