/*
 * Checks a web address and hands it to the system browser. OpenUrl runs its gates in order: the
 * address must be valid, opening must be allowed, and then a test opener, if set, takes the place
 * of SDL. The switch and the test opener are function-local statics that last for the whole run.
 */
#include "platform/net/browser.h"

#include <SDL.h>

#include <cctype>

#include "platform/core/log.h"
#include "platform/net/address_text.h"

namespace ry {

namespace {
bool& Allowed() {
  static bool allowed = true;
  return allowed;
}

Browser::Opener& TestOpener() {
  static Browser::Opener opener;
  return opener;
}

using net_text::StartsWithNoCase;

// For the log: a refused address may be anything, so show it printable and short.
std::string Printable(const std::string& s) {
  std::string out;
  // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable, though the cut at 200 bytes
  // can split a character.
  for (unsigned char c : s.substr(0, 200)) out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
  if (s.size() > 200) out += "...";
  return out;
}
}  // namespace

bool Browser::IsWebAddress(const std::string& url) {
  size_t rest;
  // `rest` is the index just past the scheme, where the host must begin.
  if (StartsWithNoCase(url, "https://")) rest = 8;
  else if (StartsWithNoCase(url, "http://")) rest = 7;
  else return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;  // blanks and control characters
  // A host must follow: something before the path, query or fragment.
  if (rest >= url.size()) return false;
  char first = url[rest];
  return first != '/' && first != '?' && first != '#';
}

bool Browser::OpenUrl(const std::string& url) {
  if (!IsWebAddress(url)) {
    Log::Warning("Refusing to open '" + Printable(url) + "': not an http(s) web address");
    return false;
  }
  if (!Allowed()) {
    Log::Info("Not opening '" + Printable(url) + "': this run opens no browser");
    return false;
  }
  if (TestOpener()) return TestOpener()(url);
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warning("Could not open '" + Printable(url) + "' in the browser: " + SDL_GetError());
    return false;
  }
  return true;
}

void Browser::SetAllowed(bool allowed) { Allowed() = allowed; }
bool Browser::IsAllowed() { return Allowed(); }

void Browser::SetOpenerForTests(Opener opener) { TestOpener() = std::move(opener); }

}  // namespace ry
