// What the HTTP requests of both platforms share: which addresses may be asked for, how an
// error answer is put into words, and requests that fail before anything is sent.
#include <cctype>

#include "platform/net/address_text.h"
#include "platform/net/http.h"

namespace ry {

namespace {

using net_text::StartsWithNoCase;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The host of an address after its scheme, or "" when it has none or hides one behind user
// information ("http://127.0.0.1@elsewhere/").
std::string HostOf(const std::string& url, size_t afterScheme) {
  size_t end = url.find_first_of("/?#", afterScheme);
  std::string authority = url.substr(afterScheme, end == std::string::npos ? std::string::npos : end - afterScheme);
  if (authority.empty() || authority.find('@') != std::string::npos) return "";
  if (authority[0] == '[') {
    size_t close = authority.find(']');
    return close == std::string::npos ? "" : Lower(authority.substr(0, close + 1));
  }
  return Lower(authority.substr(0, authority.find(':')));
}

}  // namespace

std::string net_text::ReasonFrom(const std::string& body) {
  std::string line;
  for (char c : body.substr(0, 160)) {
    if (c == '\n' || c == '\r') break;
    line += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line.empty() ? "" : " (" + line + ")";
}

bool Http::IsAllowedAddress(const std::string& url) {
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  if (StartsWithNoCase(url, "https://")) return !HostOf(url, 8).empty();
  if (StartsWithNoCase(url, "http://")) {
    std::string host = HostOf(url, 7);
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
  }
  return false;
}

std::shared_ptr<HttpRequest> Http::Failed(std::string error) {
  auto r = std::make_shared<HttpRequest>("");
  r->error_ = std::move(error);
  r->done_.store(true, std::memory_order_release);
  return r;
}

std::shared_ptr<HttpRequest> Http::RefusedAddress() {
  return Failed("Not a secure web address (https://, or http:// on this machine only)");
}

}  // namespace ry
