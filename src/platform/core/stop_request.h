// A request to end the run (SIGTERM, Ctrl+C), safe to make from a signal handler and heard
// inside long work: between physics steps, and in the loops that read files and scripts.
// The run then ends after the frame in hand, as if quit.
#pragma once

namespace ry {

class StopRequest {
 public:
  static void Ask();
  static bool Asked();
  static void Clear();
  // SIGTERM and SIGINT ask to stop. A read blocked on a pipe is interrupted rather than
  // restarted, so a reader waiting for input hears the request too.
  static void HandleSignals();
};

}  // namespace ry
