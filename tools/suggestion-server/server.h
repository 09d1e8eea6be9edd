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
// counted. Requests per client address are limited (429 past the limit). Storage errors are
// answered 500.
//
// It serves HTTPS with the certificate and key given; plain HTTP only on a loopback address.
#pragma once
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "storage.h"

namespace httplib {
class Server;
}

namespace suggestion_server {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8443;  // 0: any free port (see port())
  std::string certFile, keyFile;  // both for HTTPS
  bool plain = false;             // HTTP without TLS: loopback hosts only
  // Requests a client address may make per minute, in bursts of up to `burst`; 0 = no limit.
  int requestsPerMinute = 120;
  int burst = 40;
};

struct Answer {
  int status = 200;
  std::string body;
};

class Server {
 public:
  static constexpr int kMaxTitleCharacters = 100;
  static constexpr int kMaxDescriptionCharacters = 500;
  static constexpr const char* kHeader = "Ragyard suggestion box";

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

  // The checks a submitted value goes through: the value without its quotes, or "" with
  // `error` set to the reason.
  static std::string CheckText(const std::string& raw, const char* what, int maxCharacters, bool lineBreaksAllowed,
                               std::string* error);

 private:
  bool Allow(const std::string& client);
  Answer List();

  std::unique_ptr<Storage> storage_;
  ServerOptions options_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  int port_ = 0;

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
