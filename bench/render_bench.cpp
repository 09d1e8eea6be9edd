// Frame cost of 5,000 sprites against an empty frame, on a real window.
// Prints "name value" lines; skips (with a note on stderr) when no display is available.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/render/gl.h"
#include "platform/render/render.h"

using namespace ry;

namespace {

// Takes its own copy because nth_element reorders it. The list must not be empty; with an even
// count this gives the upper middle value, so for 200 samples the 101st smallest.
double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

struct FrameCost {
  double frameMs;  // scene tick with rendering, finished on the GPU, presented
  double cpuMs;    // the tick alone: collecting, sorting, batching, submitting
};

// Runs 20 more frames than it records. The two medians are taken separately, so they may come from
// different frames.
FrameCost Measure(Scene& scene, Window& window, int frames) {
  std::vector<double> frame, cpu;
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  for (int i = 0; i < frames + 20; ++i) {
    auto t0 = Clock::now();
    scene.Tick(1.0f / 60);
    auto t1 = Clock::now();
    // Waits for the GPU, so drawing still queued counts towards this frame's time and doesn't
    // spill into the next; t1 is taken before it to keep the wait out of cpuMs.
    gl::glFinish();
    window.Present();
    auto t2 = Clock::now();
    if (i < 20) continue;  // warm-up
    frame.push_back(ms(t0, t2));
    cpu.push_back(ms(t0, t1));
  }
  return {Median(frame), Median(cpu)};
}

}  // namespace

int main() {
  WindowOptions o;
  // With vsync on, presenting could wait for the display and hide the cost of the sprites.
  o.vsync = false;
  o.title = "Ragyard render bench";
  std::string err;
  auto window = Window::Open(o, &err);
  if (!window) {
    std::fprintf(stderr, "render bench skipped: %s\n", err.c_str());
    return 0;
  }
  Log::SetConsoleLevel(LogLevel::Warning);
  Scene scene;
  Renderer& renderer = scene.Service<Renderer>();
  GameObject* camObj = scene.CreateObject("Main Camera");
  camObj->SetTag("MainCamera");
  camObj->transform()->SetPosition({0, 0, -10});
  camObj->AddComponent<OrthoCamera>()->orthographicSize = 5;

  const int kFrames = 200;
  // Must run before the sprites are created, as both measurements share this scene.
  FrameCost empty = Measure(scene, *window, kFrames);

  uint32_t seed = 7;
  // The fixed seed gives the same layout every run. Dropping 8 bits leaves 24, which a float holds
  // exactly, so the result is at least 0 and always below 1.
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  const Sprite* sprite = Sprites::Solid("bench.sprite", 16, 16, 255, 255, 255);
  for (int i = 0; i < 5000; ++i) {
    GameObject* go = scene.CreateObject("Sprite");
    go->transform()->SetPosition({next() * 16 - 8, next() * 9 - 4.5f, 0});
    go->transform()->SetRotation(next() * 360);
    go->transform()->SetLocalScale({0.5f, 0.5f, 1});  // stain-sized: measures the batcher more than fill rate
    auto* r = go->AddComponent<SpriteRenderer>(sprite);
    r->color = {next(), next(), next(), 1};
    // Truncation gives orders 0 to 9: 0.97 becomes 9.
    r->sortingOrder = static_cast<int>(next() * 10);
  }
  FrameCost full = Measure(scene, *window, kFrames);

  std::printf("render.empty_frame_ms %.3f\n", empty.frameMs);
  std::printf("render.sprites5000_frame_ms %.3f\n", full.frameMs);
  std::printf("render.sprites5000_cpu_ms %.3f\n", full.cpuMs);
  std::printf("render.sprites5000_over_empty %.2f\n", empty.frameMs > 0 ? full.frameMs / empty.frameMs : 0.0);
  std::printf("render.sprites5000_draw_calls %d\n", renderer.stats().drawCalls);
  return 0;
}
