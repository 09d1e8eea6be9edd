/*
 * Builds the request addresses, turns the server's listing into records and keeps the vote memory
 * in the preference store. A single stored base address feeds every address built here and also
 * decides whether Send goes out at all, so it has to be configured before the first request. The
 * listing is scanned as views into the body, and text is copied only for ideas that are accepted.
 */
#include "suggestions/suggestion_box.h"

#include <charconv>
#include <cstdlib>

#include "platform/core/log.h"
#include "platform/net/http.h"
#include "platform/prefs/prefs.h"

namespace {

std::string& Base() {
  static std::string base;
  return base;
}

// A whole decimal number in 32 bits, with an optional minus sign; nothing else around it.
std::optional<int> ParseInt(std::string_view s) {
  // The longest 32-bit value, -2147483648, has 11 characters, so anything over 12 is turned away
  // before parsing.
  if (s.empty() || s.size() > 12) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Requiring the parse to end at the last byte refuses "12abc", which from_chars alone would read
  // as 12.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// At most `cap` bytes, cut before a UTF-8 continuation byte so no character is split.
std::string Capped(std::string_view s, size_t cap) {
  if (s.size() <= cap) return std::string(s);
  // s is longer than cap here, so s[n] is a valid read. With a cap of 4, "abcé" (5 bytes) has a
  // continuation byte at index 4; n steps back to 3 and "abc" remains.
  size_t n = cap;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return std::string(s.substr(0, n));
}

// Calls `piece` for each part of `text` between occurrences of `sep` (empty parts included)
// until it returns false.
template <class F>
void Split(std::string_view text, std::string_view sep, F&& piece) {
  // sep must not be empty, or start would never advance. Empty text still yields one empty piece.
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    if (!piece(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start))) return;
    if (at == std::string_view::npos) return;
    start = at + sep.size();
  }
}

}  // namespace

bool SuggestionBox::SetBaseUrl(const std::string& base, std::string* whyNot) {
  if (base.empty()) {
    Base().clear();
    return true;
  }
  std::string withSlash = base.back() == '/' ? base : base + "/";
  if (!ry::Http::IsAllowedAddress(withSlash) || withSlash.find_first_of("?#") != std::string::npos) {
    if (whyNot)
      *whyNot = "the suggestion box address must be https://HOST/ (or http:// to 127.0.0.1, localhost or [::1]) "
                "without a query";
    return false;
  }
  // Assigned only after the check has passed, so a refused address leaves the earlier one in
  // force.
  Base() = withSlash;
  return true;
}

const std::string& SuggestionBox::BaseUrl() { return Base(); }

bool SuggestionBox::ConfigureFrom(const std::optional<std::string>& flag, std::string* whyNot) {
  // A flag that is present but empty still wins: it clears the address and the variable is not
  // consulted.
  if (flag) return SetBaseUrl(*flag, whyNot);
  const char* env = std::getenv(kUrlVariable);
  return SetBaseUrl(env ? env : "", whyNot);
}

std::string SuggestionBox::PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // The unsigned type keeps bytes from 0x80 up positive, so the shift gives a valid kHex index:
  // "é" becomes %C3%A9.
  for (unsigned char c : text) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string SuggestionBox::ListUrl() { return BaseUrl() + kScript; }

std::string SuggestionBox::SubmitUrl(const std::string& title, const std::string& description) {
  // Encoding keeps the text inside its own parameter: a title "a&b" is sent as 'a%26b'.
  return ListUrl() + "?suggestion='" + PercentEncode(title) + "'&description='" + PercentEncode(description) + "'";
}

std::string SuggestionBox::VoteUrl(int id, int vote) {
  return ListUrl() + "?id=" + std::to_string(id) + "&vote=" + std::to_string(vote);
}

std::vector<SuggestionData> SuggestionBox::ParseListing(std::string_view body) {
  std::vector<SuggestionData> out;
  if (body.size() > kMaxListingBytes) body = body.substr(0, kMaxListingBytes);
  bool header = true;
  Split(body, "<br><br>", [&](std::string_view piece) {
    if (header) {  // whatever the server says before its first idea
      header = false;
      return true;
    }
    std::string_view fields[4];
    int count = 0;
    // Stops at the fourth field, so "1<br>A<br>B<br>5<br>x" still reads 5 as the score and ignores
    // the rest.
    Split(piece, "<br>", [&](std::string_view f) {
      if (count < 4) fields[count] = f;
      return ++count < 4;
    });
    if (count < 4) return true;
    std::optional<int> id = ParseInt(fields[0]), score = ParseInt(fields[3]);
    if (!id || !score) return true;
    out.push_back({*id, Capped(fields[1], kMaxFieldBytes), Capped(fields[2], kMaxFieldBytes), *score});
    // Checked after the push, so the scan ends as soon as idea number kMaxIdeas is stored.
    return out.size() < kMaxIdeas;
  });
  return out;
}

std::string SuggestionBox::VoteKey(int id) { return kVoteKeyPrefix + std::to_string(id); }

bool SuggestionBox::HasVotedFor(int id) { return ry::Prefs::GetInt(VoteKey(id), 0) == 1; }

void SuggestionBox::RememberVote(int id) { ry::Prefs::SetInt(VoteKey(id), 1); }

std::shared_ptr<ry::HttpRequest> SuggestionBox::Send(const std::string& url) {
  // Without a server the caller still gets a request object, so the error travels the same path as
  // a network failure.
  if (!HasServer()) return ry::Http::Failed(kNoServerText);
  return ry::Http::Get(url);
}

void SuggestionBox::LogResult(const ry::HttpRequest& request) {
  if (!ry::Log::IsDevelopmentBuild() || !request.done()) return;
  if (request.failed()) ry::Log::DevDebug(request.error());
  else ry::Log::DevDebug("PHP Result:\n" + request.body());
}
