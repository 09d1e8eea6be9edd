/*
 * Answers the suggestion box's requests: the listing, a new idea or a vote. HttpFront can pass a
 * target to QuickListing, which answers a plain listing request from memory when it can, or to
 * HandleTarget, which parses the query and lets Handle work on the storage. Both get the page from
 * Listing, which keeps the best-ranked ideas, their texts and the finished page under listMutex_
 * and brings them up to date with the storage's news. Start hands HttpFront its callbacks into the
 * Server, and Stop ends them.
 */
#include "server.h"

#include <charconv>
#include <cstdio>
#include <optional>

namespace suggestion_server {

namespace {

// from_chars takes no spaces and no plus sign, so "-1" passes while "+1", " 1" and "12a" do not; a
// number too big for int sets ec.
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
    // Bytes 0x80 to 0xC1 cannot start a character: they are continuation bytes or would begin an
    // overlong two-byte form. They get 0 and are refused.
    size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : 0;
    if (extra == 0 || c > 0xF4 || i + extra >= s.size()) return -1;
    // The mask keeps the lead byte's own bits: for C3 A9 extra is 1, the mask 0x1F and cp 3, and
    // the loop makes 3 * 64 + 0x29 = 0xE9.
    char32_t cp = c & (0x3F >> extra);
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return -1;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses what the pattern of the bytes alone lets through: E0 80 80 would be 0 written in
    // three bytes, and ED A0 80 is the surrogate D800.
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
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') value = value.substr(1, value.size() - 2);
  int characters = CheckedCharacters(value, lineBreaksAllowed);
  std::string why;
  // The count can be compared with the limit once it is known not to be -1. The br tag is refused
  // because Text puts it between the fields, where one inside a title would shift those after it.
  // Blank texts are refused, which leaves the empty string free to mean failure.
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

// Each client key has a bucket of tokens, refilled for the time passed when a request comes. At
// 120 requests a minute and a burst of 40, a client may send 40 at once and then one every half
// second.
bool Server::Allow(const std::string& client) {
  if (options_.requestsPerMinute <= 0) return true;
  const auto now = std::chrono::steady_clock::now();
  const double perSecond = options_.requestsPerMinute / 60.0;
  const double burst = std::max(1, options_.burst);
  std::lock_guard lock(rateMutex_);
  if (buckets_.size() > 100000) {  // forget addresses whose buckets have filled up again
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      double seconds = std::chrono::duration<double>(now - it->second.at).count();
      // A full bucket is the same as none, since a new one starts full, so forgetting it gives
      // nobody extra requests.
      it = it->second.tokens + seconds * perSecond >= burst ? buckets_.erase(it) : std::next(it);
    }
  }
  auto [it, fresh] = buckets_.try_emplace(ClientKey(client), Bucket{burst, now});
  Bucket& b = it->second;
  if (!fresh) {
    double seconds = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(burst, b.tokens + seconds * perSecond);
    b.at = now;
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

// The score is left out and added by Listing: votes change it, while the cached text stays good.
std::string Server::Text(const Idea& idea) {
  return std::to_string(idea.id) + "<br>" + idea.title + "<br>" + idea.description + "<br>";
}

void Server::Refetch() {
  ranked_.clear();
  scores_.clear();
  for (const Ranked& r : storage_->Ranking(static_cast<int>(kKept))) {
    ranked_.insert(r);
    scores_[r.id] = r.score;
  }
  // Fewer rows than asked for means the storage has no others, so every idea is held; exactly
  // kKept rows may leave more behind.
  whole_ = ranked_.size() < kKept;
  for (auto it = texts_.begin(); it != texts_.end();) it = scores_.count(it->first) ? std::next(it) : texts_.erase(it);
  // Set after the ranking is read, so that an exception there leaves known_ false and the next
  // caller starts over.
  known_ = true;
  listing_.reset();
}

void Server::Apply(const Ranked& change) {
  if (!known_) return;
  if (auto it = scores_.find(change.id); it != scores_.end()) {
    // With PostgreSQL a change made here is told twice, by Mine and by its notification; the
    // second finds the same score and spares the finished listing.
    if (it->second == change.score) return;
    // ranked_ is ordered by score, so the entry has to be removed under its old score before it
    // goes in under the new one.
    ranked_.erase({change.id, it->second});
    scores_.erase(it);
  }
  listing_.reset();
  // Only what ranks among the ideas held is known to be there: an idea that falls below the
  // last one held leaves, one that rises above it comes in.
  if (whole_ || ranked_.empty() || Better()(change, *ranked_.rbegin())) {
    ranked_.insert(change);
    scores_[change.id] = change.score;
  } else {
    // If the last idea held has score 5 and this one fell to 3, ideas with 4 may exist that are
    // not held. Its rank is unknown, so it is left out.
    texts_.erase(change.id);
  }
  if (ranked_.size() > kKept + 500) {
    while (ranked_.size() > kKept) {
      int id = ranked_.rbegin()->id;
      scores_.erase(id);
      texts_.erase(id);
      ranked_.erase(std::prev(ranked_.end()));
    }
    whole_ = false;
  }
  // Ideas that leave can shrink the set below a full listing; the next Listing then has to read
  // the ranking again.
  if (!whole_ && ranked_.size() < static_cast<size_t>(kMaxListed)) known_ = false;
}

// With mayRead false it returns null rather than wait for the lock or fetch ideas from the
// storage. What it has updated by then is kept for the next call, so no change already taken from
// the storage is forgotten.
std::shared_ptr<const std::string> Server::Listing(bool mayRead) {
  std::unique_lock lock(listMutex_, std::defer_lock);
  if (mayRead) lock.lock();
  else if (!lock.try_lock()) return nullptr;
  std::vector<Idea> changes;
  if (storage_->Clears() != knownClears_) {
    knownClears_ = storage_->Clears();
    texts_.clear();
    known_ = false;
  }
  switch (storage_->Changes(&changes, mayRead)) {
    case Storage::News::Told: break;
    case Storage::News::Lost: known_ = false; break;
    case Storage::News::Busy: return nullptr;
  }
  // Read again, the ranking holds the changes told so far, and newer scores than theirs.
  const bool fresh = !known_;
  if (fresh) {
    if (!mayRead) return nullptr;
    Refetch();
  }
  for (const Idea& c : changes) {
    if (!fresh) Apply({c.id, c.score});
    if (!c.title.empty() && scores_.count(c.id)) texts_.try_emplace(c.id, Text(c));
  }
  // Nothing changed it. The page is shared, so an answer still holding an older one keeps it when
  // a new one is made.
  if (listing_) return listing_;
  std::vector<int> missing;
  int n = 0;
  for (auto it = ranked_.begin(); it != ranked_.end() && n < kMaxListed; ++it, ++n)
    if (!texts_.count(it->id)) missing.push_back(it->id);
  if (!missing.empty() && !mayRead) return nullptr;
  for (const Idea& idea : storage_->Get(missing)) texts_[idea.id] = Text(idea);
  std::string body = kHeader;
  n = 0;
  for (auto it = ranked_.begin(); it != ranked_.end() && n < kMaxListed; ++it, ++n) {
    auto text = texts_.find(it->id);
    if (text == texts_.end()) continue;  // gone meanwhile
    std::string score = std::to_string(it->score);
    // 8 is the length of the two br tags added next. It stops instead of skipping, so a long idea
    // is not passed over for shorter ones ranked below it.
    if (body.size() + 8 + text->second.size() + score.size() > kMaxListingBytes) break;
    body += "<br><br>";
    body += text->second;
    body += score;
  }
  listing_ = std::make_shared<const std::string>(std::move(body));
  return listing_;
}

std::optional<Answer> Server::QuickListing(const std::string& target, const std::string& client) {
  if (target != "/suggestion_box.php" && target != "/suggestion_box.php?") return std::nullopt;
  std::shared_ptr<const std::string> listing;
  try {
    listing = Listing(false);
  } catch (const std::exception&) {  // the worker meets it again and answers it
  }
  if (!listing) return std::nullopt;
  // Asked once there is a listing to give: after nullopt the request is left to HandleTarget,
  // where Handle takes the token, and asking earlier would charge it twice.
  if (!Allow(client)) return Answer{429, "Too many requests: try again in a minute", "Retry-After: 60\r\n"};
  return Answer{200, std::move(listing)};
}

bool Server::ParseQuery(std::string_view query, std::multimap<std::string, std::string>* pairs, std::string* error) {
  auto decode = [](std::string_view in, std::string* out) {
    auto hex = [](char c) {
      return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
      if (in[i] == '+') *out += ' ';
      else if (in[i] != '%') *out += in[i];
      else {
        if (i + 2 >= in.size()) return false;
        int hi = hex(in[i + 1]), lo = hex(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        *out += static_cast<char>(hi * 16 + lo);
        i += 2;
      }
    }
    return true;
  };
  pairs->clear();
  if (query.empty()) return true;
  size_t at = 0;
  // The <= lets a trailing & count as an empty pair, which is refused: "a=1&" leaves at equal to
  // the size, 4.
  while (at <= query.size()) {
    // Split before decoding, so that an escaped & or = (%26, %3D) stays part of its name or value.
    size_t amp = query.find('&', at);
    std::string_view pair = query.substr(at, amp == std::string_view::npos ? std::string_view::npos : amp - at);
    size_t eq = pair.find('=');
    std::string name, value;
    if (eq == std::string_view::npos || eq == 0) {
      *error = "Each query pair must be NAME=VALUE";
      return false;
    }
    if (!decode(pair.substr(0, eq), &name) || !decode(pair.substr(eq + 1), &value)) {
      *error = "The query holds a broken percent escape";
      return false;
    }
    pairs->emplace(std::move(name), std::move(value));
    if (amp == std::string_view::npos) break;
    at = amp + 1;
  }
  return true;
}

Answer Server::HandleTarget(const std::string& target, const std::string& client) {
  size_t q = target.find('?');
  if (target.compare(0, q, "/suggestion_box.php") != 0 || (q == std::string::npos && target != "/suggestion_box.php"))
    return {404, "Only /suggestion_box.php is served here"};
  std::multimap<std::string, std::string> query;
  std::string error;
  if (q != std::string::npos && !ParseQuery(std::string_view(target).substr(q + 1), &query, &error)) {
    // Handle is not reached, so a broken query pays its token here.
    if (!Allow(client)) return {429, "Too many requests: try again in a minute"};
    return {400, error};
  }
  return Handle(query, client);
}

Answer Server::Handle(const std::multimap<std::string, std::string>& query, const std::string& client) {
  if (!Allow(client)) return {429, "Too many requests: try again in a minute", "Retry-After: 60\r\n"};
  // The size and the single counts together mean exactly these names: "id=1&id=2" has two pairs
  // but not one id, and falls through to the 400 at the end.
  auto only = [&](std::initializer_list<const char*> names) {
    if (query.size() != names.size()) return false;
    for (const char* n : names)
      if (query.count(n) != 1) return false;
    return true;
  };
  try {
    if (query.empty()) return {200, Listing(true)};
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
      // The client string doubles as the voter, so one client has one vote for each idea.
      switch (storage_->Vote(*id, client, *vote)) {
        case VoteResult::Counted: return {200, "Voted"};
        case VoteResult::AlreadyVoted: return {200, "Already voted"};
        case VoteResult::NoSuchIdea: return {404, "There is no idea " + std::to_string(*id)};
      }
    }
    return {400, "Expected no query, suggestion and description, or id and vote"};
  } catch (const StorageUnavailable& e) {
    fprintf(stderr, "suggestion-server: %s\n", e.what());
    return {503, "The suggestion box's storage is unavailable: try again in a moment", "Retry-After: 5\r\n"};
  } catch (const std::exception& e) {
    fprintf(stderr, "suggestion-server: %s\n", e.what());
    return {500, "The suggestion box's storage failed"};
  }
}

bool Server::Start(std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  FrontOptions front;
  front.host = options_.host;
  front.port = options_.port;
  front.connectionsPerClient = options_.connectionsPerClient;
  front.allowedOrigins = options_.allowedOrigins;
  front.requestSeconds = options_.requestSeconds;
  if (options_.plain) {
    if (!IsLoopbackHost(options_.host)) return fail("plain HTTP is only served on a loopback address (127.0.0.1, ::1)");
  } else {
    if (options_.certFile.empty() || options_.keyFile.empty()) return fail("HTTPS needs --cert and --key");
    front.certFile = options_.certFile;
    front.keyFile = options_.keyFile;
  }
  // The callbacks hold this, so HttpFront must be gone before the Server's members are; the
  // destructor calls Stop for that.
  http_ = std::make_unique<HttpFront>(
      front, [this](const std::string& target, const std::string& client) { return HandleTarget(target, client); },
      [this](const std::string& target, const std::string& client) { return QuickListing(target, client); });
  if (!http_->Start(error)) {
    http_.reset();
    return false;
  }
  port_ = http_->port();
  return true;
}

void Server::Stop() {
  // http_ is null when Start failed or Stop has already run, which makes a repeated Stop harmless,
  // as when main calls it before the destructor does.
  if (http_) http_->Stop();
  http_.reset();
}

}  // namespace suggestion_server
