// Opening a web address in the system's browser.
#pragma once
#include <functional>
#include <string>

namespace ry {

class Browser {
 public:
  // Opens an http:// or https:// address (the scheme in any case, then a host) in the
  // browser through SDL. Anything else (another scheme, no host, blanks or control
  // characters) is refused and logged. True when the address was handed over.
  static bool OpenUrl(const std::string& url);
  // The check OpenUrl applies.
  static bool IsWebAddress(const std::string& url);
  // Off: OpenUrl opens nothing (not even through a test opener), logs the address and
  // returns false. Runs without a window and the monkey turn it off. On by default.
  static void SetAllowed(bool allowed);
  static bool IsAllowed();

  // Tests: while set, OpenUrl hands accepted addresses to this function instead of the
  // browser (its result is OpenUrl's). An empty function restores the browser.
  using Opener = std::function<bool(const std::string& url)>;
  static void SetOpenerForTests(Opener opener);
};

}  // namespace ry
