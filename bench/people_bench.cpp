// Piles of people on the ground, headless: how the frame time grows with the number of
// people, and how much of a frame the physics step takes. One "name value" per line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "content/assets.h"
#include "content/person.h"
#include "objects/game_hooks.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"

using namespace ry;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
  double meanFrameMs, p99FrameMs, meanPhysicsMs;
};

Figures RunPile(int people, int frames) {
  Time::Reset();
  Random::Seed(7);
  Scene scene;
  scene.Service<Renderer>();
  PhysicsWorld& world = PhysicsWorld::Of(scene);
  GameObject* ground = scene.CreateObject("Ground");
  ground->SetLayer(Layers::kEnvironment);
  ground->transform()->SetPosition({0, -1, 0});
  ground->AddComponent<BoxCollider2D>()->SetSize({200, 2});
  // The same pile at every size: two layers of people side by side, walls close around them.
  int columns = (people + 1) / 2;
  float spacing = 0.8f;
  float halfWidth = columns * spacing * 0.5f + 1.0f;
  for (float side : {-1.0f, 1.0f}) {
    GameObject* wall = scene.CreateObject("Wall");
    wall->SetLayer(Layers::kEnvironment);
    wall->transform()->SetPosition({side * halfWidth, 10, 0});
    wall->AddComponent<BoxCollider2D>()->SetSize({1, 20});
  }
  GameObject* tmpl = content::MakePersonTemplate(scene);
  for (int i = 0; i < people; ++i) {
    float x = -halfWidth + 1.4f + static_cast<float>(i / 2) * spacing;
    float y = 1 + static_cast<float>(i % 2) * 2.2f;
    scene.Instantiate(tmpl, {x, y, 0}, 0);
  }
  std::vector<double> frameMs, physicsMs;
  double physics = 0;
  for (int f = 0; f < frames; ++f) {
    world.ResetStepSeconds();
    auto t0 = Clock::now();
    scene.Tick(1.0f / 60.0f);
    frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    physics += world.stepSeconds() * 1000.0;
    physicsMs.push_back(world.stepSeconds() * 1000.0);
  }
  if (std::getenv("RAGYARD_BENCH_TRACE")) {
    std::vector<std::pair<double, int>> worst;
    for (int f = 0; f < frames; ++f) worst.emplace_back(frameMs[static_cast<size_t>(f)], f);
    std::sort(worst.rbegin(), worst.rend());
    for (int k = 0; k < 6; ++k) std::fprintf(stderr, "  slow frame %d: %.2f ms (physics %.2f)\n", worst[static_cast<size_t>(k)].second,
                   worst[static_cast<size_t>(k)].first, physicsMs[static_cast<size_t>(worst[static_cast<size_t>(k)].second)]);
  }
  std::vector<double> sorted = frameMs;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double v : frameMs) sum += v;
  return {sum / frames, sorted[static_cast<size_t>(0.99 * (frames - 1))], physics / frames};
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::max(60, std::atoi(argv[1])) : 600;
  Log::SetConsoleLevel(LogLevel::Error);
  Renderer::SetHeadless(true);
  content::LoadAssets(content::AssetFolder(), false);
  InstallGameHooks();
  double perPersonAt10 = 0;
  for (int n : {10, 25, 50}) {
    Figures f = RunPile(n, frames);
    std::printf("people%d.frame_mean_ms %.3f\n", n, f.meanFrameMs);
    std::printf("people%d.frame_p99_ms %.3f\n", n, f.p99FrameMs);
    std::printf("people%d.physics_mean_ms %.3f\n", n, f.meanPhysicsMs);
    std::printf("people%d.frame_over_physics %.2f\n", n, f.meanPhysicsMs > 0 ? f.meanFrameMs / f.meanPhysicsMs : 0);
    double perPerson = f.meanFrameMs / n;
    if (n == 10) perPersonAt10 = perPerson;
    if (n == 50) std::printf("people50.per_person_over_people10 %.2f\n", perPerson / perPersonAt10);
  }
  return 0;
}
