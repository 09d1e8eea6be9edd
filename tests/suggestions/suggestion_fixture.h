// What the suggestion box tests share: a throwaway certificate authority with a server
// certificate for 127.0.0.1 signed by it (made with the openssl tool), and the real
// suggestion box server on loopback over TLS, storing in SQLite in a temporary folder.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "platform/net/http.h"
#include "loopback_socket.h"
#include "server.h"

namespace suggestions_test {

namespace fs = std::filesystem;

// How long, in real seconds, a test waits for an answer from a server on loopback before it
// gives up: far beyond what any answer takes, even on a machine loaded by a parallel build.
constexpr double kPatience = 60;

struct TempFolder {
  fs::path path;
  TempFolder() {
    std::string tmpl = (fs::temp_directory_path() / "ry-suggestions-XXXXXX").string();
    path = mkdtemp(tmpl.data()) ? fs::path(tmpl) : fs::path();
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const char* name) const { return (path / name).string(); }
};

// ca.pem (the test CA), server.pem/server.key (127.0.0.1 and localhost, signed by the CA),
// and stranger.pem/stranger.key (self-signed, trusted by nobody).
struct TestCertificates {
  TempFolder dir;
  std::string ca, cert, key, strangerCert, strangerKey;
  bool ok = false;

  TestCertificates() {
    ca = dir / "ca.pem";
    cert = dir / "server.pem";
    key = dir / "server.key";
    strangerCert = dir / "stranger.pem";
    strangerKey = dir / "stranger.key";
    const std::string d = dir.path.string();
    const std::string quiet = " >/dev/null 2>&1";
    const std::string san = "subjectAltName=IP:127.0.0.1,DNS:localhost";
    ok = Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Ragyard-Test-CA -keyout " + d +
             "/ca.key -out " + ca + quiet) &&
         Run("openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout " + key + " -out " + d + "/server.csr" +
             quiet) &&
         Run("printf '" + san + "' > " + d + "/san.ext") &&
         Run("openssl x509 -req -days 2 -in " + d + "/server.csr -CA " + ca + " -CAkey " + d +
             "/ca.key -CAcreateserial -extfile " + d + "/san.ext -out " + cert + quiet) &&
         Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext " + san + " -keyout " +
             strangerKey + " -out " + strangerCert + quiet);
  }
  static bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

  // Made once per test program: RSA keys take a moment.
  static TestCertificates& Shared() {
    static TestCertificates certs;
    return certs;
  }
};

// The real server on a free loopback port.
struct LocalServer {
  TempFolder dir;
  std::unique_ptr<suggestion_server::Server> server;
  std::string error;

  ~LocalServer() {
    ry::Http::Shutdown();  // closes the game's kept-alive connections, so the server stops at once
  }
  explicit LocalServer(suggestion_server::ServerOptions options = {}, bool stranger = false) {
    TestCertificates& certs = TestCertificates::Shared();
    options.port = 0;
    options.certFile = stranger ? certs.strangerCert : certs.cert;
    options.keyFile = stranger ? certs.strangerKey : certs.key;
    if (options.requestsPerMinute == 120) options.requestsPerMinute = 0;  // tests send in bursts
    server = std::make_unique<suggestion_server::Server>(suggestion_server::OpenSqlite(dir / "ideas.db"), options);
    if (!server->Start(&error)) server.reset();
  }
  std::string BaseUrl() const { return server ? server->BaseUrl() : ""; }
  suggestion_server::Storage& storage() { return server->storage(); }
};

// A stand-in server on loopback (plain HTTP) answering the script's address with `handler`:
// a failing, slow or redirecting server.
struct StandInServer {
  httplib::Server http;
  int port = 0;
  std::thread thread;
  explicit StandInServer(httplib::Server::Handler handler) {
    http.Get("/suggestion_box.php", std::move(handler));
    port = http.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~StandInServer() {
    ry::Http::Shutdown();
    http.stop();
    thread.join();
  }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
};

// Trusts the test CA (and shorter timeouts) while it lives.
struct TrustTestCa {
  ry::HttpSettings before = ry::Http::Settings();
  explicit TrustTestCa(long totalTimeoutMs = static_cast<long>(kPatience * 1000)) {
    ry::HttpSettings s = before;
    s.caFile = TestCertificates::Shared().ca;
    s.connectTimeoutMs = std::min(totalTimeoutMs, 20000L);  // the TLS handshake counts as connecting
    s.totalTimeoutMs = totalTimeoutMs;
    ry::Http::SetSettings(s);
  }
  ~TrustTestCa() { ry::Http::SetSettings(before); }
};

// A blocking TCP connection to 127.0.0.1:`port` from `from` (any 127.x.y.z address: the
// server counts each as a client of its own), reads timing out after `seconds`; -1 when it
// cannot connect (writes time out too).
inline int ConnectFrom(int port, const std::string& from = "127.0.0.1", double seconds = 5) {
  return suggestion_server::ConnectLoopback(port, from, seconds);
}

// Whether the peer closed the connection (rather than the read timing out or data coming).
inline bool ClosedByPeer(int fd) {
  char c;
  ssize_t n = recv(fd, &c, 1, 0);
  return n == 0 || (n < 0 && errno == ECONNRESET);
}

// Waits (real time, at most `seconds`) for a request to finish.
inline bool WaitFor(const ry::HttpRequest& r, double seconds = kPatience) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!r.done() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return r.done();
}

}  // namespace suggestions_test
