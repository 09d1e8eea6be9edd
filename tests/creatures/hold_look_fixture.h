// Look tests of people holding things: a hidden window and the camera on a row of people
// standing on the ground, against the sky.
#pragma once
#include <stb/stb_image_write.h>

#include <memory>
#include <string>

#include "hand_fixture.h"
#include "platform/render/render.h"
#include "support/test_window.h"

namespace ry::testing {

struct HoldLookTest : HoldTest {
  std::unique_ptr<Window> window;

  // False (with the reason) when there is no display to draw on.
  bool OpenWindow(std::string* error) {
    window = OpenHiddenWindow(960, 540, error);
    if (!window) return false;
    Renderer::SetHeadless(false);
    camera->orthographicSize = 2.2f;
    camera->transform()->SetPosition({0, 1.2f, -10});
    camera->backgroundColor = {0.55f, 0.78f, 0.95f, 1};
    return true;
  }
  void Save(const char* path) {
    Image shot = window->ReadPixels();
    stbi_write_png(path, shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4);
  }
  ~HoldLookTest() override { Renderer::SetHeadless(true); }
};

}  // namespace ry::testing
