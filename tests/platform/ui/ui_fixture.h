// A headless scene with a UI system, driven frame by frame through scripted input.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/core.h"
#include "platform/input/input_device.h"
#include "platform/input/scripted_input_backend.h"
#include "platform/render/ortho_camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"

namespace ry::test {

using Action = ScriptEvent::MouseAction;

// Each of x, y, w and h is held to the tolerance on its own. A NaN on either side fails, because
// its comparison is false, and the failure text shows both rects.
inline ::testing::AssertionResult RectNear(const UiRect& got, const UiRect& want, float tol = 0.01f) {
  if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol && std::fabs(got.w - want.w) <= tol &&
      std::fabs(got.h - want.h) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rect [" << got.x << ", " << got.y << ", " << got.w << ", " << got.h
                                       << "], expected [" << want.x << ", " << want.y << ", " << want.w << ", "
                                       << want.h << "]";
}

struct UiTest : ::testing::Test {
  // Screen, time, input and headless mode are static state shared between tests, so they are set
  // before the scene and canvas are built on them.
  void SetUp() override {
    Renderer::SetHeadless(true);
    Time::Reset();
    InputDevice::Reset();
    Screen::Set(1920, 1080);  // the reference resolution: one reference pixel per pixel
    InputDevice::SetWindowSize(1920, 1080);
    scene = std::make_unique<Scene>();
    ui = &scene->Service<UiSystem>();
    canvas = ui::CreateCanvas(*scene, "Canvas");
  }
  void TearDown() override {
    scene.reset();
    InputDevice::Reset();
    UiStyle::Current() = UiStyle{};
    Screen::Set(1280, 720);
  }

  // One game frame: input, UI events, the scene's frame.
  void Frame(InputBackend* backend = nullptr) {
    // Input is sampled before ProcessInput so that the UI reacts to this frame's events, and the
    // tick follows so that the scene runs after them. A null backend means the fixture's own
    // script.
    InputDevice::Sample(backend ? *backend : script);
    ui->ProcessInput();
    scene->Tick(1.0f / 60);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Events added at this frame number are picked up by the next Frame() call; several added before
  // that call share the frame.
  int Now() const { return script.NextFrame(); }
  void Mouse(Action a, float x, float y) { script.Add(Now(), ScriptEvent::Mouse(a, ScriptPoint::Screen(x, y))); }
  // Presses and releases over one frame each.
  void ClickAt(Vec2 p) {
    Mouse(Action::Down, p.x, p.y);
    Frame();
    Mouse(Action::Up, p.x, p.y);
    Frame();
  }
  Vec2 CenterOf(Component* c) {
    // Layout runs first so that changes made since the last frame show in the rect.
    ui->Layout();
    return c->GetComponent<RectTransform>()->screenRect().center();
  }
  UiRect RectOf(Component* c) {
    ui->Layout();
    return c->GetComponent<RectTransform>()->screenRect();
  }

  std::unique_ptr<Scene> scene;
  UiSystem* ui = nullptr;
  GameObject* canvas = nullptr;
  ScriptedInputBackend script;
};

}  // namespace ry::test
