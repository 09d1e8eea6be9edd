#include "app/game_loop.h"

#include <SDL.h>

#include <chrono>
#include <memory>
#include <thread>

#include "content/assets.h"
#include "content/dump.h"
#include "content/first_scene.h"
#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "platform/input/input_device.h"
#include "platform/net/analytics.h"
#include "platform/input/scripted_input_backend.h"
#include "platform/input/sdl_input_backend.h"
#include "platform/prefs/prefs.h"
#include "platform/render/render.h"
#include "platform/ui/ui_query.h"
#include "platform/ui/ui_system.h"

using namespace ry;

namespace app {

namespace {
constexpr float kFixedFrameTime = 1.0f / 60.0f;
const char* kWindowWidthKey = "Window Width";
const char* kWindowHeightKey = "Window Height";

using Clock = std::chrono::steady_clock;

// Everything one run needs, torn down in reverse order.
struct Session {
  const Options& options;
  std::unique_ptr<Window> window;
  std::unique_ptr<AudioDevice> audio;
  std::unique_ptr<ScriptedInputBackend> script;
  std::unique_ptr<SdlInputBackend> sdlInput;
  ScriptedInputBackend idle;
  bool failed = false;
  bool quit = false;

  explicit Session(const Options& o) : options(o) {}

  InputBackend& Input() {
    if (script) return *script;
    if (sdlInput) return *sdlInput;
    return idle;
  }

  // A scripted run in a window still has to answer the window's own events.
  void PumpWindowEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      window->HandleEvent(e);
      if (e.type == SDL_QUIT) quit = true;
    }
  }

  void RunCommands(long frame, Scene& scene) {
    if (!script) return;
    for (const ScriptCommand& c : script->TakeCommands(static_cast<int>(frame))) {
      switch (c.kind) {
        case ScriptCommand::Kind::Dump:
          if (!content::WriteDump(scene, c.file)) failed = true;
          break;
        case ScriptCommand::Kind::Screenshot:
          if (window) window->RequestScreenshot(c.file);
          else Log::Warning("The script asks for a screenshot, but this run has no window: " + c.file);
          break;
        case ScriptCommand::Kind::Quit:
          quit = true;
          break;
      }
    }
  }
};

// The player hears from the main camera: its view decides what sounds where.
void HearFromMainCamera() {
  OrthoCamera* cam = OrthoCamera::Main();
  if (!cam) return;
  AudioListener::SetView(cam->transform()->position().xy(), {cam->halfWidth(), cam->orthographicSize});
}

}  // namespace

int Run(const Options& o) {
  Session s(o);
  Random::Seed(o.seed ? *o.seed : (o.headless || o.frames ? 12345u : static_cast<unsigned>(SDL_GetTicks() ^ 0x5eed)));
  InputDevice::Reset();
  InputDevice::SetMobile(o.touch);

  std::string dataDir = o.dataDir.empty() ? Prefs::DefaultFolder() : o.dataDir;
  if (!Prefs::Open(dataDir)) Log::Warning("Preferences are not available this run (" + dataDir + ")");
  // Usage events stay on this machine, in the data folder; development builds send none.
  Analytics::SetEnabled(!Log::IsDevelopmentBuild());
  Analytics::Open(dataDir);

  if (!o.script.empty()) {
    s.script = std::make_unique<ScriptedInputBackend>();
    std::string error;
    if (!s.script->LoadJsonLines(o.script, &error)) {
      Log::Error(error);
      Prefs::Close();
      return 2;
    }
  }
  if (o.headless && !o.frames && !s.script) {
    Log::Error("--headless needs --frames N or a --script that quits");
    Prefs::Close();
    return 2;
  }

  int width = o.width, height = o.height;
  if (o.headless) {
    Renderer::SetHeadless(true);
    Screen::Set(width, height);
  } else {
    // Automation gets exactly the size it asked for; a player gets the size they left.
    bool sizeGiven = o.width != 1280 || o.height != 720 || o.frames || s.script;
    if (!sizeGiven) {
      width = Prefs::GetInt(kWindowWidthKey, width);
      height = Prefs::GetInt(kWindowHeightKey, height);
    }
    WindowOptions wo;
    wo.width = width;
    wo.height = height;
    wo.fullscreen = o.fullscreen;
    std::string error;
    s.window = Window::Open(wo, &error);
    if (!s.window) {
      Log::Error("Cannot open the game window: " + error);
      Prefs::Close();
      return 1;
    }
    Renderer::SetHeadless(false);
    if (!s.script) {
      s.sdlInput = std::make_unique<SdlInputBackend>();
      s.sdlInput->SetEventHook([&s](const SDL_Event& e) { s.window->HandleEvent(e); });
      if (o.touch) SdlInputBackend::SetMouseEmulatesTouch(true);
    }
  }
  InputDevice::SetWindowSize(Screen::width(), Screen::height());
  s.audio = std::make_unique<AudioDevice>(o.headless ? AudioOutput::Null : AudioOutput::System);
  if (!o.recordAudio.empty()) {
    std::string error;
    if (!s.audio->StartRecording(o.recordAudio, &error)) {
      Log::Error("Cannot record the sound: " + error);
      Prefs::Close();
      return 1;
    }
  }

  auto t0 = Clock::now();
  content::AssetLoadResult assets = content::LoadAssets(content::AssetFolder());
  Log::Info("Loaded " + std::to_string(assets.sprites) + " sprites and " + std::to_string(assets.sounds) +
            " sounds in " +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count()) + " ms");

  Scene scene;
  scene.Service<Renderer>();  // drawn first; the interface draws on top
  UiSystem& ui = scene.Service<UiSystem>();
  scene.SetBuilder(content::BuildFirstScene);
  scene.Build();
  Time::SetTargetFrameRate(60);
  if (s.script) {
    s.script->SetWorldToScreen([](Vec2 w) {
      OrthoCamera* cam = OrthoCamera::Main();
      return cam ? cam->WorldToScreenPoint({w.x, w.y, 0}).xy() : w;
    });
    s.script->SetUiLocator([&scene](const std::string& name) { return UiQuery::FindElementCenter(name, &scene); });
  }

  // Automation runs on a fixed frame time, so a script means the same on every machine.
  const bool fixedTime = o.headless || o.frames || s.script;
  auto last = Clock::now();
  long frame = 0;
  for (; !o.frames || frame < *o.frames; ++frame) {
    auto frameStart = Clock::now();
    s.RunCommands(frame, scene);
    if (s.quit) break;
    if (s.window && s.script) s.PumpWindowEvents();
    InputDevice::Sample(s.Input());
    if (InputDevice::QuitRequested() || s.quit) break;
    ui.ProcessInput();
    if (s.window && InputDevice::GetKeyDown("F11")) s.window->ToggleFullscreen();

    float dt = kFixedFrameTime;
    if (!fixedTime) dt = std::chrono::duration<float>(frameStart - last).count();
    last = frameStart;
    scene.Tick(dt);
    HearFromMainCamera();
    s.audio->Update(dt);

    if (s.window) {
      bool lastFrame = o.frames && frame + 1 == *o.frames;
      if (lastFrame && !o.screenshot.empty()) {
        std::string error;
        if (!s.window->SaveScreenshot(o.screenshot, &error)) {
          Log::Error("Cannot save the screenshot: " + error);
          s.failed = true;
        }
      }
      s.window->Present();
      // Vsync paces the frames; without it, wait out the rest of the frame.
      if (!fixedTime && Time::targetFrameRate() > 0) {
        auto budget = std::chrono::duration<double>(1.0 / Time::targetFrameRate());
        auto spent = Clock::now() - frameStart;
        if (spent < budget * 0.9) std::this_thread::sleep_for(budget * 0.9 - spent);
      }
    }
    Prefs::FlushIfDirty();
  }
  if (!o.dump.empty() && !content::WriteDump(scene, o.dump)) s.failed = true;
  if (s.window && !s.window->fullscreen() && !fixedTime) {
    int w = 0, h = 0;
    SDL_GetWindowSize(s.window->sdlWindow(), &w, &h);
    if (w > 0 && h > 0) {
      Prefs::SetInt(kWindowWidthKey, w);
      Prefs::SetInt(kWindowHeightKey, h);
    }
  }
  scene.Clear();  // closing panels save their options
  Prefs::Close();
  Analytics::Close();
  return s.failed ? 1 : 0;
}

}  // namespace app
