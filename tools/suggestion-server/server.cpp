/*
 * Answers the suggestion box's GET requests over HTTP or HTTPS. Start binds the port and runs the
 * listener on its own thread; the route handler copies the query and passes it with the peer
 * address to Handle. Handle applies the rate limit, picks an action from the exact set of query
 * names, checks the values and calls the storage, turning exceptions into a 500. Handlers can run
 * on several threads at once, so the rate buckets have their own mutex and the storage must do its
 * own locking. Stop ends the listener and joins the thread before the HTTP object is destroyed.
 */
#include "server.h"

#include <httplib.h>

#include <charconv>
#include <optional>

namespace suggestion_server {

namespace {

// The entire string must be consumed: "-1" gives -1, while "12a", " 1", "+1" and the out-of-range
// "2147483648" give nothing.
std::optional<int> WholeNumber(const std::string& s) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Counts the characters of valid UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF); -1 when the text is not valid UTF-8 or holds a control character.
int CheckedCharacters(const std::string& s, bool lineBreaksAllowed) {
  int count = 0;
  for (size_t i = 0; i < s.size(); ++count) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if ((c < 0x20 && !(lineBreaksAllowed && (c == '\n' || c == '\t' || c == '\r'))) || c == 0x7f) return -1;
      ++i;
      continue;
    }
    // The lead byte tells how many bytes follow. Continuation bytes and 0xC0 and 0xC1, which could
    // only start overlong forms, fall through to 0 and are refused.
    size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : 0;
    if (extra == 0 || c > 0xF4 || i + extra >= s.size()) return -1;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes. For C3
    // A9, 0xC3 gives 3, and (3 << 6) | 0x29 is 0xE9, one character.
    char32_t cp = c & (0x3F >> extra);
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return -1;
      cp = (cp << 6) | (b & 0x3F);
    }
    // The length is compared with the value to refuse overlong forms, such as a three-byte
    // sequence for a value below 0x800.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return -1;
    if (cp >= 0x80 && cp < 0xA0) return -1;  // C1 controls
    i += extra + 1;
  }
  return count;
}

bool Blank(const std::string& s) {
  return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

bool IsLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

Server::Server(std::unique_ptr<Storage> storage, ServerOptions options)
    : storage_(std::move(storage)), options_(std::move(options)) {}

Server::~Server() { Stop(); }

std::string Server::BaseUrl() const {
  std::string host = options_.host.find(':') != std::string::npos ? "[" + options_.host + "]" : options_.host;
  return std::string(options_.plain ? "http://" : "https://") + host + ":" + std::to_string(port_) + "/";
}

std::string Server::CheckText(const std::string& raw, const char* what, int maxCharacters, bool lineBreaksAllowed,
                              std::string* error) {
  std::string value = raw;
  // Only one outer pair is removed, and a lone quote stays because the size must be at least 2. An
  // input of two quotes becomes empty and is refused as blank, so an accepted value is never ""
  // and callers can use "" as the failure sign.
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') value = value.substr(1, value.size() - 2);
  int characters = CheckedCharacters(value, lineBreaksAllowed);
  std::string why;
  if (characters < 0) why = std::string("The ") + what + " must be UTF-8 text without control characters";
  else if (Blank(value)) why = std::string("The ") + what + " is empty";
  else if (characters > maxCharacters)
    why = std::string("The ") + what + " is longer than " + std::to_string(maxCharacters) + " characters";
  else if (value.find("<br>") != std::string::npos) why = std::string("The ") + what + " may not contain <br>";
  if (!why.empty()) {
    if (error) *error = why;
    return "";
  }
  return value;
}

// A token bucket per client: each accepted request costs one token, and tokens return with time up
// to the burst. With 120 requests per minute and a burst of 40, 2 tokens return per second and an
// empty bucket is full after 20 seconds.
bool Server::Allow(const std::string& client) {
  if (options_.requestsPerMinute <= 0) return true;
  const auto now = std::chrono::steady_clock::now();
  const double perSecond = options_.requestsPerMinute / 60.0;
  const double burst = std::max(1, options_.burst);
  std::lock_guard lock(rateMutex_);
  if (buckets_.size() > 100000) {  // forget addresses whose buckets have filled up again
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      double seconds = std::chrono::duration<double>(now - it->second.at).count();
      // Dropping a full bucket loses nothing, since a returning client would get a new one holding
      // the same burst.
      it = it->second.tokens + seconds * perSecond >= burst ? buckets_.erase(it) : std::next(it);
    }
  }
  // An existing bucket is left as it is; only a new client starts with the full burst.
  auto [it, fresh] = buckets_.try_emplace(client, Bucket{burst, now});
  Bucket& b = it->second;
  if (!fresh) {
    double seconds = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(burst, b.tokens + seconds * perSecond);
    b.at = now;
  }
  // A refused request costs no token, but the fraction earned so far has been stored above, so
  // frequent retries don't stop the refill.
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

Answer Server::List() {
  std::string body = kHeader;
  for (const Idea& idea : storage_->List()) {
    body += "<br><br>";
    body += std::to_string(idea.id) + "<br>" + idea.title + "<br>" + idea.description + "<br>" +
            std::to_string(idea.score);
  }
  return {200, body};
}

Answer Server::Handle(const std::multimap<std::string, std::string>& query, const std::string& client) {
  // Checked before anything else, so a refused request does no storage work and malformed queries
  // also use up tokens.
  if (!Allow(client)) return {429, "Too many requests: try again in a minute"};
  // True when the query holds exactly these names, once each. Two values under "id" match the size
  // of {"id", "vote"} but fail the count, so the find calls below can't meet a missing or
  // ambiguous name.
  auto only = [&](std::initializer_list<const char*> names) {
    if (query.size() != names.size()) return false;
    for (const char* n : names)
      if (query.count(n) != 1) return false;
    return true;
  };
  try {
    if (query.empty()) return List();
    if (only({"suggestion", "description"})) {
      std::string error;
      std::string title = CheckText(query.find("suggestion")->second, "title", kMaxTitleCharacters, false, &error);
      if (title.empty()) return {400, error};
      std::string description =
          CheckText(query.find("description")->second, "description", kMaxDescriptionCharacters, true, &error);
      if (description.empty()) return {400, error};
      int id = storage_->Add(title, description);
      return {200, "Added " + std::to_string(id)};
    }
    if (only({"id", "vote"})) {
      std::optional<int> id = WholeNumber(query.find("id")->second);
      std::optional<int> vote = WholeNumber(query.find("vote")->second);
      if (!id) return {400, "The id must be a whole number"};
      if (!vote || (*vote != 1 && *vote != -1)) return {400, "The vote must be 1 or -1"};
      // The client address serves as the voter key, so clients sharing an address share one vote
      // per idea.
      switch (storage_->Vote(*id, client, *vote)) {
        case VoteResult::Counted: return {200, "Voted"};
        case VoteResult::AlreadyVoted: return {200, "Already voted"};
        case VoteResult::NoSuchIdea: return {404, "There is no idea " + std::to_string(*id)};
      }
    }
    return {400, "Expected no query, suggestion and description, or id and vote"};
  } catch (const std::exception& e) {
    // The detail goes to the server's log only; the client gets a general message.
    fprintf(stderr, "suggestion-server: %s\n", e.what());
    return {500, "The suggestion box could not reach its storage"};
  }
}

bool Server::Start(std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (options_.plain) {
    if (!IsLoopbackHost(options_.host)) return fail("plain HTTP is only served on a loopback address (127.0.0.1, ::1)");
    http_ = std::make_unique<httplib::Server>();
  } else {
    if (options_.certFile.empty() || options_.keyFile.empty()) return fail("HTTPS needs --cert and --key");
    auto tls = std::make_unique<httplib::SSLServer>(options_.certFile.c_str(), options_.keyFile.c_str());
    if (!tls->is_valid()) return fail("the certificate or key could not be loaded");
    http_ = std::move(tls);
  }
  http_->set_read_timeout(5, 0);
  http_->set_write_timeout(5, 0);
  http_->set_keep_alive_max_count(100);
  http_->set_tcp_nodelay(true);  // small answers: no waiting on the peer's delayed acknowledgement
  // The handler captures this, so the Server must stay in place until the listener thread has been
  // joined.
  http_->Get("/suggestion_box.php", [this](const httplib::Request& req, httplib::Response& res) {
    std::multimap<std::string, std::string> query(req.params.begin(), req.params.end());
    Answer a = Handle(query, req.remote_addr);
    res.status = a.status;
    res.set_content(a.body, "text/html; charset=utf-8");
  });
  // httplib also calls this for error statuses set by the route, so the test for an empty body
  // keeps Handle's own 400, 404, 429 and 500 texts.
  http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) res.set_content("Not found", "text/plain");
  });
  if (options_.port == 0) {
    port_ = http_->bind_to_any_port(options_.host);
    if (port_ <= 0) return fail("cannot listen on " + options_.host);
  } else {
    if (!http_->bind_to_port(options_.host, options_.port))
      return fail("cannot listen on " + options_.host + ":" + std::to_string(options_.port));
    port_ = options_.port;
  }
  // Binding is already done at this point, which lets Start report a taken port to its caller and
  // makes port_ known before the thread runs.
  thread_ = std::thread([this] { http_->listen_after_bind(); });
  // Answering before Start returns; also, a stop() before the loop runs would be missed.
  for (int i = 0; i < 2000 && !http_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

// The order matters: stop() makes the listen call return, join waits for it, and only then may the
// object the thread was using go. A repeated call finds nothing to do, so the destructor can
// follow an explicit Stop.
void Server::Stop() {
  if (http_) http_->stop();
  if (thread_.joinable()) thread_.join();
  http_.reset();
}

}  // namespace suggestion_server
