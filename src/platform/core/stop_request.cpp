#include "platform/core/stop_request.h"

#include <csignal>

namespace ry {
namespace {
volatile std::sig_atomic_t g_asked = 0;
void OnSignal(int) { g_asked = 1; }
}  // namespace

void StopRequest::Ask() { g_asked = 1; }
bool StopRequest::Asked() { return g_asked != 0; }
void StopRequest::Clear() { g_asked = 0; }

void StopRequest::HandleSignals() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read returns, and its loop hears the request
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace ry
