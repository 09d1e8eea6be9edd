// Explosives going off, headless at 1/60 s a frame: a row of explosive blocks that goes
// off as a ripple among people standing along it, and the frames that follow while the
// people fly, bleed and land, next to the same scene left alone (calm). One "name value"
// per line.
//
//   ry_bench_explosives [frames]    (default 300: five seconds from the first blast)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_ground.h"
#include "content/assets.h"
#include "content/explosives.h"
#include "content/person.h"
#include "objects/explosion.h"
#include "objects/explosive.h"
#include "objects/game_hooks.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"

using namespace ry;
using Clock = std::chrono::steady_clock;

namespace {

// The frame times of `frames` frames after the first block of the row is set off (or,
// `setOff` false, of the same scene left alone).
std::vector<double> Run(int blocks, int people, int frames, bool setOff, int* explosions) {
  Time::Reset();
  Random::Seed(7);
  Scene scene;
  scene.Service<Renderer>();
  bench::AddGround(scene, 200);
  GameObject* person = content::MakePersonTemplate(scene);
  GameObject* block = content::MakeExplosiveBlockTemplate(scene);
  std::vector<Explosive*> row;
  const float spacing = 0.6f, start = -spacing * static_cast<float>(blocks) / 2;
  for (int i = 0; i < blocks; ++i)
    row.push_back(scene.Instantiate(block, {start + spacing * static_cast<float>(i), 0.2f, 0}, 0)->GetComponent<Explosive>());
  for (int i = 0; i < people; ++i)
    scene.Instantiate(person, {start + static_cast<float>(blocks) * spacing * (static_cast<float>(i) + 0.5f) / static_cast<float>(people), 1, 0}, 0);
  for (int f = 0; f < 30; ++f) scene.Tick(1.0f / 60.0f);  // everyone settles
  if (setOff) row.front()->Use();
  std::vector<double> ms;
  for (int f = 0; f < frames; ++f) {
    auto t0 = Clock::now();
    scene.Tick(1.0f / 60.0f);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  *explosions = Explosion::CountIn(scene);
  return ms;
}

double Mean(const std::vector<double>& ms) {
  double mean = 0;
  for (double m : ms) mean += m / static_cast<double>(ms.size());
  return mean;
}

void Chain(int blocks, int people, int frames) {
  int explosions = 0, none = 0;
  const double calm = Mean(Run(blocks, people, frames, false, &none));
  std::vector<double> ms = Run(blocks, people, frames, true, &explosions);
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  const double mean = Mean(ms);
  // The worst second: the one the ripple runs through.
  double worstSecond = 0;
  for (size_t i = 0; i + 60 <= ms.size(); i += 30) {
    double s = 0;
    for (size_t k = i; k < i + 60; ++k) s += ms[k] / 60;
    worstSecond = std::max(worstSecond, s);
  }
  std::string name = "explosives.chain" + std::to_string(blocks) + "_people" + std::to_string(people);
  std::printf("%s.frame_mean_ms %.3f\n", name.c_str(), mean);
  std::printf("%s.frame_p99_ms %.3f\n", name.c_str(), sorted[sorted.size() * 99 / 100]);
  std::printf("%s.frame_max_ms %.3f\n", name.c_str(), sorted.back());
  std::printf("%s.worst_second_frame_mean_ms %.3f\n", name.c_str(), worstSecond);
  std::printf("%s.calm_frame_mean_ms %.3f\n", name.c_str(), calm);
  std::printf("%s.explosions %d\n", name.c_str(), explosions);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::max(60, std::atoi(argv[1])) : 300;
  content::LoadAssets(content::AssetFolder(), false);
  Renderer::SetHeadless(true);
  InstallGameHooks();
  Chain(1, 4, frames);
  Chain(20, 10, frames);
  Chain(20, 30, frames);
  return 0;
}
