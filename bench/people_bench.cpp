// People on the ground, headless: how the frame time grows with the number of people and
// how it compares with the bare Box2D step of the same frames. Two scenes: a pile (two
// layers side by side between walls, bound by contacts) and people standing apart along
// a long ground (bound by the game's own per-person work). One "name value" per line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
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
  double meanFrameMs = 0, p99FrameMs = 0, meanPhysicsMs = 0, meanBox2dMs = 0, meanContinuousMs = 0;
};

enum class Layout { Pile, Spread };

GameObject* Static(Scene& scene, const char* name, Vec2 at, Vec2 size) {
  GameObject* go = scene.CreateObject(name);
  go->SetLayer(Layers::kEnvironment);
  go->transform()->SetPosition({at.x, at.y, 0});
  go->AddComponent<BoxCollider2D>()->SetSize(size);
  return go;
}

Figures Run(Layout layout, int people, int frames) {
  Time::Reset();
  Random::Seed(7);
  Scene scene;
  scene.Service<Renderer>();
  PhysicsWorld& world = PhysicsWorld::Of(scene);
  // The same run with Box2D's continuous phase walking every contact, for comparison.
  if (std::getenv("RAGYARD_BENCH_FULL_SWEEPS")) world.narrowSweeps = false;
  GameObject* tmpl = content::MakePersonTemplate(scene);
  if (layout == Layout::Pile) {
    // The same pile at every size: two layers of people side by side, walls close around them.
    int columns = (people + 1) / 2;
    float spacing = 0.8f;
    float halfWidth = columns * spacing * 0.5f + 1.0f;
    Static(scene, "Ground", {0, -1}, {200, 2});
    for (float side : {-1.0f, 1.0f}) Static(scene, "Wall", {side * halfWidth, 10}, {1, 20});
    for (int i = 0; i < people; ++i) {
      float x = -halfWidth + 1.4f + static_cast<float>(i / 2) * spacing;
      float y = 1 + static_cast<float>(i % 2) * 2.2f;
      scene.Instantiate(tmpl, {x, y, 0}, 0);
    }
  } else {
    // Standing in a row, an arm's length and more apart: no one touches anyone.
    const float spacing = 1.5f;
    float halfWidth = people * spacing * 0.5f + 2.0f;
    Static(scene, "Ground", {0, -1}, {halfWidth * 2, 2});
    for (int i = 0; i < people; ++i) {
      float x = -halfWidth + 2.0f + (static_cast<float>(i) + 0.5f) * spacing;
      scene.Instantiate(tmpl, {x, 1, 0}, 0);
    }
  }
  std::vector<double> frameMs, physicsMs;
  std::vector<b2Profile> profiles;  // Box2D's own account of the frame's last step
  double physics = 0, box2d = 0, continuous = 0;
  for (int f = 0; f < frames; ++f) {
    world.ResetStepSeconds();
    auto t0 = Clock::now();
    scene.Tick(1.0f / 60.0f);
    frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    physics += world.stepSeconds() * 1000.0;
    box2d += world.box2dSeconds() * 1000.0;
    continuous += world.continuousSeconds() * 1000.0;
    physicsMs.push_back(world.stepSeconds() * 1000.0);
    profiles.push_back(world.world().GetProfile());
  }
  if (std::getenv("RAGYARD_BENCH_CENSUS")) {
    int objects = 0, comps = 0;
    std::map<std::string, int> kinds;
    for (GameObject* r : scene.roots())
      r->ForEachInHierarchy([&](GameObject* g) {
        ++objects;
        for (auto& c : g->components()) { ++comps; kinds[c->TypeName()]++; }
      });
    std::fprintf(stderr, "census: %d objects, %d components, proxies %d, tree height %d, quality %.2f\n", objects, comps,
                 world.world().GetProxyCount(), world.world().GetTreeHeight(), world.world().GetTreeQuality());
    for (auto& [k, n] : kinds) std::fprintf(stderr, "  %s %d\n", k.c_str(), n);
  }
  if (std::getenv("RAGYARD_BENCH_TRACE")) {
    std::vector<std::pair<double, int>> worst;
    for (int f = 0; f < frames; ++f) worst.emplace_back(frameMs[static_cast<size_t>(f)], f);
    std::sort(worst.rbegin(), worst.rend());
    for (int k = 0; k < 6; ++k) {
      auto [ms, f] = worst[static_cast<size_t>(k)];
      const b2Profile& p = profiles[static_cast<size_t>(f)];
      std::fprintf(stderr,
                   "  %s%d slow frame %d: %.2f ms (physics %.2f; last step: collide %.1f, solve %.1f, "
                   "continuous %.1f, broad phase %.1f)\n",
                   layout == Layout::Pile ? "pile" : "spread", people, f, ms, physicsMs[static_cast<size_t>(f)],
                   p.collide, p.solve, p.solveTOI, p.broadphase);
    }
  }
  if (std::getenv("RAGYARD_BENCH_TRACE")) {
    for (int f0 = 0; f0 < frames; f0 += 100) {
      double s = 0, b = 0;
      int n = std::min(frames, f0 + 100) - f0;
      for (int f = f0; f < f0 + n; ++f) s += frameMs[static_cast<size_t>(f)], b += physicsMs[static_cast<size_t>(f)];
      std::fprintf(stderr, "  frames %d-%d: mean %.2f ms (physics %.2f)\n", f0, f0 + n - 1, s / n, b / n);
    }
  }
  std::vector<double> sorted = frameMs;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double v : frameMs) sum += v;
  return {sum / frames, sorted[static_cast<size_t>(0.99 * (frames - 1))], physics / frames, box2d / frames, continuous / frames};
}

void Print(const std::string& name, const Figures& f) {
  std::printf("%s.frame_mean_ms %.3f\n", name.c_str(), f.meanFrameMs);
  std::printf("%s.frame_p99_ms %.3f\n", name.c_str(), f.p99FrameMs);
  std::printf("%s.box2d_mean_ms %.3f\n", name.c_str(), f.meanBox2dMs);
  std::printf("%s.continuous_mean_ms %.3f\n", name.c_str(), f.meanContinuousMs);
  std::printf("%s.frame_over_box2d %.2f\n", name.c_str(), f.meanBox2dMs > 0 ? f.meanFrameMs / f.meanBox2dMs : 0);
  std::printf("%s.p99_over_mean %.2f\n", name.c_str(), f.meanFrameMs > 0 ? f.p99FrameMs / f.meanFrameMs : 0);
}

}  // namespace

// Optional arguments: frames per scene (default 600), "pile" or "spread" for one kind only,
// then one size only.
int main(int argc, char** argv) {
  int frames = argc > 1 ? std::max(60, std::atoi(argv[1])) : 600;
  std::string only = argc > 2 ? argv[2] : "";
  int onlySize = argc > 3 ? std::atoi(argv[3]) : 0;  // one size only (profiling)
  auto wanted = [&](int n) { return onlySize == 0 || onlySize == n; };
  Log::SetConsoleLevel(LogLevel::Error);
  Renderer::SetHeadless(true);
  content::LoadAssets(content::AssetFolder(), false);
  InstallGameHooks();
  if (only.empty() || only == "pile") {
    double perPersonAt10 = 0;
    for (int n : {10, 25, 50, 100}) {
      if (!wanted(n)) continue;
      Figures f = Run(Layout::Pile, n, frames);
      Print("pile" + std::to_string(n), f);
      if (n <= 50) {  // the earlier names of the same figures
        std::printf("people%d.frame_mean_ms %.3f\n", n, f.meanFrameMs);
        std::printf("people%d.frame_p99_ms %.3f\n", n, f.p99FrameMs);
        std::printf("people%d.physics_mean_ms %.3f\n", n, f.meanPhysicsMs);
        std::printf("people%d.frame_over_physics %.2f\n", n, f.meanPhysicsMs > 0 ? f.meanFrameMs / f.meanPhysicsMs : 0);
      }
      double perPerson = f.meanFrameMs / n;
      if (n == 10) perPersonAt10 = perPerson;
      if (n == 50) std::printf("people50.per_person_over_people10 %.2f\n", perPerson / perPersonAt10);
    }
  }
  if (only.empty() || only == "spread") {
    double perPersonAt25 = 0;
    for (int n : {25, 50, 100, 200}) {
      if (!wanted(n)) continue;
      Figures f = Run(Layout::Spread, n, frames);
      Print("spread" + std::to_string(n), f);
      double perPerson = f.meanFrameMs / n;
      std::printf("spread%d.frame_per_person_us %.1f\n", n, perPerson * 1000.0);
      if (n == 25) perPersonAt25 = perPerson;
      if (n == 200) std::printf("spread200.per_person_over_spread25 %.2f\n", perPerson / perPersonAt25);
    }
  }
  return 0;
}
