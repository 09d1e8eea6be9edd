#include "app/game_loop.h"

#include <SDL.h>

#include <chrono>
#include <memory>

#include "content/dump.h"
#include "content/first_scene.h"
#include "platform/core/core.h"
#include "platform/input/input_device.h"
#include "platform/input/scripted_input_backend.h"
#include "platform/input/sdl_input_backend.h"
#include "platform/prefs/prefs.h"

using namespace ry;

namespace app {

namespace {
constexpr float kHeadlessFrameTime = 1.0f / 60.0f;

// Runs the script's commands for this frame; false when the script asks to quit.
bool RunCommands(ScriptedInputBackend* script, long frame, Scene& scene, bool& failed) {
  if (!script) return true;
  for (const ScriptCommand& c : script->TakeCommands(static_cast<int>(frame))) {
    switch (c.kind) {
      case ScriptCommand::Kind::Dump:
        if (!content::WriteDump(scene, c.file)) failed = true;
        break;
      case ScriptCommand::Kind::Screenshot:
        Log::Warning("The script asks for a screenshot, but this run has no window: " + c.file);
        break;
      case ScriptCommand::Kind::Quit:
        return false;
    }
  }
  return true;
}
}  // namespace

int Run(const Options& o) {
  Random::Seed(o.seed ? *o.seed : 12345u);
  Screen::Set(o.width, o.height);
  InputDevice::Reset();
  InputDevice::SetWindowSize(o.width, o.height);
  InputDevice::SetMobile(o.touch);

  std::string dataDir = o.dataDir.empty() ? Prefs::DefaultFolder() : o.dataDir;
  if (!Prefs::Open(dataDir)) Log::Warning("Preferences are not available this run (" + dataDir + ")");

  std::unique_ptr<ScriptedInputBackend> script;
  if (!o.script.empty()) {
    script = std::make_unique<ScriptedInputBackend>();
    std::string error;
    if (!script->LoadJsonLines(o.script, &error)) {
      Log::Error(error);
      Prefs::Close();
      return 2;
    }
  }
  if (o.headless && !o.frames && !script) {
    Log::Error("--headless needs --frames N or a --script that quits");
    Prefs::Close();
    return 2;
  }
  if (!o.headless) {
    Log::Error("Windowed play needs the renderer; run with --headless for now");
    Prefs::Close();
    return 1;
  }

  Scene scene;
  scene.SetBuilder(content::BuildFirstScene);
  scene.Build();
  Time::SetTargetFrameRate(60);

  ScriptedInputBackend idle;
  InputBackend& input = script ? static_cast<InputBackend&>(*script) : idle;
  bool failed = false;
  long frame = 0;
  for (; !o.frames || frame < *o.frames; ++frame) {
    if (!RunCommands(script.get(), frame, scene, failed)) break;
    InputDevice::Sample(input);
    if (InputDevice::QuitRequested()) break;
    scene.Tick(kHeadlessFrameTime);
    Prefs::FlushIfDirty();
  }
  if (!o.dump.empty() && !content::WriteDump(scene, o.dump)) failed = true;
  Prefs::Close();
  return failed ? 1 : 0;
}

}  // namespace app
