// The suggestion box server: one script, "suggestion_box.php", answering GET requests.
//
//   /suggestion_box.php                                  the listing: a header, then each idea
//                                                        as id<br>title<br>description<br>score,
//                                                        ideas separated by <br><br>
//   /suggestion_box.php?suggestion='TITLE'&description='TEXT'   adds an idea
//   /suggestion_box.php?id=N&vote=1 (or -1)              votes
//
// A submitted title or description loses the single quotes around it and must then be
// valid UTF-8, not blank, free of control characters (a description may hold line breaks
// and tabs), free of "<br>" (the listing's separator) and at most kMaxTitleCharacters /
// kMaxDescriptionCharacters characters long; anything else is answered 400 with the reason.
// A vote counts once per client address and idea; a repeated vote is answered 200 and not
// counted. Requests per client (an address; an IPv6 /64) are limited (429 past the limit),
// by each server process on its own. While the storage cannot be reached requests are
// answered 503, other storage errors 500.
//
// The query is read as sent: pairs split at '&', each at its first '=' (a value may hold
// '='), then percent-decoded; a pair without '=' or with a broken escape is answered 400.
// The listing holds the best kMaxListed ideas (best score first, equal scores newest
// first), no more than kMaxListingBytes: what the game reads. The ranking is kept in
// memory and follows every change, made here or by another process on the same database.
//
// It serves HTTPS with the certificate and key given; plain HTTP only on a loopback address.
// The connections themselves are handled by HttpFront (http_front.h).
#pragma once
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <string_view>
#include <unordered_map>

#include "http_front.h"
#include "storage.h"

namespace suggestion_server {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8443;  // 0: any free port (see port())
  std::string certFile, keyFile;  // both for HTTPS
  bool plain = false;             // HTTP without TLS: loopback hosts only
  // Requests a client address may make per minute, in bursts of up to `burst`; 0 = no limit.
  int requestsPerMinute = 120;
  int burst = 40;
  // Connections one client may hold at once (0 = no limit), and the limits on each request.
  int connectionsPerClient = 8;
  double requestSeconds = 5;
  // Web pages allowed to read the answers (the game's web build), by their origin.
  std::vector<std::string> allowedOrigins;
};

using Answer = HttpAnswer;

class Server {
 public:
  static constexpr int kMaxTitleCharacters = 100;
  static constexpr int kMaxDescriptionCharacters = 500;
  static constexpr const char* kHeader = "Ragyard suggestion box";
  // What the game reads of a listing.
  static constexpr int kMaxListed = 2000;
  static constexpr size_t kMaxListingBytes = 4u << 20;

  Server(std::unique_ptr<Storage> storage, ServerOptions options);
  ~Server();

  // Binds and starts answering on a thread of its own. False with the reason otherwise.
  bool Start(std::string* error);
  void Stop();
  int port() const { return port_; }
  // "https://127.0.0.1:PORT/" (or http://).
  std::string BaseUrl() const;
  Storage& storage() { return *storage_; }

  // What a request with these query values from `client` is answered (no network).
  Answer Handle(const std::multimap<std::string, std::string>& query, const std::string& client);
  // The same for a request target as sent ("/suggestion_box.php?id=1&vote=1").
  Answer HandleTarget(const std::string& target, const std::string& client);

  // Splits a raw query into its pairs, percent-decoded; false with `error` set when a pair
  // has no '=', an empty name or a broken percent escape.
  static bool ParseQuery(std::string_view query, std::multimap<std::string, std::string>* pairs,
                         std::string* error);

  // The checks a submitted value goes through: the value without its quotes, or "" with
  // `error` set to the reason.
  static std::string CheckText(const std::string& raw, const char* what, int maxCharacters, bool lineBreaksAllowed,
                               std::string* error);

 private:
  bool Allow(const std::string& client);
  // The listing as it is now; without `mayRead`, none when making it would wait for the
  // storage or for another thread.
  std::shared_ptr<const std::string> Listing(bool mayRead);
  // The event loop's own answer to a listing request that Listing(false) can make.
  std::optional<Answer> QuickListing(const std::string& target, const std::string& client);

  std::unique_ptr<Storage> storage_;
  ServerOptions options_;
  std::unique_ptr<HttpFront> http_;
  int port_ = 0;

  // The best ideas as this process knows them, kept up to date from its own writes and the
  // storage's news of others' (see Storage::Changes), so that a listing reads the database
  // only for what it has not seen. `ranked` holds exactly the best ideas of the box (all of
  // them when `whole`), best first; it is read again when it may no longer be.
  struct Better {
    bool operator()(const Ranked& a, const Ranked& b) const {
      return a.score != b.score ? a.score > b.score : a.id > b.id;
    }
  };
  static constexpr size_t kKept = kMaxListed + 500;
  static std::string Text(const Idea& idea);  // the fixed part of its place in the listing
  void Refetch();
  void Apply(const Ranked& change);

  std::mutex listMutex_;
  bool known_ = false, whole_ = false;
  uint64_t knownClears_ = 0;
  std::set<Ranked, Better> ranked_;
  std::unordered_map<int, int> scores_;
  // "id<br>title<br>description<br>" of the ideas in ranked_ (only scores ever change).
  std::unordered_map<int, std::string> texts_;
  std::shared_ptr<const std::string> listing_;  // none: to be written again
  struct Bucket {
    double tokens = 0;
    std::chrono::steady_clock::time_point at;
  };
  std::mutex rateMutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

// Loopback: 127.0.0.0/8, ::1, localhost.
bool IsLoopbackHost(const std::string& host);

}  // namespace suggestion_server
