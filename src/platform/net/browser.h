// Opening a web address in the system's browser.
//
// The browser is started by the desktop's opener (xdg-open) as a program of its own, given the
// address as its one argument (never through a shell). Whether it found a browser is learnt
// from the opener's exit status when it ends, which may be some frames later: an Opening is
// polled each frame, without waiting, until it says how it went.
#pragma once
#include <functional>
#include <string>

namespace ry {

class Browser {
 public:
  enum class State { Opening, Opened, Failed };

  // One address on its way to the browser. Polling never blocks; a Failed opening has been
  // logged with the reason. An opening dropped while its opener still runs is reaped later.
  class Opening {
   public:
    Opening() = default;
    Opening(Opening&& other) noexcept;
    Opening& operator=(Opening&& other) noexcept;
    Opening(const Opening&) = delete;
    Opening& operator=(const Opening&) = delete;
    ~Opening();

    // Learns whether the opener has ended (and how) and says where the opening stands.
    State Poll();

   private:
    friend class Browser;
    static Opening Done(State state);
    void Release();
    State state_ = State::Failed;
    int pid_ = -1;  // the opener while it runs
    std::string url_;
  };

  // Hands an http:// or https:// address (the scheme in any case, then a host) to the browser.
  // Anything else (another scheme, no host, blanks or control characters) is refused and
  // logged, as is an address this run may not open (SetAllowed) or one no opener could be
  // started for: those come back Failed at once.
  static Opening Open(const std::string& url);
  // Open, then as much of the answer as is known now: true unless it has already failed.
  static bool OpenUrl(const std::string& url);
  // The check Open applies.
  static bool IsWebAddress(const std::string& url);
  // Off: Open opens nothing (not even through a test opener), logs the address and fails.
  // Runs without a window and the monkey turn it off. On by default.
  static void SetAllowed(bool allowed);
  static bool IsAllowed();

  // Tests: while set, Open hands accepted addresses to this function instead of the
  // browser (true: Opened, false: Failed). An empty function restores the browser.
  using Opener = std::function<bool(const std::string& url)>;
  static void SetOpenerForTests(Opener opener);
};

}  // namespace ry
