// The suggestion box server's HTTP/1.1 front: a few event-loop threads (epoll) own every
// connection, do the TLS handshakes and read the requests; only a whole, checked request
// goes to a worker thread, so a slow, silent or idle connection costs a file descriptor and
// a little memory, never a thread.
//
// What a connection may do, bounded:
//   - its TLS handshake and each request head must be complete within `requestSeconds` of
//     the connection opening or of the previous answer (slow senders, silent connections
//     and idle kept-alive ones are closed then);
//   - each answer must be taken within `writeSeconds`;
//   - a request line is at most kMaxRequestLine bytes (414 past it), a whole head at most
//     kMaxHead (431); a request carrying a body is refused with 413 at once, unread;
//   - one client (an IPv4 address, an IPv6 /64) holds at most `connectionsPerClient`
//     connections, and the server `maxConnections`; past either a new one is closed.
// Only GET is served (405 otherwise). Every answer is text/plain; charset=utf-8 with
// X-Content-Type-Options: nosniff and the status's own reason phrase. A request from a web
// page whose Origin is one of `allowedOrigins` (the game's own page) is answered with
// Access-Control-Allow-Origin for it, so the browser lets the page read the answer.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace suggestion_server {

struct FrontOptions {
  std::string host = "127.0.0.1";
  int port = 8443;  // 0: any free port
  std::string certFile, keyFile;  // TLS when both are set; plain HTTP otherwise
  double requestSeconds = 5;
  double writeSeconds = 10;
  int connectionsPerClient = 8;  // 0: no limit
  int maxConnections = 0;  // 0: what the process's file limit leaves room for
  std::vector<std::string> allowedOrigins;  // "https://ragyard.example", exactly as a browser sends it
  int loops = 0;    // event-loop threads; 0: from the number of cores
  int workers = 0;  // threads answering requests; 0: from the number of cores
};

struct HttpAnswer {
  HttpAnswer(int status = 200, std::string body = {}, std::string headers = {})
      : status(status), body(std::move(body)), headers(std::move(headers)) {}
  // A large body shared with other answers (the listing): no copy of it per connection, so
  // clients that read slowly cost no more memory than the others.
  HttpAnswer(int status, std::shared_ptr<const std::string> shared) : status(status), shared(std::move(shared)) {}
  int status;
  std::string body;
  std::shared_ptr<const std::string> shared;  // the body instead, when set
  // Extra header lines, each ending in "\r\n".
  std::string headers;

  const std::string& Body() const { return shared ? *shared : body; }
};

// What a GET asks for: its raw target (path and query, as sent) and the client's address.
using HttpHandler = std::function<HttpAnswer(const std::string& target, const std::string& client)>;
// Tried first on the event loop itself, for answers ready at once (no storage to wait for);
// none sends the request on to a worker.
using QuickHandler = std::function<std::optional<HttpAnswer>(const std::string& target, const std::string& client)>;

// The standard reason phrase of a status ("Not Found" for 404).
const char* ReasonPhrase(int status);

// The key a client is counted under: an IPv4 address as it is, an IPv6 address by its /64.
std::string ClientKey(const std::string& address);

class HttpFront {
 public:
  static constexpr size_t kMaxRequestLine = 8192;
  static constexpr size_t kMaxHead = 10240;

  HttpFront(FrontOptions options, HttpHandler handler, QuickHandler quick = {});
  ~HttpFront();
  HttpFront(const HttpFront&) = delete;

  // Loads the certificate, binds and starts the threads. False with the reason otherwise.
  bool Start(std::string* error);
  void Stop();
  int port() const { return port_; }

  struct Loop;
  struct Shared;

 private:
  FrontOptions options_;
  std::shared_ptr<Shared> shared_;
  std::vector<std::unique_ptr<Loop>> loops_;
  std::vector<std::thread> threads_;
  int port_ = 0;
  int listenFd_ = -1;
};

}  // namespace suggestion_server
