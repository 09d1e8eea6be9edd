// suggestion-load: a bounded load test of running suggestion box servers over loopback.
//
//   suggestion-load [--slow N] [--silent N] BASE_URL[,BASE_URL...] CA_FILE [CLIENTS [REQUESTS]]
//
// CLIENTS threads (default 8), each with its own keep-alive connection, send REQUESTS
// requests each (default 2000): 80% listings, 15% votes, 5% submissions. With several
// addresses (server processes on one database) the clients take them in turn. Prints one
// `name value` figure per line: requests, seconds, req_per_s, p50_ms, p99_ms, list_p99_ms,
// errors, double_votes (ideas of this run whose score counts one voter more than once).
//
// --slow N keeps N TLS connections open that send a request head one header line a second;
// --silent N keeps N TCP connections open that never send anything. Each comes from an
// address of its own in 127.1.0.0/16 (slow) or 127.2.0.0/16 (silent), so no limit per
// client stops them, and is opened again as soon as the server closes it. Their counts of
// connections made are printed as slow_connections and silent_connections.
// Exits 1 when any request failed.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "loopback_socket.h"

namespace {

struct Target {
  std::string origin, script;
  int port = 0;
};

Target Parse(const std::string& base) {
  // "https://127.0.0.1:PORT/" → scheme+host+port, path prefix
  size_t hostStart = base.find("://");
  size_t pathStart = base.find('/', hostStart + 3);
  Target t;
  t.origin = base.substr(0, pathStart);
  t.script = (pathStart == std::string::npos ? "/" : base.substr(pathStart)) + "suggestion_box.php";
  size_t colon = t.origin.rfind(':');
  t.port = std::atoi(t.origin.c_str() + colon + 1);
  return t;
}

// Connections that hold the server up: opened from `from`, kept until it closes them.
class Pest {
 public:
  Pest(int port, std::string from, SSL_CTX* tls, std::atomic<bool>& stop, std::atomic<int>& made)
      : port_(port), from_(std::move(from)), tls_(tls), stop_(stop), made_(made) {}

  void Run() {
    while (!stop_) {
      int fd = Open();
      if (fd < 0) {
        Nap(100);
        continue;
      }
      made_.fetch_add(1);
      tls_ ? Slow(fd) : Silent(fd);
      close(fd);
    }
  }

 private:
  int Open() { return suggestion_server::ConnectLoopback(port_, from_, 2); }
  void Nap(int ms) {
    for (int i = 0; i < ms / 50 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // A request head that never ends: one header line a second.
  void Slow(int fd) {
    SSL* ssl = SSL_new(tls_);
    SSL_set_fd(ssl, fd);
    if (SSL_connect(ssl) == 1) {
      std::string start = "GET /suggestion_box.php HTTP/1.1\r\nHost: 127.0.0.1\r\n";
      bool open = SSL_write(ssl, start.data(), static_cast<int>(start.size())) > 0;
      while (open && !stop_) {
        Nap(1000);
        open = SSL_write(ssl, "X-Slow: 1\r\n", 11) > 0;
      }
    }
    SSL_free(ssl);
  }
  // Nothing at all, not even a ClientHello, until the server gives up.
  void Silent(int fd) {
    char c;
    while (!stop_) {
      ssize_t n = recv(fd, &c, 1, 0);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return;
    }
  }

  int port_;
  std::string from_;
  SSL_CTX* tls_;
  std::atomic<bool>& stop_;
  std::atomic<int>& made_;
};

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  int slow = 0, silent = 0;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--slow" || a == "--silent") && i + 1 < argc) (a == "--slow" ? slow : silent) = std::atoi(argv[++i]);
    else args.push_back(a);
  }
  if (args.size() < 2 || slow < 0 || silent < 0 || slow > 60000 || silent > 60000) {
    fprintf(stderr, "usage: suggestion-load [--slow N] [--silent N] BASE_URL[,BASE_URL...] CA_FILE [CLIENTS [REQUESTS]]\n");
    return 2;
  }
  std::vector<Target> targets;
  std::stringstream bases(args[0]);
  for (std::string b; std::getline(bases, b, ',');) targets.push_back(Parse(b));
  std::string ca = args[1];
  int clients = args.size() > 2 ? std::atoi(args[2].c_str()) : 8;
  int requests = args.size() > 3 ? std::atoi(args[3].c_str()) : 2000;
  if (clients <= 0 || requests <= 0 || targets.empty()) return 2;

  std::atomic<bool> stopPests{false};
  std::atomic<int> slowMade{0}, silentMade{0};
  SSL_CTX* pestTls = SSL_CTX_new(TLS_client_method());
  std::vector<std::thread> pests;
  for (int i = 0; i < slow + silent; ++i) {
    bool isSlow = i < slow;
    int k = isSlow ? i : i - slow;
    std::string from = std::string(isSlow ? "127.1." : "127.2.") + std::to_string(k / 250) + "." + std::to_string(k % 250 + 1);
    pests.emplace_back([&, from, isSlow] {
      Pest(targets[0].port, from, isSlow ? pestTls : nullptr, stopPests, isSlow ? slowMade : silentMade).Run();
    });
  }
  for (int i = 0; i < 200 && (slowMade < slow || silentMade < silent); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));

  struct Timing {
    double ms;
    bool listing;
  };
  std::vector<std::vector<Timing>> latencies(static_cast<size_t>(clients));
  std::atomic<int> errors{0};
  auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      const Target& target = targets[static_cast<size_t>(c) % targets.size()];
      httplib::Client client(target.origin);
      client.set_ca_cert_path(ca.c_str());
      client.enable_server_certificate_verification(true);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_connection_timeout(5, 0);
      client.set_read_timeout(10, 0);
      std::mt19937 rng(static_cast<unsigned>(c + 1));
      std::vector<Timing>& mine = latencies[static_cast<size_t>(c)];
      mine.reserve(static_cast<size_t>(requests));
      for (int i = 0; i < requests; ++i) {
        int pick = static_cast<int>(rng() % 100);
        std::string path = target.script;
        if (pick >= 95) {
          path += "?suggestion='Load%20" + std::to_string(c) + "%20" + std::to_string(i) +
                  "'&description='Sent%20by%20the%20load%20test%20%26%20friends'";
        } else if (pick >= 80) {
          path += "?id=" + std::to_string(1 + rng() % 50) + "&vote=" + (rng() % 2 ? "1" : "-1");
        }
        auto t0 = std::chrono::steady_clock::now();
        auto res = client.Get(path.c_str());
        auto t1 = std::chrono::steady_clock::now();
        // Votes on ideas that do not exist yet are answered 404, which is correct.
        bool ok = res && (res->status == 200 || (pick >= 80 && pick < 95 && res->status == 404));
        if (!ok) errors.fetch_add(1);
        mine.push_back({std::chrono::duration<double, std::milli>(t1 - t0).count(), pick < 80});
      }
    });
  }
  for (auto& t : threads) t.join();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  stopPests = true;
  for (auto& t : pests) t.join();
  SSL_CTX_free(pestTls);

  // Every vote of this run came from one address: no idea of this run may have moved by more
  // than one, whichever server process took the votes.
  int doubleVotes = 0;
  {
    httplib::Client client(targets.back().origin);
    client.set_ca_cert_path(ca.c_str());
    auto res = client.Get(targets.back().script.c_str());
    if (!res || res->status != 200) errors.fetch_add(1);
    std::string body = res ? res->body : "";
    for (size_t at = body.find("<br><br>"); at != std::string::npos; at = body.find("<br><br>", at + 8)) {
      size_t end = body.find("<br><br>", at + 8);
      std::string row = body.substr(at + 8, end == std::string::npos ? std::string::npos : end - at - 8);
      size_t lastBr = row.rfind("<br>");
      if (row.find("<br>Load ") != std::string::npos && lastBr != std::string::npos &&
          std::abs(std::atoi(row.c_str() + lastBr + 4)) > 1)
        ++doubleVotes;
    }
  }

  std::vector<double> all, lists;
  for (auto& v : latencies)
    for (const Timing& t : v) {
      all.push_back(t.ms);
      if (t.listing) lists.push_back(t.ms);
    }
  std::sort(all.begin(), all.end());
  std::sort(lists.begin(), lists.end());
  auto at = [](const std::vector<double>& v, double q) {
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<size_t>(q * v.size()))];
  };
  printf("requests %zu\nseconds %.3f\nreq_per_s %.0f\np50_ms %.2f\np99_ms %.2f\nlist_p99_ms %.2f\nerrors %d\n"
         "double_votes %d\n",
         all.size(), seconds, all.size() / seconds, at(all, 0.50), at(all, 0.99), at(lists, 0.99), errors.load(),
         doubleVotes);
  if (slow + silent > 0) printf("slow_connections %d\nsilent_connections %d\n", slowMade.load(), silentMade.load());
  return errors.load() == 0 && doubleVotes == 0 ? 0 : 1;
}
