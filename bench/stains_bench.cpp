// Stains on the ground, headless: the frame time of ten people standing among 5,000
// stains against the same scene without them. One "name value" per line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench_ground.h"
#include "content/assets.h"
#include "content/effects.h"
#include "content/person.h"
#include "objects/game_hooks.h"
#include "objects/splatter.h"
#include "options/options_panel.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"

using namespace ry;
using Clock = std::chrono::steady_clock;

namespace {

double MeanFrameMs(int stains, int frames) {
  Time::Reset();
  Random::Seed(7);
  Scene scene;
  scene.Service<Renderer>();
  GameObject* ground = bench::AddGround(scene, 60);
  Splatter* splatter = content::AddSplatter(ground, -10, 60, 2);
  content::EffectTemplates fx = content::MakeEffectTemplates(scene);
  for (int i = 0; i < stains; ++i)
    splatter->AddSplat(fx.stains[static_cast<size_t>(i) % fx.stains.size()], {Random::Range(-25.0f, 25.0f), 0});
  GameObject* person = content::MakePersonTemplate(scene);
  for (int i = 0; i < 10; ++i) scene.Instantiate(person, {-9.0f + 2.0f * static_cast<float>(i), 1, 0}, 0);
  for (int f = 0; f < 60; ++f) scene.Tick(1.0f / 60.0f);  // the people find their feet
  double sum = 0;
  for (int f = 0; f < frames; ++f) {
    auto t0 = Clock::now();
    scene.Tick(1.0f / 60.0f);
    sum += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
  return sum / frames;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::max(60, std::atoi(argv[1])) : 300;
  Log::SetConsoleLevel(LogLevel::Error);
  Renderer::SetHeadless(true);
  content::LoadAssets(content::AssetFolder(), false);
  InstallGameHooks();
  // The stains wait for their cleanup all through the run, as they do in play.
  OptionsPanel::StainRemovingDelay = 1e6f;
  double without = MeanFrameMs(0, frames);
  double with = MeanFrameMs(5000, frames);
  std::printf("stains5000.frame_mean_ms %.3f\n", with);
  std::printf("nostains.frame_mean_ms %.3f\n", without);
  std::printf("stains5000.frame_over_nostains %.2f\n", without > 0 ? with / without : 0);
  return 0;
}
