// Drawing the playground in a real 1280x720 window (under Xvfb: Mesa's software renderer):
// frame time and draw calls with 10, 30 and 60 people standing, 30 people mid-fling, 30
// people lying wounded, 30 people with one under control in the control panel (its strip of
// live pose previews shown), and the playground without them. Prints "name value" lines; skips (with a note on stderr)
// when no display is available. RAGYARD_BENCH_SHOTS=DIR saves a screenshot of each scene.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "content/assets.h"
#include "content/first_scene.h"
#include "control/control_panel.h"
#include "creatures/human.h"
#include "objects/game_hooks.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/gl.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

using namespace ry;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
  double frameMs = 0, p99Ms = 0, cpuMs = 0, renderMs = 0, collectMs = 0, physicsMs = 0;
  int drawCalls = 0, uiDrawCalls = 0, sprites = 0, masks = 0, maskLayers = 0;
};

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// One frame as the game runs it: the scene's frame, which first shows the frame before
// (waiting for the GPU to finish it), then draws this one and sends it off. The frame time
// is the time from one frame to the next; the CPU time leaves out that wait.
// RAGYARD_BENCH_PRESENT=now shows each frame as soon as it is drawn instead (to compare).
double Frame(Scene& scene, Window& window, double* cpuMs) {
  static const bool presentNow = [] {
    const char* v = std::getenv("RAGYARD_BENCH_PRESENT");
    return v && std::string(v) == "now";
  }();
  auto t0 = Clock::now();
  scene.Tick(1.0f / 60.0f);
  if (presentNow) window.Present();
  else window.PresentBeforeNextDrawing();
  double ms = Ms(t0, Clock::now());
  if (cpuMs) *cpuMs = ms - window.lastSwapMs();
  return ms;
}

const GameObject* PersonTemplate(Scene& scene) {
  for (GameObject* t : scene.templates())
    if (t->name() == "Person") return t;
  return nullptr;
}

// People in rows of at most 30 across the playground between its walls; a second row
// stands on a shelf above the first.
void PlacePeople(Scene& scene, int people) {
  const GameObject* person = PersonTemplate(scene);
  if (!person) return;
  const float left = -content::kWallX + 0.5f, width = 2 * content::kWallX - 1.0f;
  for (int row = 0; row * 30 < people; ++row) {
    int inRow = std::min(30, people - row * 30);
    float floor = row * 5.5f;
    if (row > 0) {
      GameObject* shelf = scene.CreateObject("Shelf");
      shelf->SetLayer(Layers::kEnvironment);
      shelf->transform()->SetPosition({0, floor - 0.25f, 0});
      shelf->AddComponent<BoxCollider2D>()->SetSize({2 * content::kWallX, 0.5f});
    }
    for (int i = 0; i < inRow; ++i) {
      float x = left + (static_cast<float>(i) + 0.5f) * width / static_cast<float>(inRow);
      scene.Instantiate(person, {x, floor + 1, 0}, 0);
    }
  }
}

// Every body of every person thrown up and sideways, as fingers fling them (about a body
// height up, once a second).
void Fling(Scene& scene, uint32_t& seed) {
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (GameObject* root : scene.roots()) {
    if (root->name() != "Person") continue;
    Vec2 v{next() * 6 - 3, 3 + next() * 3};
    for (Rigidbody2D* rb : root->GetComponentsInChildren<Rigidbody2D>()) rb->SetVelocity(v);
  }
}

// Every person thrown at the ground once, hard enough to open wounds.
void Slam(Scene& scene) {
  for (GameObject* root : scene.roots())
    if (root->name() == "Person")
      for (Rigidbody2D* rb : root->GetComponentsInChildren<Rigidbody2D>()) rb->SetVelocity({0, -25});
}

enum class Motion { Standing, Flung, Wounded, Controlled };

// The control panel opened on the first person: the pose strip films every frame it shows.
void TakeControl(Scene& scene) {
  std::vector<ControlPanel*> panels = scene.FindAll<ControlPanel>(true);
  std::vector<Human*> people = scene.FindAll<Human>();
  if (panels.empty() || people.empty()) return;
  panels[0]->gameObject()->SetActive(true);
  panels[0]->Select(people[0]);
}

Figures Measure(Window& window, int people, Motion motion, int frames, const char* shot) {
  const bool fling = motion == Motion::Flung;
  Time::Reset();
  Random::Seed(7);
  Scene scene;
  Renderer& renderer = scene.Service<Renderer>();
  scene.Service<UiSystem>();
  scene.SetBuilder(content::BuildFirstScene);
  scene.Build();
  PlacePeople(scene, people);
  for (int i = 0; i < 90; ++i) Frame(scene, window, nullptr);  // settle: people standing
  if (motion == Motion::Wounded) {
    Slam(scene);
    for (int i = 0; i < 120; ++i) Frame(scene, window, nullptr);  // down, bleeding
  }
  if (motion == Motion::Controlled) {
    TakeControl(scene);
    for (int i = 0; i < 10; ++i) Frame(scene, window, nullptr);
  }
  uint32_t seed = 11;
  std::vector<double> frame, cpu, physics;
  Figures out;
  PhysicsWorld& world = PhysicsWorld::Of(scene);
  for (int i = 0; i < frames; ++i) {
    if (fling && i % 60 == 0) Fling(scene, seed);
    double c = 0;
    world.ResetStepSeconds();
    frame.push_back(Frame(scene, window, &c));
    cpu.push_back(c);
    physics.push_back(world.stepSeconds() * 1000.0);
    out.physicsMs += physics.back() / frames;
    out.drawCalls = std::max(out.drawCalls, renderer.stats().drawCalls);
    out.uiDrawCalls = std::max(out.uiDrawCalls, renderer.stats().imguiDrawCalls);
    out.sprites = std::max(out.sprites, renderer.stats().sprites);
    out.masks = std::max(out.masks, renderer.stats().masks);
    out.maskLayers = std::max(out.maskLayers, renderer.stats().maskLayers);
    out.renderMs += renderer.stats().cpuMs / frames;
    out.collectMs += renderer.stats().collectMs / frames;
  }
  if (const char* dir = std::getenv("RAGYARD_BENCH_SHOTS")) {
    scene.Tick(1.0f / 60.0f);
    window.SaveScreenshot(std::string(dir) + "/" + shot + ".png");
    window.PresentBeforeNextDrawing();
  }
  if (std::getenv("RAGYARD_BENCH_CENSUS")) {
    size_t noSprite = 0, clear = 0, inScene = 0;
    for (SpriteRenderer* r : SpriteRenderer::Live()) {
      if (!r->sprite) ++noSprite;
      else if (r->color.a <= 0) ++clear;
      if (&r->gameObject()->scene() == &scene) ++inScene;
    }
    std::fprintf(stderr, "  %s census: %zu live sprite renderers (%zu in the scene, %zu without a sprite, %zu clear), %zu masks\n",
                 shot, SpriteRenderer::Live().size(), inScene, noSprite, clear, SpriteMask::Live().size());
  }
  if (std::getenv("RAGYARD_BENCH_TRACE")) {
    for (int f0 = 0; f0 < frames; f0 += 60) {
      int n = std::min(frames, f0 + 60) - f0;
      double c = 0, p = 0;
      for (int f = f0; f < f0 + n; ++f) c += cpu[static_cast<size_t>(f)], p += physics[static_cast<size_t>(f)];
      std::fprintf(stderr, "  %s frames %d-%d: cpu %.2f ms (physics %.2f)\n", shot, f0, f0 + n - 1, c / n, p / n);
    }
  }
  double sum = 0;
  for (double v : frame) sum += v;
  out.frameMs = sum / frames;
  std::sort(frame.begin(), frame.end());
  out.p99Ms = frame[static_cast<size_t>(0.99 * (frames - 1))];
  sum = 0;
  for (double v : cpu) sum += v;
  out.cpuMs = sum / frames;
  return out;
}

// RAGYARD_BENCH_SCENES=wounded30,people30 measures only those scenes (for profiling one).
bool Wanted(const std::string& name) {
  const char* only = std::getenv("RAGYARD_BENCH_SCENES");
  if (!only || !*only) return true;
  std::string list = std::string(",") + only + ",";
  return list.find("," + name + ",") != std::string::npos;
}

void Print(const std::string& name, const Figures& f, bool calls) {
  std::printf("window.%s.frame_ms %.3f\n", name.c_str(), f.frameMs);
  std::printf("window.%s.frame_p99_ms %.3f\n", name.c_str(), f.p99Ms);
  std::printf("window.%s.cpu_ms %.3f\n", name.c_str(), f.cpuMs);
  std::printf("window.%s.render_cpu_ms %.3f\n", name.c_str(), f.renderMs);
  std::printf("window.%s.render_collect_ms %.3f\n", name.c_str(), f.collectMs);
  std::printf("window.%s.physics_ms %.3f\n", name.c_str(), f.physicsMs);
  if (!calls) return;
  std::printf("window.%s.draw_calls %d\n", name.c_str(), f.drawCalls);
  std::printf("window.%s.sprites_drawn %d\n", name.c_str(), f.sprites);
  std::printf("window.%s.masks_drawn %d\n", name.c_str(), f.masks);
  std::printf("window.%s.mask_layers %d\n", name.c_str(), f.maskLayers);
}

}  // namespace

// Optional argument: frames measured per scene (default 240).
int main(int argc, char** argv) {
  int frames = argc > 1 ? std::max(30, std::atoi(argv[1])) : 240;
  WindowOptions o;
  o.vsync = false;
  o.title = "Ragyard window bench";
  std::string err;
  auto window = Window::Open(o, &err);
  if (!window) {
    std::fprintf(stderr, "window bench skipped: %s\n", err.c_str());
    return 0;
  }
  Log::SetConsoleLevel(LogLevel::Error);
  Renderer::SetHeadless(false);
  content::LoadAssets(content::AssetFolder(), false);
  InstallGameHooks();

  auto run = [&](const std::string& name, int people, Motion motion) {
    if (Wanted(name)) Print(name, Measure(*window, people, motion, frames, name.c_str()), true);
  };
  run("empty", 0, Motion::Standing);
  for (int n : {10, 30, 60}) run("people" + std::to_string(n), n, Motion::Standing);
  run("fling30", 30, Motion::Flung);
  // Wounds show through masks: the draw calls masks cost.
  run("wounded30", 30, Motion::Wounded);
  // Six pose previews, each a camera filming into its own texture, in turns.
  run("control30", 30, Motion::Controlled);
  return 0;
}
