// What sound costs a frame: mixing 8 and 32 voices for 1/60 s on the null device (as
// headless runs do), and starting, following and cleaning up one-shot sounds through the
// scene's sound player. Prints "name value" lines.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "objects/audio.h"
#include "platform/audio/audio.h"
#include "platform/core/core.h"

using namespace ry;

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

std::shared_ptr<AudioClip> Noise(float seconds) {
  std::vector<float> s(static_cast<size_t>(seconds * AudioDevice::kSampleRate));
  uint32_t x = 1;
  for (float& v : s) {
    x = x * 1664525u + 1013904223u;
    v = static_cast<float>(x >> 8) / static_cast<float>(1u << 24) - 0.5f;
  }
  return AudioClip::FromSamples("noise", 1, AudioDevice::kSampleRate, std::move(s));
}

// Microseconds of one frame of mixing with `voices` positional voices playing.
double MixFrame(int voices) {
  Scene scene;
  AudioDevice device(AudioOutput::Null);
  auto clip = Noise(2);
  for (int i = 0; i < voices; ++i) {
    GameObject* go = scene.CreateObject("Voice");
    go->transform()->SetPosition({static_cast<float>(i % 9) - 4, 0, 0});
    auto* s = go->AddComponent<AudioSource>();
    s->SetClip(clip);
    s->SetLoop(true);
    s->SetSpatialBlend(1);
    s->Play();
  }
  std::vector<double> t;
  for (int i = 0; i < 600; ++i) {
    auto a = Clock::now();
    device.Update(1.0f / 60);
    t.push_back(std::chrono::duration<double, std::micro>(Clock::now() - a).count());
  }
  return Median(t);
}

// Microseconds per one-shot: started, mixed to its end, cleaned up (20 a frame).
double OneShots() {
  Scene scene;
  AudioDevice device(AudioOutput::Null);
  GameObject* go = scene.CreateObject("Audio");
  auto* audio = go->AddComponent<Audio>();
  audio->_soundsMixer = &AudioMixerGroup::Sounds();
  audio->_group = scene.CreateObject("Sounds", go->transform());
  GameObject* leader = scene.CreateObject("Leader");
  auto clip = Noise(0.1f);
  int made = 0;
  auto a = Clock::now();
  for (int f = 0; f < 600; ++f) {
    for (int i = 0; i < 20; ++i, ++made) audio->MakeSound(clip, {1, 2}, leader, 0.5f, 128, false);
    scene.Tick(1.0f / 60);
    device.Update(1.0f / 60);
  }
  for (int f = 0; f < 20; ++f) {
    scene.Tick(1.0f / 60);
    device.Update(1.0f / 60);
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - a).count() / made;
}

}  // namespace

int main() {
  std::printf("sound.mix8.frame_us %.1f\n", MixFrame(8));
  std::printf("sound.mix32.frame_us %.1f\n", MixFrame(32));
  std::printf("sound.oneshot.us %.2f\n", OneShots());
  return 0;
}
