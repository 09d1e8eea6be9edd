// Text checks the web address code shares (the HTTP requests and the browser opener).
#pragma once
#include <cctype>
#include <string>

namespace ry::net_text {

// Whether `s` starts with `prefix` (lower case), whatever the case of `s`: "HTTPS://" is https.
inline bool StartsWithNoCase(const std::string& s, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// " (<the first line of an error answer>)", printable and at most 160 bytes; "" when empty.
std::string ReasonFrom(const std::string& body);

}  // namespace ry::net_text
