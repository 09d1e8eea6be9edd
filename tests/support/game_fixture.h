// A headless game scene for behaviour tests: the real physics world, the UI system, a
// main camera with the camera-follow service, and scripted input at 60 frames a second.
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "interaction/camera.h"
#include "interaction/grabber.h"
#include "interaction/input.h"
#include "objects/game_hooks.h"
#include "panels/build_panel.h"
#include "panels/delete_panel.h"
#include "panels/left_panel.h"
#include "platform/camera_follow/camera_follow.h"
#include "platform/core/core.h"
#include "platform/input/input_device.h"
#include "platform/input/scripted_input_backend.h"
#include "platform/physics/physics.h"
#include "platform/render/ortho_camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_system.h"

namespace ry::testing {

struct GameTest : ::testing::Test {
  Scene scene;
  ScriptedInputBackend script;
  OrthoCamera* camera = nullptr;
  int frame = 0;

  GameTest() {
    Time::Reset();
    Random::Seed(1);
    Screen::Set(1280, 720);
    InputDevice::Reset();
    InputDevice::SetWindowSize(1280, 720);
    Renderer::SetHeadless(true);
    Input::ResetStatics();
    Grabber::ResetStatics();
    LeftPanel::CameraToolSelected = LeftPanel::GrabToolSelected = true;
    DeletePanel::IsUsingSelector = false;
    BuildPanel::IsBuilding = false;
    InstallGameHooks();  // as the game does before it builds a scene
    scene.Service<Renderer>();
    scene.Service<UiSystem>();
    script.SetWorldToScreen([this](Vec2 w) { return camera->WorldToScreenPoint({w.x, w.y, 0}).xy(); });
  }
  ~GameTest() override { Time::SetTimeScale(1); }

  // Camera at (0, 0) with a half-height of 5 (one world unit = 72 pixels), Input and Grabber.
  void AddTools() {
    GameObject* cam = scene.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 0, -10});
    camera = cam->AddComponent<OrthoCamera>();
    camera->orthographicSize = 5;
    cam->AddComponent<CameraFollow>();
    cam->AddComponent<Camera>();
    GameObject* tools = scene.CreateObject("Tools");
    tools->AddComponent<Input>();
    tools->AddComponent<Grabber>();
  }
  GameObject* Ground() {
    GameObject* g = scene.CreateObject("Ground");
    g->SetLayer(Layers::kEnvironment);
    g->transform()->SetPosition({0, -4.5f, 0});
    g->AddComponent<BoxCollider2D>()->SetSize({40, 1});
    return g;
  }
  GameObject* Crate(Vec2 at, Vec2 size = {1, 1}, const char* name = "Crate") {
    GameObject* c = scene.CreateObject(name);
    c->transform()->SetPosition({at.x, at.y, 0});
    c->AddComponent<Rigidbody2D>();
    c->AddComponent<BoxCollider2D>()->SetSize(size);
    return c;
  }

  // One frame as the game runs it: input, the interface, the scene.
  void Step() {
    InputDevice::Sample(script);
    scene.Service<UiSystem>().ProcessInput();
    scene.Tick(1.0f / 60.0f);
    ++frame;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  // Schedules for the next frame.
  void Mouse(ScriptEvent::MouseAction a, Vec2 world) {
    script.Add(frame, ScriptEvent::Mouse(a, ScriptPoint::World(world.x, world.y)));
  }
  void MouseScreen(ScriptEvent::MouseAction a, Vec2 screen) {
    script.Add(frame, ScriptEvent::Mouse(a, ScriptPoint::Screen(screen.x, screen.y)));
  }
  void Finger(int id, TouchPhase phase, Vec2 world) {
    script.Add(frame, ScriptEvent::Touch(id, phase, ScriptPoint::World(world.x, world.y)));
  }
  Vec2 ToScreen(Vec2 w) const { return camera->WorldToScreenPoint({w.x, w.y, 0}).xy(); }
};

}  // namespace ry::testing
