// suggestion-load: a bounded load test of a running suggestion box server over loopback.
//
//   suggestion-load BASE_URL CA_FILE [CLIENTS [REQUESTS]]
//
// CLIENTS threads (default 8), each with its own keep-alive connection, send REQUESTS
// requests each (default 2000): 80% listings, 15% votes, 5% submissions. Prints one
// `name value` figure per line: requests, seconds, req_per_s, p50_ms, p99_ms, errors.
// Exits 1 when any request failed.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: suggestion-load BASE_URL CA_FILE [CLIENTS [REQUESTS]]\n");
    return 2;
  }
  std::string base = argv[1];
  std::string ca = argv[2];
  int clients = argc > 3 ? std::atoi(argv[3]) : 8;
  int requests = argc > 4 ? std::atoi(argv[4]) : 2000;
  if (clients <= 0 || requests <= 0) return 2;
  // "https://127.0.0.1:PORT/" → scheme+host+port, path prefix
  size_t hostStart = base.find("://");
  size_t pathStart = base.find('/', hostStart + 3);
  std::string origin = base.substr(0, pathStart);
  std::string prefix = pathStart == std::string::npos ? "/" : base.substr(pathStart);
  std::string script = prefix + "suggestion_box.php";

  std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
  std::atomic<int> errors{0};
  auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      httplib::Client client(origin);
      client.set_ca_cert_path(ca.c_str());
      client.enable_server_certificate_verification(true);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_connection_timeout(5, 0);
      client.set_read_timeout(10, 0);
      std::mt19937 rng(static_cast<unsigned>(c + 1));
      std::vector<double>& mine = latencies[static_cast<size_t>(c)];
      mine.reserve(static_cast<size_t>(requests));
      for (int i = 0; i < requests; ++i) {
        int pick = static_cast<int>(rng() % 100);
        std::string path = script;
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
        mine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      }
    });
  }
  for (auto& t : threads) t.join();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::vector<double> all;
  for (auto& v : latencies) all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  auto at = [&](double q) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<size_t>(q * all.size()))]; };
  printf("requests %zu\nseconds %.3f\nreq_per_s %.0f\np50_ms %.2f\np99_ms %.2f\nerrors %d\n", all.size(), seconds,
         all.size() / seconds, at(0.50), at(0.99), errors.load());
  return errors.load() == 0 ? 0 : 1;
}
