// A hidden window for tests that draw, opened once the libraries it loads are pinned for
// the leak checker. Null (with the reason) when there is no display: the test skips.
#pragma once
#include <memory>
#include <string>

#include "platform/render/window.h"
#include "support/pin_libraries.h"

namespace ry::testing {

inline std::unique_ptr<Window> OpenHiddenWindow(int width, int height, std::string* error) {
  WindowOptions o;
  o.width = width;
  o.height = height;
  o.hidden = true;
  o.vsync = false;
  std::unique_ptr<Window> window = Window::Open(o, error);
  PinLoadedLibraries();
  return window;
}

}  // namespace ry::testing
