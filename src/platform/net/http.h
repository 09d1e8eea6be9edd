// HTTP GET requests over libcurl, sent on a worker thread; the game reads the result on
// the main thread (a sequence waits with `co_await WaitUntil([r] { return r->done(); })`).
//
// Certificate and host checks are always on. Only https:// is spoken, except plain http://
// to a loopback host (127.0.0.1, ::1, localhost) for a server run on this machine;
// redirects are followed only to https://. Every request has a connect timeout and a total
// timeout, and the body is capped (a larger one fails with an error): a hostile or broken
// server can neither stall the game nor exhaust its memory.
//
// A request has failed when the transport reports an error: no connection, a failed name
// lookup, a broken or timed-out transfer, a refused certificate or an HTTP error status
// (400 and up, with the first line of the server's answer in brackets when it gave one).
// error() then holds the text to show to the player.
#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace ry {

struct HttpSettings {
  // Extra certificate authorities (a PEM file) trusted besides the system's; "" = the system's only.
  std::string caFile;
  long connectTimeoutMs = 8000;
  long totalTimeoutMs = 20000;
  size_t maxBodyBytes = 4 * 1024 * 1024;
};

class HttpRequest {
 public:
  explicit HttpRequest(std::string url) : url_(std::move(url)) {}

  const std::string& url() const { return url_; }
  // The worker has finished (successfully or not). Safe to call every frame.
  bool done() const { return done_.load(std::memory_order_acquire); }
  // Valid once done().
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& body() const { return body_; }
  long status() const { return status_; }

  // Asks the worker to stop this transfer soon; its result is then never looked at.
  void Abandon() { abandoned_.store(true, std::memory_order_relaxed); }
  bool abandoned() const { return abandoned_.load(std::memory_order_relaxed); }

 private:
  friend class HttpTransfer;
  friend class Http;  // Failed
  std::string url_;
  std::string body_;
  std::string error_;
  long status_ = 0;
  std::atomic<bool> done_{false};
  std::atomic<bool> abandoned_{false};
};

class Http {
 public:
  // Queues a GET of `url` and returns at once. An address that is not https:// (or http://
  // to a loopback host) fails at once without touching the network.
  static std::shared_ptr<HttpRequest> Get(const std::string& url);
  // A request that has already failed with `error` (nothing is sent).
  static std::shared_ptr<HttpRequest> Failed(std::string error);

  // What Get answers for an address IsAllowedAddress refuses.
  static std::shared_ptr<HttpRequest> RefusedAddress();

  static void SetSettings(const HttpSettings& settings);
  static HttpSettings Settings();

  // https://host/..., or http:// to 127.0.0.1, [::1] or localhost.
  static bool IsAllowedAddress(const std::string& url);

  // Requests queued or in transfer.
  static int Pending();
  // Blocks until no request is pending or `timeoutMs` have passed (runs on a fixed clock).
  static void WaitForPending(long timeoutMs);
  // Stops every transfer and the worker threads (at exit; Get starts them again).
  static void Shutdown();
};

}  // namespace ry
