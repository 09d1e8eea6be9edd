#include "app/fault_report.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define RAGYARD_HAS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RAGYARD_HAS_SANITIZER 1
#endif
#ifdef RAGYARD_HAS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace app {

namespace {
// Stays -1 until the first SetFrame, so a crash while the scene is still loading reads "at frame
// -1".
std::atomic<long> g_frame{-1};
char g_context[512];
bool g_installed = false;

// Only async-signal-safe calls from here on: no allocation, no stdio.
void Put(const char* s) {
  size_t n = std::strlen(s);
  while (n > 0) {
    // A write may take only part of the text; the loop sends the rest and gives up on an error.
    ssize_t w = ::write(STDERR_FILENO, s, n);
    if (w <= 0) return;
    s += w;
    n -= static_cast<size_t>(w);
  }
}

void PutNumber(long v) {
  char buf[24];
  int i = sizeof buf - 1;
  buf[i] = '\0';
  bool negative = v < 0;
  // Negated as unsigned, since the lowest long has no positive counterpart. Digits fill the buffer
  // from its end: -42 stores '2', '4', then '-'.
  unsigned long u = negative ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
  do {
    buf[--i] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u > 0 && i > 1);
  if (negative) buf[--i] = '-';
  Put(buf + i);
}

void Report(const char* what) {
  Put("ragyard: ");
  Put(what);
  Put(" at frame ");
  PutNumber(g_frame.load());
  if (g_context[0]) {
    Put(" (");
    Put(g_context);
    Put(")");
  }
  Put("\n");
}

void OnSignal(int sig) {
  const char* what = sig == SIGSEGV ? "crash (segmentation fault)"
                     : sig == SIGABRT ? "crash (aborted: a failed assertion?)"
                     : sig == SIGFPE  ? "crash (arithmetic fault)"
                     : sig == SIGBUS  ? "crash (bus error)"
                     : sig == SIGILL  ? "crash (illegal instruction)"
                                      : "crash";
  // Printed before the raise below, which takes effect once this handler returns: the signal is
  // blocked while it runs.
  Report(what);
  // Let the default action end the process (and leave a core file where enabled).
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

#ifdef RAGYARD_HAS_SANITIZER
void OnSanitizerDeath() { Report("sanitizer fault"); }
#endif
}  // namespace

void FaultReport::Install(const std::string& context) {
  std::strncpy(g_context, context.c_str(), sizeof g_context - 1);
  g_context[sizeof g_context - 1] = '\0';
  if (g_installed) return;
  g_installed = true;
#if defined(__EMSCRIPTEN__)
  return;  // no signals in the browser: a fault stops the page, and its console tells where
#endif
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
#ifdef RAGYARD_HAS_SANITIZER
  // The sanitizers report memory faults themselves, then call back here.
  __sanitizer_set_death_callback(OnSanitizerDeath);
  for (int sig : {SIGABRT, SIGILL}) sigaction(sig, &sa, nullptr);
#else
  // A stack overflow leaves no stack to report on: the handler gets its own.
#if !defined(__EMSCRIPTEN__)
  static char altStack[64 * 1024];
  stack_t ss{};
  ss.ss_sp = altStack;
  ss.ss_size = sizeof altStack;
  sigaltstack(&ss, nullptr);
#endif
  for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL}) sigaction(sig, &sa, nullptr);
#endif
}

void FaultReport::SetFrame(long frame) { g_frame.store(frame); }

}  // namespace app
