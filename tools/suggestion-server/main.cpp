// suggestion-server: the suggestion box's server for local play, tests and small hosting.
//
//   suggestion-server --cert cert.pem --key key.pem [--listen 127.0.0.1:8443]
//                     [--sqlite suggestions.db | --postgres "host=... dbname=..."]
//                     [--rate 120] [--per-client 8] [--plain]
//   suggestion-server [--sqlite FILE | --postgres CONNINFO] --fill N     (load test: empties the
//                                                                       box, adds N ideas)
//
// A PostgreSQL password belongs in a ~/.pgpass file (or PGPASSFILE), which libpq reads;
// the connection string is never printed.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "server.h"

using namespace suggestion_server;

namespace {
// The handler does nothing but set this flag, as little else is allowed inside a signal handler;
// main looks at it every 100 ms and shuts down on its own thread.
volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

int Usage(const char* why) {
  if (why) fprintf(stderr, "suggestion-server: %s\n", why);
  fprintf(stderr,
          "usage: suggestion-server --cert FILE --key FILE [--listen HOST:PORT] [--sqlite FILE | --postgres CONNINFO]\n"
          "                         [--rate REQUESTS_PER_MINUTE] [--per-client CONNECTIONS] [--allow-origin ORIGIN]...\n"
          "                         [--plain]\n"
          "       suggestion-server [--sqlite FILE | --postgres CONNINFO] --fill N\n"
          "  --listen   address and port (default 127.0.0.1:8443; port 0 picks a free one)\n"
          "  --sqlite   the SQLite file (default suggestions.db), kept in WAL mode\n"
          "  --postgres a libpq connection string; keep passwords in ~/.pgpass\n"
          "  --rate     requests per client address and minute, counted by each server process on\n"
          "             its own (default 120; 0 = no limit)\n"
          "  --per-client connections one client address may hold at once (default 8; 0 = no limit)\n"
          "  --allow-origin a web page that may read the answers, as scheme://host[:port] (the game's\n"
          "             web build); give it once for each\n"
          "  --fill     empty the box, add N generated ideas (for the load test) and exit\n"
          "  --plain    plain HTTP without TLS, on a loopback address only (development)\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  ServerOptions options;
  std::string sqlite = "suggestions.db", postgres;
  long fill = -1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i past the value it hands out, so the loop does not take that value for an option;
    // null when the command line ends first.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    // The comma drops Usage's 2: asking for help is a success and returns 0.
    if (a == "--help" || a == "-h") return Usage(nullptr), 0;
    if (a == "--plain") {
      options.plain = true;
      continue;
    }
    const char* v = value();
    if (!v) return Usage(("missing value after " + a).c_str());
    if (a == "--cert") options.certFile = v;
    else if (a == "--key") options.keyFile = v;
    else if (a == "--sqlite") sqlite = v;
    else if (a == "--postgres") postgres = v;
    else if (a == "--allow-origin") {
      const std::string origin = v;
      const size_t scheme = origin.find("://");
      if ((origin.rfind("https://", 0) != 0 && origin.rfind("http://", 0) != 0) || scheme + 3 >= origin.size() ||
          origin.find_first_of("/?#", scheme + 3) != std::string::npos ||
          origin.find_first_of(" \t\r\n") != std::string::npos)
        return Usage("--allow-origin takes an origin such as https://example.org or http://127.0.0.1:8080");
      options.allowedOrigins.push_back(origin);
    }
    else if (a == "--per-client" || a == "--fill") {
      char* end = nullptr;
      long n = std::strtol(v, &end, 10);
      // strtol gives 0 for an empty value and stops at the first odd character, hence the tests of
      // *v and *end. A number too big for long comes back as LONG_MAX and fails the upper limit,
      // which also keeps the casts to int exact.
      if (!*v || *end || n < 0 || n > 100000000) return Usage((a + " takes a whole number").c_str());
      if (a == "--fill") fill = n;
      else options.connectionsPerClient = static_cast<int>(n);
    } else if (a == "--rate") {
      char* end = nullptr;
      long n = std::strtol(v, &end, 10);
      if (!*v || *end || n < 0 || n > 1000000) return Usage("--rate takes a whole number from 0 to 1000000");
      options.requestsPerMinute = static_cast<int>(n);
      // A third of a minute's requests may come at once: --rate 120 gives a burst of 40. --rate 2
      // divides to 0 and is raised to 1.
      options.burst = std::max(1, static_cast<int>(n / 3));
    } else if (a == "--listen") {
      std::string s = v;
      size_t colon = s.rfind(':');
      if (colon == std::string::npos) return Usage("--listen takes HOST:PORT");
      options.host = s.substr(0, colon);
      // The last colon splits host from port, so "[::1]:8443" yields "[::1]" and, without its
      // brackets, "::1"; BaseUrl puts them back.
      if (options.host.size() > 2 && options.host.front() == '[') options.host = options.host.substr(1, options.host.size() - 2);
      char* end = nullptr;
      long port = std::strtol(s.c_str() + colon + 1, &end, 10);
      if (colon + 1 == s.size() || *end || port < 0 || port > 65535) return Usage("the port must be 0 to 65535");
      options.port = static_cast<int>(port);
    } else {
      return Usage(("unknown option " + a).c_str());
    }
  }

  std::unique_ptr<Storage> storage;
  try {
    storage = postgres.empty() ? OpenSqlite(sqlite) : OpenPostgres(postgres);
  } catch (const std::exception& e) {
    fprintf(stderr, "suggestion-server: %s\n", e.what());
    return 1;
  }
  // -1 means --fill was not given, while --fill 0 just empties the box. This branch ends before a
  // Server is made, so it needs no certificate.
  if (fill >= 0) {
    try {
      storage->Clear();
      storage->Fill(static_cast<int>(fill));
    } catch (const std::exception& e) {
      fprintf(stderr, "suggestion-server: %s\n", e.what());
      return 1;
    }
    return 0;
  }
  // Every open connection is a file descriptor: take all the system allows this process.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  // Asked for now because the move on the next line leaves storage null.
  const char* kind = storage->Kind();
  Server server(std::move(storage), options);
  std::string error;
  if (!server.Start(&error)) {
    fprintf(stderr, "suggestion-server: %s\n", error.c_str());
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  printf("suggestion-server: serving %s (%s storage%s)\n", server.BaseUrl().c_str(), kind,
         postgres.empty() ? (", " + sqlite).c_str() : "");
  // A redirected stdout is buffered in blocks, so without the flush a script waiting for this
  // line, and for the port picked in place of 0, would not see it.
  fflush(stdout);
  while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server.Stop();
  return 0;
}
