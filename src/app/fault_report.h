// Says which frame the game was playing when it crashed (a fatal signal, a failed
// assertion, a sanitizer report), with a line of context such as the monkey's seed and
// where its input was written, so the fault can be replayed.
#pragma once
#include <string>

namespace app {

class FaultReport {
 public:
  // Installs the handlers (once) and sets the context line.
  static void Install(const std::string& context);
  // The frame being played; the frame loop sets it at the start of each frame.
  static void SetFrame(long frame);
};

}  // namespace app
