#include "app/game_loop.h"

#include <SDL.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/fault_report.h"
#include "app/monkey.h"
#include "app/script_recorder.h"
#include "content/assets.h"
#include "content/dump.h"
#include "content/first_scene.h"
#include "panels/save_panel.h"
#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "platform/core/memory.h"
#include "platform/core/stop_request.h"
#include "platform/input/input_device.h"
#include "platform/input/scripted_input_backend.h"
#include "platform/input/sdl_input_backend.h"
#include "platform/net/analytics.h"
#include "platform/net/browser.h"
#include "platform/net/http.h"
#include "platform/prefs/prefs.h"
#include "platform/render/render.h"
#include "platform/ui/ui_query.h"
#include "platform/ui/ui_system.h"
#include "suggestions/suggestion_box.h"

using namespace ry;

namespace app {

namespace {
constexpr float kFixedFrameTime = 1.0f / 60.0f;
constexpr unsigned kAutomationSeed = 12345;
const char* kWindowWidthKey = "Window Width";
const char* kWindowHeightKey = "Window Height";
// A player's frame spends at most this much real time on physics steps: a scene the machine
// cannot keep up with plays slower (down to a few frames a second of play) but stays
// responsive. Runs on the game's own clock run every step, so they replay alike anywhere.
constexpr double kPlayerStepBudgetSeconds = 0.1;

using Clock = std::chrono::steady_clock;

// Asked to stop (SIGTERM, Ctrl+C, see StopRequest): the run ends after the frame in hand,
// as if quit, so it still writes its dump and saves the preferences.

// The data folder of a run: the preference store, the analytics log and the save slots, open
// while this lives. A monkey run without --data-dir gets a throwaway folder that goes with
// the run, so the monkey never reads, writes over or deletes the player's own files.
class DataFolder {
 public:
  explicit DataFolder(const Options& o) {
    if (o.monkey && o.dataDir.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "ragyard-monkey-XXXXXX").string();
      if (mkdtemp(pattern.data())) folder_ = throwaway_ = pattern;
      else Log::Warning("No throwaway data folder for the monkey; preferences, usage events and saving are off this run");
    } else {
      folder_ = o.dataDir.empty() ? Prefs::DefaultFolder() : o.dataDir;
    }
    if (folder_.empty()) return;  // everything stays in memory
    if (!Prefs::Open(folder_)) Log::Warning("Preferences are not available this run (" + folder_ + ")");
    // Usage events stay on this machine, in the data folder; development builds send none.
    Analytics::SetEnabled(!Log::IsDevelopmentBuild());
    Analytics::Open(folder_);
    SavePanel::SavesFolder = (std::filesystem::path(folder_) / "saves").string();
  }
  ~DataFolder() {
    Prefs::Close();
    Analytics::Close();
    SavePanel::SavesFolder.clear();
    std::error_code ec;
    if (!throwaway_.empty()) std::filesystem::remove_all(throwaway_, ec);
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

 private:
  std::string folder_;
  std::string throwaway_;  // the monkey's, removed at the end
};

// One run of the game: opened, played, closed. Members go in reverse order, so the scene
// is cleared (closing panels save their options) before the window and then the data
// folder close; no exit needs clean-up lines.
class Session {
 public:
  explicit Session(const Options& o) : o_(o), data_(o) {}

  // Everything before the first frame; 0, or the exit code to stop with.
  int Open();
  // One frame: commands, input, the scene's tick, drawing. False once the run is over
  // (quit, asked to stop, or --frames reached); the desktop loop and the browser's
  // animation-frame callback both call it.
  bool Step();
  // What is left after the last frame; the exit code.
  int Close();

 private:
  int OpenInput();
  int OpenWindow();
  int OpenRecorder();
  void ReportFaults();
  void BuildScene();
  int LoadSave();
  InputBackend& Input();   // what the frame loop samples: the source, through the recorder if any
  InputBackend& Source();  // the script, the monkey, the real devices or nothing
  void PumpWindowEvents();
  void RunCommands();
  float FrameTime(Clock::time_point frameStart, Clock::time_point last);
  void PaceFrame(Clock::time_point frameStart);
  std::vector<std::string> ReplayHeader() const;

  friend std::string app::CurrentDump();

  const Options& o_;
  DataFolder data_;
  unsigned seed_ = 0;
  bool realTime_ = false;  // a player's session: frames take the time they take
  std::unique_ptr<ScriptedInputBackend> script_;
  std::unique_ptr<Monkey> monkey_;
  std::unique_ptr<SdlInputBackend> sdlInput_;
  ScriptedInputBackend idle_;
  std::unique_ptr<ScriptRecorder> recorder_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<AudioDevice> audio_;
  std::unique_ptr<Scene> scene_;
  UiSystem* ui_ = nullptr;
  long frame_ = 0;
  bool ended_ = false;
  Clock::time_point last_;      // when the previous frame started
  Clock::time_point lastTrim_;  // when the heap last gave free pages back
  bool failed_ = false;
  bool quit_ = false;
};

// The player hears from the main camera: its view decides what sounds where.
void HearFromMainCamera() {
  OrthoCamera* cam = OrthoCamera::Main();
  if (!cam) return;
  AudioListener::SetView(cam->transform()->position().xy(), {cam->halfWidth(), cam->orthographicSize});
}

int Session::Open() {
  const bool automation = o_.headless || o_.frames || !o_.script.empty() || o_.monkey;
  seed_ = o_.seed ? *o_.seed : automation ? kAutomationSeed : static_cast<unsigned>(SDL_GetTicks() ^ 0x5eed);
  Random::Seed(seed_);
  InputDevice::Reset();
  InputDevice::SetMobile(o_.touch);
  // Only a player's own press opens a web page: never a run without a window or the monkey.
  Browser::SetAllowed(!o_.headless && !o_.monkey);
  // The suggestion box talks to a server only when one is given.
  std::string notAServer;
  if (!SuggestionBox::ConfigureFrom(o_.suggestionsUrl, &notAServer)) {
    Log::Error((o_.suggestionsUrl ? "--suggestions-url: " : "RAGYARD_SUGGESTIONS_URL: ") + notAServer);
    return 2;
  }
  HttpSettings http = Http::Settings();
  http.caFile = o_.suggestionsCa;
  Http::SetSettings(http);
  StopRequest::Clear();
  StopRequest::HandleSignals();

  if (int rc = OpenInput()) return rc;
  if (int rc = OpenWindow()) return rc;
  InputDevice::SetWindowSize(Screen::width(), Screen::height());
  audio_ = std::make_unique<AudioDevice>(o_.headless ? AudioOutput::Null : AudioOutput::System);
  if (!o_.recordAudio.empty()) {
    std::string error;
    if (!audio_->StartRecording(o_.recordAudio, &error)) {
      Log::Error("Cannot record the sound: " + error);
      return 1;
    }
  }
  realTime_ = window_ && !script_ && !monkey_ && (!o_.frames || !o_.recordScript.empty());

  if (int rc = OpenRecorder()) return rc;
  ReportFaults();
  BuildScene();
  return LoadSave();
}

// --load: the sandbox of the file in place of the first scene's things, before the first
// frame. A file that is refused ends the run before it starts (the scene stays as it was).
int Session::LoadSave() {
  if (o_.load.empty()) return 0;
  std::vector<SavePanel*> panels = scene_->FindAll<SavePanel>(true);
  std::string message = "this scene has no save panel";
  if (panels.empty() || !panels.front()->LoadFile(o_.load, &message)) {
    Log::Error("--load: " + message);
    return 2;
  }
  Log::Info(message);
  return 0;
}

// The monkey's input (--monkey-script) or the session's (--record-script), written as it is played.
int Session::OpenRecorder() {
  const std::string& recordTo = o_.monkey ? o_.monkeyScript : o_.recordScript;
  if (recordTo.empty()) return 0;
  std::error_code ec;
  if (!o_.script.empty() && std::filesystem::equivalent(o_.script, recordTo, ec)) {
    Log::Error(recordTo + ": recording would write over the script being played; record to another file");
    return 2;
  }
  recorder_ = std::make_unique<ScriptRecorder>(Source());
  std::string error;
  if (!recorder_->Open(recordTo, ReplayHeader(), &error)) {
    Log::Error(error);
    return 2;
  }
  return 0;
}

// A crash names its frame, the monkey's seed and where the input so far is.
void Session::ReportFaults() {
  std::string context = o_.monkey ? "monkey seed " + std::to_string(*o_.monkey) : std::string();
  if (recorder_) context += (context.empty() ? "" : "; ") + std::string("input so far in ") + recorder_->path();
  FaultReport::Install(context);
  if (o_.monkey) {
    std::printf("monkey seed %u\n", *o_.monkey);
    std::fflush(stdout);
  }
}

int Session::OpenInput() {
  if (o_.monkey) {
    monkey_ = std::make_unique<Monkey>(*o_.monkey);
    monkey_->SetTouchFirst(o_.touch);
    monkey_->SetSpared(o_.monkeySpare);
  }
  if (!o_.script.empty()) {
    script_ = std::make_unique<ScriptedInputBackend>();
    std::string error;
    if (!script_->LoadJsonLines(o_.script, &error)) {
      Log::Error(error);
      return 2;
    }
    if (o_.headless && !o_.frames && !script_->Quits()) {
      Log::Error(o_.script + ": the script never quits; end it with a \"quit\" line or give --frames N");
      return 2;
    }
  }
  if (o_.headless && !o_.frames && !script_) {
    Log::Error("--headless needs --frames N or a --script that quits");
    return 2;
  }
  return 0;
}

int Session::OpenWindow() {
  if (o_.headless) {
    Renderer::SetHeadless(true);
    Screen::Set(o_.width, o_.height);
    return 0;
  }
  // Automation gets exactly the size it asked for; a player gets the size they left.
  int width = o_.width, height = o_.height;
  bool sizeGiven = o_.width != 1280 || o_.height != 720 || o_.frames || script_ || monkey_;
  if (!sizeGiven) {
    width = Prefs::GetInt(kWindowWidthKey, width);
    height = Prefs::GetInt(kWindowHeightKey, height);
  }
  WindowOptions wo;
  wo.width = width;
  wo.height = height;
  wo.fullscreen = o_.fullscreen;
  std::string error;
  window_ = Window::Open(wo, &error);
  if (!window_) {
    Log::Error("Cannot open the game window: " + error);
    return 1;
  }
  Renderer::SetHeadless(false);
  if (!script_ && !monkey_) {
    sdlInput_ = std::make_unique<SdlInputBackend>();
    sdlInput_->SetEventHook([this](const SDL_Event& e) { window_->HandleEvent(e); });
#if defined(__EMSCRIPTEN__)
    // A touch device's fingers come as touches only: SDL's mouse made from them would press
    // twice. (The page gives --touch on touch devices; a mouse stays a mouse.)
    if (o_.touch) SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
#else
    if (o_.touch) SdlInputBackend::SetMouseEmulatesTouch(true);
#endif
  }
  return 0;
}

void Session::BuildScene() {
  auto t0 = Clock::now();
  const std::string folder = content::AssetFolder();
  content::AssetLoadResult assets = content::LoadAssets(folder);
  Log::Info("Loaded " + std::to_string(assets.sprites) + " sprites and " + std::to_string(assets.sounds) +
            " sounds from " + folder + " in " +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count()) + " ms");

  scene_ = std::make_unique<Scene>();
  Scene& scene = *scene_;
  scene.Service<Renderer>();  // drawn first; the interface draws on top
  ui_ = &scene.Service<UiSystem>();
  scene.SetBuilder(content::BuildFirstScene);
  scene.SetStepBudget(realTime_ ? kPlayerStepBudgetSeconds : 0);
  scene.Build();
  Time::SetTargetFrameRate(60);
  if (script_) {
    script_->SetWorldToScreen([](Vec2 w) {
      OrthoCamera* cam = OrthoCamera::Main();
      return cam ? cam->WorldToScreenPoint({w.x, w.y, 0}).xy() : w;
    });
    script_->SetUiLocator([&scene](const std::string& name) { return UiQuery::FindElementCenter(name, &scene); });
  }
  if (monkey_) monkey_->SetScene(&scene);
}

// How to play this run's input again, for the top of a recorded script.
std::vector<std::string> Session::ReplayHeader() const {
  std::string flags = o_.headless ? "--headless " : "";
  if (o_.touch) flags += "--touch ";
  flags += "--windowed " + std::to_string(Screen::width()) + " " + std::to_string(Screen::height());
  if (seed_ != kAutomationSeed) flags += " --seed " + std::to_string(seed_);
  std::vector<std::string> header;
  if (o_.monkey) header.push_back("Input of ragyard --monkey " + std::to_string(*o_.monkey));
  else header.push_back("Input recorded from a Ragyard session");
  header.push_back("Replay from a data folder like the one it started with (an empty one for monkey runs):");
  header.push_back("  ragyard " + flags + " --script THIS_FILE");
  header.push_back("A run cut short by a crash ends without a quit line: add --frames N past its last frame.");
  return header;
}

InputBackend& Session::Input() { return recorder_ ? static_cast<InputBackend&>(*recorder_) : Source(); }

InputBackend& Session::Source() {
  if (script_) return *script_;
  if (monkey_) return *monkey_;
  if (sdlInput_) return *sdlInput_;
  return idle_;
}

// A run in a window without the real input still has to answer the window's own events.
void Session::PumpWindowEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    window_->HandleEvent(e);
    if (e.type == SDL_QUIT) quit_ = true;
  }
}

void Session::RunCommands() {
  if (!script_) return;
  for (const ScriptCommand& c : script_->TakeCommands(static_cast<int>(frame_))) {
    switch (c.kind) {
      case ScriptCommand::Kind::Dump:
        if (!content::WriteDump(*scene_, c.file)) failed_ = true;
        break;
      case ScriptCommand::Kind::Screenshot:
        if (window_) window_->RequestScreenshot(c.file);
        else Log::Warning("The script asks for a screenshot, but this run has no window: " + c.file);
        break;
      case ScriptCommand::Kind::Quit:
        quit_ = true;
        break;
    }
  }
}

// Automation runs on a fixed frame time (or the one its script gives), so a script means
// the same on every machine; a player's session takes the time each frame took.
float Session::FrameTime(Clock::time_point frameStart, Clock::time_point last) {
  if (script_) {
    if (std::optional<float> t = script_->TakeFrameTime(static_cast<int>(frame_))) return *t;
  }
  if (realTime_) return std::chrono::duration<float>(frameStart - last).count();
  return kFixedFrameTime;
}

// Vsync paces the frames; without it, wait out the rest of the frame.
void Session::PaceFrame(Clock::time_point frameStart) {
#if defined(__EMSCRIPTEN__)
  (void)frameStart;  // the browser's animation frames pace the page
#else
  if (!realTime_ || Time::targetFrameRate() <= 0) return;
  auto budget = std::chrono::duration<double>(1.0 / Time::targetFrameRate());
  auto spent = Clock::now() - frameStart;
  if (spent < budget * 0.9) std::this_thread::sleep_for(budget * 0.9 - spent);
#endif
}

// Every few seconds of real time the heap's free pages go back to the system, so the
// game's footprint follows what is in the scene rather than its busiest moment.
constexpr auto kTrimEvery = std::chrono::seconds(5);

bool Session::Step() {
  if (ended_) return false;
  if (frame_ == 0) last_ = lastTrim_ = Clock::now();
  auto end = [this] {
    ended_ = true;
    if (window_) Window::ShowWaitingFrame();
    if (recorder_) recorder_->End(static_cast<int>(frame_));
    return false;
  };
  if (o_.frames && frame_ >= *o_.frames) return end();
  Scene& scene = *scene_;
  FaultReport::SetFrame(frame_);
  auto frameStart = Clock::now();
  RunCommands();
  if (StopRequest::Asked()) {
    Log::Info("Asked to stop at frame " + std::to_string(frame_));
    return end();
  }
  if (quit_) return end();
  if (window_ && !sdlInput_) PumpWindowEvents();
  InputDevice::Sample(Input());
  if (monkey_) {
    for (const std::string& note : monkey_->TakeNotes())
      if (recorder_) recorder_->Note(note);
  }
  if (InputDevice::QuitRequested() || quit_) return end();
  ui_->ProcessInput();
  if (window_ && InputDevice::GetKeyDown("F11")) window_->ToggleFullscreen();

  float dt = FrameTime(frameStart, last_);
  last_ = frameStart;
  if (recorder_) recorder_->FrameTime(dt);
  scene.Tick(dt);
  if (scene.quitRequested()) quit_ = true;  // Ctrl+Q: this frame is the last
  HearFromMainCamera();
  audio_->Update(dt);

  if (window_) {
    bool lastFrame = o_.frames && frame_ + 1 == *o_.frames;
    if (lastFrame && !o_.screenshot.empty()) {
      std::string error;
      if (!window_->SaveScreenshot(o_.screenshot, &error)) {
        Log::Error("Cannot save the screenshot: " + error);
        failed_ = true;
      }
    }
    // Shown when the next frame starts drawing: the GPU finishes this one meanwhile.
    window_->PresentBeforeNextDrawing();
    PaceFrame(frameStart);
  }
  Prefs::FlushIfDirty();
  if (frameStart - lastTrim_ >= kTrimEvery) {
    Memory::ReturnUnused();
    lastTrim_ = frameStart;
  }
  // Runs on the game's own clock (headless, scripted) wait for the network at the end of a
  // frame, so an answer always arrives in the frame after its request: the same script
  // plays the same frames however fast the server is.
  if (!realTime_) Http::WaitForPending(Http::Settings().totalTimeoutMs);
  ++frame_;
  return true;
}

int Session::Close() {
  Http::Shutdown();  // requests still out are abandoned
  if (!o_.dump.empty() && !content::WriteDump(*scene_, o_.dump)) failed_ = true;
  if (window_ && !window_->fullscreen() && realTime_ && !o_.frames) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_->sdlWindow(), &w, &h);
    if (w > 0 && h > 0) {
      Prefs::SetInt(kWindowWidthKey, w);
      Prefs::SetInt(kWindowHeightKey, h);
    }
  }
  if (o_.monkey) std::printf("monkey seed %u: %ld frames, no fault\n", *o_.monkey, frame_);
  return failed_ ? 1 : 0;
}

#if defined(__EMSCRIPTEN__)
// The page's one session: it lives as long as the page, driven by animation frames.
Session* pageSession = nullptr;
int pageExitCode = -1;

void PageFrame(void*) {
  if (pageSession->Step()) return;
  emscripten_cancel_main_loop();
  pageExitCode = pageSession->Close();
  delete pageSession;  // saves the options, closes the data folder (and persists it)
  pageSession = nullptr;
  EM_ASM({ if (Module.gameEnded) Module.gameEnded($0); }, pageExitCode);
}
#endif

}  // namespace

std::string CurrentDump() {
#if defined(__EMSCRIPTEN__)
  if (!pageSession || !pageSession->scene_) return "";
  return content::DumpScene(*pageSession->scene_).dump();
#else
  return "";
#endif
}

int Run(const Options& o) {
#if defined(__EMSCRIPTEN__)
  static Options pageOptions;  // outlives main(), which the main loop leaves behind
  pageOptions = o;
  pageSession = new Session(pageOptions);
  if (int rc = pageSession->Open()) {
    delete pageSession;
    pageSession = nullptr;
    return rc;
  }
  EM_ASM({ if (Module.gameStarted) Module.gameStarted(); });
  emscripten_set_main_loop_arg(PageFrame, nullptr, 0, true);  // never returns
  return 0;
#else
  Session session(o);
  if (int rc = session.Open()) return rc;
  while (session.Step()) {
  }
  return session.Close();
#endif
}

}  // namespace app

#if defined(__EMSCRIPTEN__)
// For the page's script: the --dump JSON of the scene as it is now ("" before the game runs).
extern "C" EMSCRIPTEN_KEEPALIVE const char* ragyard_dump() {
  static std::string text;
  text = app::CurrentDump();
  return text.c_str();
}
#endif

