#include "platform/net/browser.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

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

namespace {
// Openers dropped before they ended: reaped as they end, so none is left a zombie.
std::vector<pid_t>& Orphans() {
  static std::vector<pid_t> orphans;
  return orphans;
}

void ReapOrphans() {
  auto& orphans = Orphans();
  std::erase_if(orphans, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

#if !defined(__EMSCRIPTEN__)
// Starts xdg-open on the address, with the signals the game catches or ignores back at their
// defaults; -1 (and the reason in `error`) when it could not be started.
pid_t StartOpener(const std::string& url, std::string& error) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGTERM, SIGINT, SIGPIPE, SIGCHLD}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (failed == 0) return pid;
  error = failed == ENOENT ? "xdg-open is not installed" : "xdg-open could not be started: " + std::string(std::strerror(failed));
  return -1;
}
#endif
}  // namespace

Browser::Opening Browser::Opening::Done(State state) {
  Opening o;
  o.state_ = state;
  return o;
}

Browser::Opening::Opening(Opening&& other) noexcept { *this = std::move(other); }

Browser::Opening& Browser::Opening::operator=(Opening&& other) noexcept {
  if (this == &other) return *this;
  Release();
  state_ = other.state_;
  pid_ = std::exchange(other.pid_, -1);
  url_ = std::move(other.url_);
  other.state_ = State::Failed;
  return *this;
}

Browser::Opening::~Opening() { Release(); }

void Browser::Opening::Release() {
  if (pid_ <= 0) return;
  if (waitpid(pid_, nullptr, WNOHANG) == 0) Orphans().push_back(pid_);
  pid_ = -1;
}

Browser::State Browser::Opening::Poll() {
  ReapOrphans();
  if (pid_ <= 0) return state_;
  int status = 0;
  const pid_t ended = waitpid(pid_, &status, WNOHANG);
  if (ended == 0) return state_;  // still running
  pid_ = -1;
  if (ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return state_ = State::Opened;
  const std::string why = ended < 0                 ? "its end was lost"
                          : WIFEXITED(status)       ? "xdg-open ended with status " + std::to_string(WEXITSTATUS(status))
                          : WIFSIGNALED(status)     ? "xdg-open was stopped by signal " + std::to_string(WTERMSIG(status))
                                                    : "xdg-open failed";
  Log::Warning("Could not open '" + Printable(url_) + "' in the browser: " + why);
  return state_ = State::Failed;
}

Browser::Opening Browser::Open(const std::string& url) {
  if (!IsWebAddress(url)) {
    Log::Warning("Refusing to open '" + Printable(url) + "': not an http(s) web address");
    return Opening::Done(State::Failed);
  }
  if (!Allowed()) {
    Log::Info("Not opening '" + Printable(url) + "': this run opens no browser");
    return Opening::Done(State::Failed);
  }
  if (TestOpener()) return Opening::Done(TestOpener()(url) ? State::Opened : State::Failed);
#if defined(__EMSCRIPTEN__)
  // In the browser: a new tab, cut off from the game's page. The press that asked for it
  // is still fresh, so the popup blocker lets it through; when it does not, say so.
  const bool opened = EM_ASM_INT({ return window.open(UTF8ToString($0), "_blank", "noopener,noreferrer") ? 1 : 0; },
                                 url.c_str());
  // "noopener" hands back no window even when the tab opened; only an exception means no.
  (void)opened;
  return Opening::Done(State::Opened);
#else
  ReapOrphans();
  std::string error;
  const pid_t pid = StartOpener(url, error);
  if (pid < 0) {
    Log::Warning("Could not open '" + Printable(url) + "' in the browser: " + error);
    return Opening::Done(State::Failed);
  }
  Opening o = Opening::Done(State::Opening);
  o.pid_ = pid;
  o.url_ = url;
  return o;
#endif
}

bool Browser::OpenUrl(const std::string& url) { return Open(url).Poll() != State::Failed; }

void Browser::SetAllowed(bool allowed) { Allowed() = allowed; }
bool Browser::IsAllowed() { return Allowed(); }

void Browser::SetOpenerForTests(Opener opener) { TestOpener() = std::move(opener); }

}  // namespace ry
