// The suggestion box server's connections, over real sockets on loopback: what it refuses at
// once, how long a request may take, how many connections one client may hold, and that
// slow or silent connections never keep the others waiting.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <openssl/ssl.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "suggestion_fixture.h"

using namespace suggestions_test;
using Clock = std::chrono::steady_clock;

namespace {

suggestion_server::ServerOptions Plain() {
  suggestion_server::ServerOptions o;
  o.plain = true;
  return o;
}

// Sends `request` (what the peer lets through) and reads until the server closes or `seconds`
// pass without a byte.
std::string Exchange(int port, const std::string& request, double seconds = 3) {
  int fd = ConnectFrom(port, "127.0.0.1", seconds);
  if (fd < 0) return "";
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) got.append(buf, static_cast<size_t>(n));
  close(fd);
  return got;
}

// One answer on a kept-alive connection: its status, or -1 when the connection ended.
int ReadAnswer(int fd) {
  std::string got;
  char buf[4096];
  size_t end;
  while ((end = got.find("\r\n\r\n")) == std::string::npos) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return -1;
    got.append(buf, static_cast<size_t>(n));
  }
  size_t at = got.find("Content-Length: ");
  size_t length = at == std::string::npos ? 0 : std::stoul(got.substr(at + 16));
  while (got.size() < end + 4 + length) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return -1;
    got.append(buf, static_cast<size_t>(n));
  }
  return std::stoi(got.substr(9, 3));
}

TEST(ServerFront, RefusesWhatItCannotServeAtOnceWithItsOwnReason) {
  LocalServer local(Plain());
  ASSERT_TRUE(local.server) << local.error;
  const std::string script = "GET /suggestion_box.php";
  struct Case {
    std::string request, statusLine;
  } cases[] = {
      // A body is refused from its head: the 300 MB are never read.
      {script + " HTTP/1.1\r\nHost: x\r\nContent-Length: 300000000\r\n\r\n" + std::string(64 << 10, 'x'),
       "HTTP/1.1 413 Content Too Large"},
      {script + " HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 413 Content Too Large"},
      // A request line past its limit is answered before it ends.
      {script + "?suggestion='" + std::string(9000, 'a'), "HTTP/1.1 414 URI Too Long"},
      {script + " HTTP/1.1\r\n" + std::string(12000, 'h'), "HTTP/1.1 431 Request Header Fields Too Large"},
      {"PUT /suggestion_box.php HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
      {"GET /elsewhere HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 404 Not Found"},
      {"NONSENSE\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {script + " HTTP/2.0\r\n\r\n", "HTTP/1.1 505 HTTP Version Not Supported"},
      {script + "?id=1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      // The listing is text: a browser opening it shows the stored titles, never runs them.
      {script + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 OK"},
  };
  for (const Case& c : cases) {
    auto started = Clock::now();
    std::string answer = Exchange(local.server->port(), c.request);
    SCOPED_TRACE(c.request.substr(0, 60));
    EXPECT_EQ(answer.substr(0, answer.find("\r\n")), c.statusLine);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
    EXPECT_NE(answer.find("\r\nContent-Type: text/plain; charset=utf-8\r\n"), std::string::npos) << answer;
    EXPECT_NE(answer.find("\r\nX-Content-Type-Options: nosniff\r\n"), std::string::npos);
    std::string body = answer.substr(std::min(answer.size(), answer.find("\r\n\r\n") + 4));
    EXPECT_FALSE(body.empty());
    EXPECT_EQ(body.find("Not found"), std::string::npos) << body;
  }
}

// The game's web page reads the box from another origin: the server lets exactly the pages
// it was told of read its answers, and no other.
TEST(ServerFront, LetsOnlyTheAllowedWebPagesReadItsAnswers) {
  suggestion_server::ServerOptions o = Plain();
  o.allowedOrigins = {"http://127.0.0.1:8080"};
  LocalServer local(o);
  ASSERT_TRUE(local.server) << local.error;
  const struct {
    const char* origin;  // none: no Origin header
    bool allowed;
  } cases[] = {{"http://127.0.0.1:8080", true}, {"http://evil.example", false}, {"http://127.0.0.1:8081", false}, {nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin ? c.origin : "no origin");
    const std::string origin = c.origin ? std::string("Origin: ") + c.origin + "\r\n" : "";
    std::string answer = Exchange(local.server->port(),
                                  "GET /suggestion_box.php HTTP/1.1\r\nHost: x\r\n" + origin + "Connection: close\r\n\r\n");
    ASSERT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK");
    const std::string allow = std::string("\r\nAccess-Control-Allow-Origin: ") + (c.origin ? c.origin : "") + "\r\n";
    EXPECT_EQ(answer.find(allow) != std::string::npos, c.allowed) << answer.substr(0, answer.find("\r\n\r\n"));
    EXPECT_EQ(answer.find("Access-Control-Allow-Origin") != std::string::npos, c.allowed);
    EXPECT_NE(answer.find("\r\nVary: Origin\r\n"), std::string::npos) << "caches keep the pages apart";
  }
}

TEST(ServerFront, KeepsAConnectionForAsManyRequestsAsItsClientSends) {
  // Closing kept-alive connections after a number of requests made every hundredth request
  // pay for a new TLS handshake.
  LocalServer local(Plain());
  ASSERT_TRUE(local.server) << local.error;
  int fd = ConnectFrom(local.server->port());
  ASSERT_GE(fd, 0);
  const std::string request = "GET /suggestion_box.php HTTP/1.1\r\nHost: x\r\n\r\n";
  int answered = 0;
  for (int i = 0; i < 250; ++i) {
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    if (ReadAnswer(fd) != 200) break;
    ++answered;
  }
  close(fd);
  EXPECT_EQ(answered, 250);
}

TEST(ServerFront, OneClientHoldsOnlyAFewConnections) {
  suggestion_server::ServerOptions options = Plain();
  options.connectionsPerClient = 3;
  LocalServer local(options);
  ASSERT_TRUE(local.server) << local.error;
  std::vector<int> fds;
  for (int i = 0; i < 5; ++i) fds.push_back(ConnectFrom(local.server->port(), "127.3.0.1", 1));
  int closed = 0;  // which ones depends on which event loop took which first
  for (int fd : fds) {
    ASSERT_GE(fd, 0);
    closed += ClosedByPeer(fd);
  }
  EXPECT_EQ(closed, 2);
  std::string answer = Exchange(local.server->port(), "GET /suggestion_box.php HTTP/1.1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK") << "another client is served";
  for (int fd : fds) close(fd);
}

TEST(ServerFront, SlowAndSilentConnectionsKeepNobodyWaitingAndAreClosedInTime) {
  suggestion_server::ServerOptions options;
  options.requestSeconds = 2.5;
  LocalServer local(options);
  ASSERT_TRUE(local.server) << local.error;
  const int port = local.server->port();
  constexpr int kEach = 40;  // more than the threads of a thread-per-connection server
  SSL_CTX* tls = SSL_CTX_new(TLS_client_method());
  std::atomic<int> ready{0};
  std::vector<double> heldFor(2 * kEach, -1);
  std::vector<std::thread> pests;
  for (int i = 0; i < 2 * kEach; ++i) {
    pests.emplace_back([&, i] {
      bool slow = i < kEach;
      int fd = ConnectFrom(port, (slow ? "127.4.0." : "127.5.0.") + std::to_string(i % kEach + 1), 4);
      if (fd < 0) return;
      auto opened = Clock::now();
      SSL* ssl = nullptr;
      if (slow) {  // a finished handshake, then a request head one header line at a time
        ssl = SSL_new(tls);
        SSL_set_fd(ssl, fd);
        if (SSL_connect(ssl) != 1 || SSL_write(ssl, "GET /suggestion_box.php HTTP/1.1\r\n", 34) <= 0) {
          SSL_free(ssl);
          close(fd);
          return;
        }
        fcntl(fd, F_SETFL, O_NONBLOCK);
      }
      ready.fetch_add(1);
      for (int step = 0; step < 25; ++step) {  // until the server closes it, 7.5 s at most
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 300) > 0) {
          // What TLS sends after the handshake (session tickets) is no answer: only the end is.
          bool ended = true;
          if (ssl) {
            char c;
            int n = SSL_read(ssl, &c, 1);
            ended = n <= 0 && SSL_get_error(ssl, n) != SSL_ERROR_WANT_READ;
          }
          if (ended) {
            heldFor[static_cast<size_t>(i)] = std::chrono::duration<double>(Clock::now() - opened).count();
            break;
          }
        }
        if (ssl) SSL_write(ssl, "X-Slow: 1\r\n", 11);
      }
      if (ssl) SSL_free(ssl);
      close(fd);
    });
  }
  for (int i = 0; i < 400 && ready.load() < 2 * kEach; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(ready.load(), 2 * kEach);

  httplib::SSLClient client("127.0.0.1", port);
  client.set_ca_cert_path(TestCertificates::Shared().ca.c_str());
  client.enable_server_certificate_verification(true);
  client.set_read_timeout(2, 0);
  client.set_connection_timeout(2, 0);
  auto res = client.Get("/suggestion_box.php");
  ASSERT_TRUE(res) << "a player waits while " << 2 * kEach << " slow and silent connections are open";
  EXPECT_EQ(res->status, 200);

  for (auto& t : pests) t.join();
  SSL_CTX_free(tls);
  for (int i = 0; i < 2 * kEach; ++i) {
    // Closed once its time is up (2.5 s), though the slow ones never stop sending.
    EXPECT_GT(heldFor[static_cast<size_t>(i)], 2.0) << (i < kEach ? "slow " : "silent ") << i;
    EXPECT_LT(heldFor[static_cast<size_t>(i)], 4.5) << (i < kEach ? "slow " : "silent ") << i;
  }
}

}  // namespace
