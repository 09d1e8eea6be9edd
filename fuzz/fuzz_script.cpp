// The script reader against any bytes: it never crashes, hangs or quotes a long excerpt, and
// a script it accepts plays without fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/log.h"
#include "platform/input/input_device.h"
#include "platform/input/scripted_input_backend.h"

using namespace ry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    Log::SetConsoleLevel(static_cast<LogLevel>(static_cast<int>(LogLevel::Error) + 1));  // nothing printed
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  ScriptedInputBackend script;
  std::string error;
  if (!script.AddJsonLines(text, &error, "fuzz")) {
    if (error.size() > 600) std::abort();  // an error quotes an excerpt, never the input
    return 0;
  }
  script.SetWorldToScreen([](Vec2 w) { return Vec2(640 + 40 * w.x, 360 - 40 * w.y); });
  script.SetUiLocator([](const std::string& name) -> std::optional<Vec2> {
    if (name.size() % 2) return Vec2(10, 10);
    return std::nullopt;
  });
  InputState state;
  const int last = std::min(script.LastFrame(), 300);
  for (int f = 0; f <= last + 1; ++f) {
    script.TakeCommands(f);
    script.TakeFrameTime(f);
    state = state.NextFrame();
    script.Sample(state);
  }
  return 0;
}
