// Saving and loading a big sandbox, headless: 100 people (every third with a torn-off arm,
// bleeding) and 100 crates. How long capturing, writing, reading and putting it back take,
// and how large the file is. One "name value" per line.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench_ground.h"
#include "content/assets.h"
#include "content/catalogue.h"
#include "content/save_file.h"
#include "content/save_scene.h"
#include "creatures/body_part.h"
#include "objects/game_hooks.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"

using namespace ry;
using Clock = std::chrono::steady_clock;

namespace {
double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }
}  // namespace

int main() {
  Log::SetConsoleLevel(LogLevel::Error);
  Renderer::SetHeadless(true);
  content::LoadAssets(content::AssetFolder(), false);
  InstallGameHooks();
  Time::Reset();
  Random::Seed(7);
  Scene scene;
  scene.Service<Renderer>();
  bench::AddGround(scene, 400);
  content::Catalogue catalogue = content::BuildCatalogue(scene);
  for (int i = 0; i < 100; ++i) {
    GameObject* p = scene.Instantiate(catalogue.Template("Person"), {-150.0f + 3.0f * static_cast<float>(i), 1, 0}, 0);
    if (i % 3 == 0)
      for (BodyPart* part : p->GetComponentsInChildren<BodyPart>())
        if (part->name() == "Front Upper Arm") part->TearOff();
    scene.Instantiate(catalogue.Template("Crate"), {-150.0f + 3.0f * static_cast<float>(i) + 1.5f, 0, 0}, 0);
  }
  for (int f = 0; f < 60; ++f) scene.Tick(1.0f / 60.0f);

  auto t0 = Clock::now();
  content::SaveData data = content::CaptureScene(scene, catalogue);
  double capture = Ms(t0);
  t0 = Clock::now();
  std::string text = content::SerialiseSave(data);
  double write = Ms(t0);
  t0 = Clock::now();
  content::SaveData read;
  std::string why;
  if (!content::ParseSave(text, &read, &why)) {
    std::fprintf(stderr, "save.bench: the save was refused: %s\n", why.c_str());
    return 1;
  }
  double parse = Ms(t0);
  t0 = Clock::now();
  content::RestoreScene(scene, catalogue, read);
  scene.Tick(1.0f / 60.0f);  // the load finishes in this frame
  double restore = Ms(t0);
  std::printf("save200.capture_ms %.2f\n", capture);
  std::printf("save200.serialise_ms %.2f\n", write);
  std::printf("save200.file_bytes %zu\n", text.size());
  std::printf("save200.parse_ms %.2f\n", parse);
  std::printf("save200.restore_and_frame_ms %.2f\n", restore);
  return 0;
}
