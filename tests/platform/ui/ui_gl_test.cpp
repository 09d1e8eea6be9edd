// The UI drawn on a real GL context (a hidden window; under Xvfb in CI). Skipped when no
// display can be opened.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "support/test_window.h"
#include <link.h>

#include <cstdlib>
#include <set>

#include "platform/core/core.h"
#include "platform/input/input_device.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

using namespace ry;

namespace {

TEST(UiDrawing, PanelWithButtonAndLabelIsDrawnOverTheScene) {
  std::string error;
  std::unique_ptr<Window> window = ry::testing::OpenHiddenWindow(640, 360, &error);
  if (!window) GTEST_SKIP() << "no display: " << error;
  Renderer::SetHeadless(false);
  InputDevice::Reset();
  {
    Scene scene;
    GameObject* camGo = scene.CreateObject("Main Camera");
    camGo->transform()->SetPosition({0, 0, -10});
    camGo->AddComponent<OrthoCamera>()->backgroundColor = {0, 0, 0, 1};
    UiSystem& ui = scene.Service<UiSystem>();
    GameObject* canvas = ui::CreateCanvas(scene, "Canvas");
    GameObject* panel = ui::CreatePanel(canvas, "Panel", {0, 0}, {1200, 700});
    ui::CreateButton(panel, "Spawn Button", "Spawn", {0, -120}, {500, 160});
    ui::CreateLabel(panel, "Title", "Ragyard", {0, 200}, {900, 120})->fontSize = 90;
    // The other controls, drawn beside it (their drawing runs, nothing more is checked).
    GameObject* side = ui::CreatePanel(canvas, "Options", {-760, 0}, {360, 1000});
    ui::CreateToggle(side, "Blood", "Blood", {0, 400}, {300, 70})->SetIsOnWithoutNotify(true);
    ui::CreateToggle(side, "Stains", "Stains", {0, 300}, {300, 70});
    ui::CreateSlider(side, "Volume", 0, 1, {0, 200}, {300, 70})->SetValueWithoutNotify(0.6f);
    ui::CreateInputField(side, "Search", "Search", {0, 100}, {300, 70});
    ScrollRect* list = ui::CreateScrollView(side, "List", {0, -250}, {300, 500});
    for (int i = 0; i < 8; ++i)
      ui::CreateButton(list->content->gameObject(), "Row", "Idea " + std::to_string(i), {0, 0}, {0, 90});

    ui.ProcessInput();
    scene.Tick(1.0f / 60);
    ASSERT_TRUE(ui.imguiReady());
    Image img = window->ReadPixels();
    if (const char* out = std::getenv("RAGYARD_UI_SHOT")) img.SavePng(out);
    window->Present();
    ASSERT_EQ(img.width, 640);

    // The panel covers 400 x 233 pixels in the middle; outside it the black background.
    std::set<uint32_t> colours;
    for (int y = 80; y < 280; y += 2)
      for (int x = 130; x < 510; x += 2) {
        auto p = img.At(x, y);
        colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
      }
    EXPECT_GT(colours.size(), 10u) << "the panel area is all one colour";
    auto corner = img.At(5, 5);
    EXPECT_LT(corner[0] + corner[1] + corner[2], 10);
    // The label's white text: some bright pixels in the title's band (y 93..133).
    int bright = 0;
    for (int y = 93; y < 133; ++y)
      for (int x = 170; x < 470; ++x) {
        auto p = img.At(x, y);
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++bright;
      }
    EXPECT_GT(bright, 50);
    EXPECT_GT(scene.Service<Renderer>().stats().imguiDrawCalls, 0);
  }
  Renderer::SetHeadless(true);
}

}  // namespace
