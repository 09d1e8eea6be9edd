#include "http_front.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace suggestion_server {

using Clock = std::chrono::steady_clock;

const char* ReasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return status < 400 ? "OK" : status < 500 ? "Bad Request" : "Internal Server Error";
  }
}

std::string ClientKey(const std::string& address) {
  in6_addr a6{};
  if (address.find(':') == std::string::npos || inet_pton(AF_INET6, address.c_str(), &a6) != 1) return address;
  if (IN6_IS_ADDR_V4MAPPED(&a6)) return address;
  std::memset(a6.s6_addr + 8, 0, 8);
  char text[INET6_ADDRSTRLEN] = {};
  inet_ntop(AF_INET6, &a6, text, sizeof text);
  return std::string(text) + "/64";
}

namespace {

struct Job {
  HttpFront::Loop* loop;
  int fd;
  uint64_t id;
  std::string target, client;
  bool close;
};

enum class State { Handshake, Reading, Busy, Writing, Draining };

struct Conn {
  uint64_t id = 0;
  int fd = -1;
  SSL* ssl = nullptr;
  std::string client, key;
  State state = State::Reading;
  std::string in, out;
  std::shared_ptr<const std::string> shared;  // sent after `out`
  size_t outAt = 0;
  bool closeAfter = false;
  size_t drained = 0;
  std::string allowedOrigin;  // the request's Origin, when it is one the server allows
  uint32_t events = 0;
  Clock::time_point deadline;
};

// Conn::events of a connection taken out of the epoll set (a hang-up while its worker runs
// would otherwise be reported again and again).
constexpr uint32_t kDetached = ~0u;

// What a read or a write came to.
enum class Io { Done, Again, Closed };

Clock::duration Seconds(double s) { return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s)); }

}  // namespace

struct HttpFront::Shared {
  FrontOptions options;
  HttpHandler handler;
  QuickHandler quick;
  SSL_CTX* tls = nullptr;
  std::atomic<bool> stopping{false};

  std::mutex jobsMutex;
  std::condition_variable jobsReady;
  std::deque<Job> jobs;

  std::mutex clientsMutex;
  std::unordered_map<std::string, int> perClient;
  int total = 0;

  ~Shared() {
    if (tls) SSL_CTX_free(tls);
  }

  bool Admit(const std::string& key) {
    std::lock_guard lock(clientsMutex);
    if (total >= options.maxConnections) return false;
    int& n = perClient[key];
    if (options.connectionsPerClient > 0 && n >= options.connectionsPerClient) {
      if (n == 0) perClient.erase(key);
      return false;
    }
    ++n;
    ++total;
    return true;
  }
  void Release(const std::string& key) {
    std::lock_guard lock(clientsMutex);
    auto it = perClient.find(key);
    if (it != perClient.end() && --it->second <= 0) perClient.erase(it);
    --total;
  }
  void Push(Job job) {
    {
      std::lock_guard lock(jobsMutex);
      jobs.push_back(std::move(job));
    }
    jobsReady.notify_one();
  }
  void Work();
};

struct HttpFront::Loop {
  struct Result {
    int fd;
    uint64_t id;
    HttpAnswer answer;
    bool close;
  };

  Shared& shared;
  int listenFd;
  int epoll = -1;
  int wake = -1;
  uint64_t nextId = 1;
  std::unordered_map<int, std::unique_ptr<Conn>> conns;
  std::mutex inboxMutex;
  std::vector<Result> inbox;

  Loop(Shared& shared, int listenFd) : shared(shared), listenFd(listenFd) {
    epoll = epoll_create1(EPOLL_CLOEXEC);
    wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLEXCLUSIVE;
    ev.data.fd = listenFd;
    epoll_ctl(epoll, EPOLL_CTL_ADD, listenFd, &ev);
    ev.events = EPOLLIN;
    ev.data.fd = wake;
    epoll_ctl(epoll, EPOLL_CTL_ADD, wake, &ev);
  }
  ~Loop() {
    for (auto& [fd, c] : conns) Free(*c);
    close(epoll);
    close(wake);
  }

  // From a worker: the answer to a connection's request.
  void Post(Result r) {
    {
      std::lock_guard lock(inboxMutex);
      inbox.push_back(std::move(r));
    }
    uint64_t one = 1;
    (void)!write(wake, &one, sizeof one);
  }
  void Wake() { Post({-1, 0, {}, false}); }

  void Run() {
    epoll_event events[256];
    auto nextScan = Clock::now();
    while (!shared.stopping.load()) {
      int n = epoll_wait(epoll, events, 256, 100);
      for (int i = 0; i < n; ++i) {
        int fd = events[i].data.fd;
        if (fd == listenFd) Accept();
        else if (fd == wake) TakeAnswers();
        else if (auto it = conns.find(fd); it != conns.end()) {
          Conn& c = *it->second;
          if (c.state == State::Busy) {  // its worker answers first; until then, no more news of it
            epoll_ctl(epoll, EPOLL_CTL_DEL, fd, nullptr);
            c.events = kDetached;
            continue;
          }
          if ((events[i].events & (EPOLLERR | EPOLLHUP)) && !(events[i].events & EPOLLIN)) Close(c);
          else Drive(c);
        }
      }
      auto now = Clock::now();
      if (now >= nextScan) {
        nextScan = now + std::chrono::milliseconds(100);
        std::vector<Conn*> late;
        for (auto& [fd, c] : conns)
          if (c->state != State::Busy && c->deadline <= now) late.push_back(c.get());
        for (Conn* c : late) Close(*c);
      }
    }
  }

  void Accept() {
    for (int i = 0; i < 64; ++i) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;  // EAGAIN: another loop took it; EMFILE: the connection waits in the backlog
      }
      char text[INET6_ADDRSTRLEN] = {};
      if (addr.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr, text, sizeof text);
      else
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&addr)->sin_addr, text, sizeof text);
      auto c = std::make_unique<Conn>();
      c->client = text;
      c->key = ClientKey(c->client);
      if (!shared.Admit(c->key)) {
        close(fd);
        continue;
      }
      int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      c->fd = fd;
      c->id = nextId++;
      c->deadline = Clock::now() + Seconds(shared.options.requestSeconds);
      if (shared.tls) {
        c->ssl = SSL_new(shared.tls);
        SSL_set_fd(c->ssl, fd);
        SSL_set_accept_state(c->ssl);
        c->state = State::Handshake;
      }
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.fd = fd;
      c->events = EPOLLIN;
      epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev);
      conns[fd] = std::move(c);
    }
  }

  void TakeAnswers() {
    uint64_t count;
    (void)!read(wake, &count, sizeof count);
    std::vector<Result> taken;
    {
      std::lock_guard lock(inboxMutex);
      taken.swap(inbox);
    }
    for (Result& r : taken) {
      auto it = conns.find(r.fd);
      if (it == conns.end() || it->second->id != r.id) continue;
      Conn& c = *it->second;
      Answer(c, r.answer, r.close);
    }
  }

  void Want(Conn& c, uint32_t events) {
    if (c.events == events) return;
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = c.fd;
    epoll_ctl(epoll, c.events == kDetached ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, c.fd, &ev);
    c.events = events;
  }

  void Free(Conn& c) {
    if (c.ssl) SSL_free(c.ssl);
    close(c.fd);
    shared.Release(c.key);
  }
  void Close(Conn& c) {
    int fd = c.fd;
    if (c.events != kDetached) epoll_ctl(epoll, EPOLL_CTL_DEL, fd, nullptr);
    Free(c);
    conns.erase(fd);
  }

  Io Receive(Conn& c, char* buf, size_t cap, size_t* got, uint32_t* want) {
    *want = EPOLLIN;
    if (c.ssl && c.state != State::Draining) {
      ERR_clear_error();
      int n = SSL_read(c.ssl, buf, static_cast<int>(cap));
      if (n > 0) return *got = static_cast<size_t>(n), Io::Done;
      int e = SSL_get_error(c.ssl, n);
      if (e == SSL_ERROR_WANT_READ) return Io::Again;
      if (e == SSL_ERROR_WANT_WRITE) return *want = EPOLLOUT, Io::Again;
      return Io::Closed;
    }
    for (;;) {
      ssize_t n = recv(c.fd, buf, cap, 0);
      if (n > 0) return *got = static_cast<size_t>(n), Io::Done;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Io::Again;
      return Io::Closed;
    }
  }

  // Sends `out`, then `shared` (outAt counts through both).
  Io Send(Conn& c, uint32_t* want) {
    *want = EPOLLOUT;
    const size_t total = c.out.size() + (c.shared ? c.shared->size() : 0);
    while (c.outAt < total) {
      const bool head = c.outAt < c.out.size();
      const char* p = head ? c.out.data() + c.outAt : c.shared->data() + (c.outAt - c.out.size());
      size_t left = head ? c.out.size() - c.outAt : total - c.outAt;
      if (c.ssl) {
        ERR_clear_error();
        int n = SSL_write(c.ssl, p, static_cast<int>(std::min<size_t>(left, 1 << 20)));
        if (n > 0) {
          c.outAt += static_cast<size_t>(n);
          continue;
        }
        int e = SSL_get_error(c.ssl, n);
        if (e == SSL_ERROR_WANT_WRITE) return Io::Again;
        if (e == SSL_ERROR_WANT_READ) return *want = EPOLLIN, Io::Again;
        return Io::Closed;
      }
      ssize_t n = send(c.fd, p, left, MSG_NOSIGNAL);
      if (n > 0) c.outAt += static_cast<size_t>(n);
      else if (n < 0 && errno == EINTR) continue;
      else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Io::Again;
      else return Io::Closed;
    }
    return Io::Done;
  }

  // Runs the connection on until it has to wait for the peer or for its worker.
  void Drive(Conn& c) {
    char buf[16384];
    for (;;) {
      uint32_t want = EPOLLIN;
      switch (c.state) {
        case State::Handshake: {
          ERR_clear_error();
          int r = SSL_do_handshake(c.ssl);
          if (r == 1) {
            c.state = State::Reading;
            continue;
          }
          int e = SSL_get_error(c.ssl, r);
          if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE)
            return Want(c, e == SSL_ERROR_WANT_READ ? EPOLLIN : EPOLLOUT);
          return Close(c);
        }
        case State::Reading: {
          if (Parse(c)) continue;
          size_t got = 0;
          Io io = Receive(c, buf, std::min(sizeof buf, HttpFront::kMaxHead + 1 - c.in.size()), &got, &want);
          if (io == Io::Closed) return Close(c);
          if (io == Io::Again) return Want(c, want);
          c.in.append(buf, got);
          continue;
        }
        case State::Busy: return Want(c, 0);
        case State::Writing: {
          Io io = Send(c, &want);
          if (io == Io::Closed) return Close(c);
          if (io == Io::Again) return Want(c, want);
          c.out.clear();
          c.shared.reset();
          c.outAt = 0;
          if (c.closeAfter) {
            // Let the answer reach the peer before the socket goes: what it still sends is
            // read and dropped for a moment (closing on unread data would reset the
            // connection, and the answer with it).
            if (c.ssl) {
              ERR_clear_error();
              SSL_shutdown(c.ssl);
            }
            shutdown(c.fd, SHUT_WR);
            c.state = State::Draining;
            c.deadline = Clock::now() + std::chrono::seconds(1);
          } else {
            c.state = State::Reading;
            c.deadline = Clock::now() + Seconds(shared.options.requestSeconds);
          }
          continue;
        }
        case State::Draining: {
          size_t got = 0;
          Io io = Receive(c, buf, sizeof buf, &got, &want);
          if (io == Io::Closed || (c.drained += got) > (1u << 20)) return Close(c);
          if (io == Io::Again) return Want(c, EPOLLIN);
          continue;
        }
      }
    }
  }

  // Puts the answer in the connection's output and makes it write it.
  void Prepare(Conn& c, const HttpAnswer& a, bool close) {
    c.closeAfter = close;
    c.out = "HTTP/1.1 " + std::to_string(a.status) + " " + ReasonPhrase(a.status) +
            "\r\nContent-Type: text/plain; charset=utf-8\r\nX-Content-Type-Options: nosniff\r\n"
            "Cache-Control: no-store\r\nContent-Length: " +
            std::to_string(a.Body().size()) + "\r\n" + (close ? "Connection: close\r\n" : "") + a.headers +
            (shared.options.allowedOrigins.empty() ? "" : "Vary: Origin\r\n") +
            (c.allowedOrigin.empty() ? "" : "Access-Control-Allow-Origin: " + c.allowedOrigin + "\r\n") + "\r\n";
    if (!a.shared) c.out += a.body;
    c.shared = a.shared;
    c.outAt = 0;
    c.state = State::Writing;
    c.deadline = Clock::now() + Seconds(shared.options.writeSeconds);
  }
  void Answer(Conn& c, const HttpAnswer& a, bool close) {
    Prepare(c, a, close);
    Drive(c);
  }
  // Answers a fault in the request itself, closing after it; the caller drives on.
  bool Refuse(Conn& c, int status, const std::string& why, const std::string& headers = "") {
    c.in.clear();
    Prepare(c, {status, why, headers}, true);
    return true;
  }

  // Looks for a whole request head in what was read. True when the connection moved on
  // (a request went to a worker, or a fault is being answered).
  bool Parse(Conn& c) {
    size_t skip = 0;  // empty lines before a request are allowed
    while (skip + 1 < c.in.size() && c.in[skip] == '\r' && c.in[skip + 1] == '\n') skip += 2;
    size_t end = c.in.find("\r\n\r\n", skip);
    size_t lineEnd = c.in.find("\r\n", skip);
    size_t lineLength = (lineEnd == std::string::npos ? c.in.size() : lineEnd) - skip;
    if (lineLength > HttpFront::kMaxRequestLine)
      return Refuse(c, 414, "The request line is longer than " + std::to_string(HttpFront::kMaxRequestLine) + " bytes");
    if ((end == std::string::npos && c.in.size() > HttpFront::kMaxHead) ||
        (end != std::string::npos && end + 4 - skip > HttpFront::kMaxHead))
      return Refuse(c, 431, "The request head is longer than " + std::to_string(HttpFront::kMaxHead) + " bytes");
    if (end == std::string::npos) {
      if (c.in.size() > skip && c.in.find('\n', skip) != std::string::npos && lineEnd == std::string::npos)
        return Refuse(c, 400, "Lines must end in CR LF");
      return false;
    }
    std::string_view head(c.in.data() + skip, end - skip);
    std::string_view line = head.substr(0, head.find("\r\n"));
    size_t s1 = line.find(' '), s2 = line.rfind(' ');
    if (s1 == std::string_view::npos || s1 == s2 || s1 == 0 || s2 == s1 + 1)
      return Refuse(c, 400, "The request line must be METHOD TARGET HTTP/1.1");
    std::string_view method = line.substr(0, s1), target = line.substr(s1 + 1, s2 - s1 - 1),
                     version = line.substr(s2 + 1);
    if (version.substr(0, 5) != "HTTP/") return Refuse(c, 400, "The request line must be METHOD TARGET HTTP/1.1");
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return Refuse(c, 505, "Only HTTP/1.1 and 1.0 are served");
    if (target.find_first_of(" \t") != std::string_view::npos || target.empty() || target[0] != '/')
      return Refuse(c, 400, "The request target must be a path");
    bool keepAlive = version == "HTTP/1.1", body = false;
    c.allowedOrigin.clear();
    size_t at = line.size() + 2;
    while (at < head.size()) {
      size_t next = head.find("\r\n", at);
      if (next == std::string_view::npos) next = head.size();
      std::string_view h = head.substr(at, next - at);
      at = next + 2;
      size_t colon = h.find(':');
      if (colon == 0 || colon == std::string_view::npos || h.substr(0, colon).find_first_of(" \t") != std::string_view::npos)
        return Refuse(c, 400, "Malformed header line");
      std::string name(h.substr(0, colon));
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
      std::string_view value = h.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      std::string v(value);
      std::transform(v.begin(), v.end(), v.begin(), [](unsigned char ch) { return std::tolower(ch); });
      if (name == "content-length") {
        if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos)
          return Refuse(c, 400, "Malformed Content-Length");
        if (v.find_first_not_of('0') != std::string::npos) body = true;
      } else if (name == "origin") {
        const auto& allowed = shared.options.allowedOrigins;
        if (std::find(allowed.begin(), allowed.end(), value) != allowed.end()) c.allowedOrigin = std::string(value);
      } else if (name == "transfer-encoding") {
        body = true;
      } else if (name == "connection") {
        if (v.find("close") != std::string::npos) keepAlive = false;
        else if (v.find("keep-alive") != std::string::npos) keepAlive = true;
      }
    }
    if (method != "GET") return Refuse(c, 405, "Only GET is served", "Allow: GET\r\n");
    if (body) return Refuse(c, 413, "These requests carry no body");
    Job job{this, c.fd, c.id, std::string(target), c.client, !keepAlive};
    c.in.erase(0, end + 4);
    std::optional<HttpAnswer> quick;
    if (shared.quick) {
      try {
        quick = shared.quick(job.target, job.client);
      } catch (const std::exception&) {
      }
    }
    if (quick) {
      Prepare(c, *quick, job.close);
      return true;
    }
    c.state = State::Busy;
    Want(c, 0);
    shared.Push(std::move(job));
    return true;
  }
};

void HttpFront::Shared::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(jobsMutex);
      jobsReady.wait(lock, [&] { return stopping.load() || !jobs.empty(); });
      if (jobs.empty()) return;
      job = std::move(jobs.front());
      jobs.pop_front();
    }
    HttpAnswer answer;
    try {
      answer = handler(job.target, job.client);
    } catch (const std::exception&) {
      answer = {500, "The suggestion box failed to answer"};
    }
    job.loop->Post({job.fd, job.id, std::move(answer), job.close});
  }
}

HttpFront::HttpFront(FrontOptions options, HttpHandler handler, QuickHandler quick)
    : options_(std::move(options)), shared_(std::make_shared<Shared>()) {
  shared_->options = options_;
  shared_->handler = std::move(handler);
  shared_->quick = std::move(quick);
}

HttpFront::~HttpFront() { Stop(); }

bool HttpFront::Start(std::string* error) {
  std::signal(SIGPIPE, SIG_IGN);  // a peer gone mid-answer is an error from the write, not a signal
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    if (listenFd_ >= 0) close(listenFd_);
    listenFd_ = -1;
    return false;
  };
  if (!options_.certFile.empty()) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    shared_->tls = ctx;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_RELEASE_BUFFERS);
    if (SSL_CTX_use_certificate_chain_file(ctx, options_.certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, options_.keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(ctx) != 1)
      return fail("the certificate or key could not be loaded");
  }
  addrinfo hints{}, *found = nullptr;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  std::string port = std::to_string(options_.port);
  if (getaddrinfo(options_.host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
    return fail("cannot listen on " + options_.host + ": no such address");
  listenFd_ = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  bool bound = listenFd_ >= 0 && bind(listenFd_, found->ai_addr, found->ai_addrlen) == 0 &&
               listen(listenFd_, 65535) == 0;  // the kernel caps it at net.core.somaxconn
  freeaddrinfo(found);
  if (!bound) return fail("cannot listen on " + options_.host + ":" + port + ": " + std::strerror(errno));
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                                           : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  if (shared_->options.maxConnections <= 0) {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    shared_->options.maxConnections =
        static_cast<int>(std::clamp<rlim_t>(files.rlim_cur > 128 ? files.rlim_cur - 64 : 64, 64, 1000000));
  }
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  int loops = options_.loops > 0 ? options_.loops : static_cast<int>(std::clamp(cores / 4, 1u, 4u));
  int workers = options_.workers > 0 ? options_.workers : static_cast<int>(std::clamp(cores, 4u, 16u));
  for (int i = 0; i < loops; ++i) loops_.push_back(std::make_unique<Loop>(*shared_, listenFd_));
  for (auto& loop : loops_) threads_.emplace_back([l = loop.get()] { l->Run(); });
  for (int i = 0; i < workers; ++i) threads_.emplace_back([s = shared_.get()] { s->Work(); });
  return true;
}

void HttpFront::Stop() {
  if (threads_.empty()) return;
  shared_->stopping = true;
  shared_->jobsReady.notify_all();
  for (auto& loop : loops_) loop->Wake();
  for (auto& t : threads_) t.join();
  threads_.clear();
  loops_.clear();
  if (listenFd_ >= 0) close(listenFd_);
  listenFd_ = -1;
}

}  // namespace suggestion_server
