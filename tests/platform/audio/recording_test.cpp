// What the mixer outputs, as a player would hear it and as --record-audio writes it: the
// recording's format and samples, the game clock driving the null device, and a paused game
// holding its sounds without a click.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/core.h"

using namespace ry;

namespace {

// One such frame is 735 sample frames at 44100 Hz.
constexpr float kGameFrame = 1.0f / 60.0f;

// At 441 Hz and 44100 samples a second a period is 100 samples, so sample 25 falls on the crest
// and the measured peak comes close to `level`.
std::shared_ptr<AudioClip> Sine(float seconds, float level, float hz) {
  auto n = static_cast<size_t>(std::lround(seconds * AudioDevice::kSampleRate));
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i)
    s[i] = level * std::sin(2 * 3.14159265f * hz * static_cast<float>(i) / AudioDevice::kSampleRate);
  return AudioClip::FromSamples("sine", 1, AudioDevice::kSampleRate, std::move(s));
}

struct Wav {
  int channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> samples;
};

// Reads the fields at fixed offsets, so it only suits a plain 44-byte header with the data chunk
// straight after the format. A missing or shorter file gives an empty Wav, which then fails the
// caller's checks.
Wav ReadWav(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), {});
  Wav w;
  if (b.size() < 44) return w;
  auto u16 = [&](size_t o) { return static_cast<int>(b[o] | (b[o + 1] << 8)); };
  auto u32 = [&](size_t o) { return static_cast<uint32_t>(b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (b[o + 3] << 24)); };
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(u32(4), b.size() - 8) << "the RIFF size matches the file";
  w.channels = u16(22);
  w.rate = static_cast<int>(u32(24));
  w.bits = u16(34);
  uint32_t data = u32(40);
  EXPECT_EQ(data, b.size() - 44) << "the data size matches the file";
  for (size_t o = 44; o + 1 < b.size(); o += 2) w.samples.push_back(static_cast<int16_t>(u16(o)));
  return w;
}

// Mixer groups and the listener are static, so they are reset to keep one test's settings out of
// the next. Each test makes its own device, because some must destroy it before they read the
// recording.
struct RecordingTest : ::testing::Test {
  void SetUp() override {
    for (AudioMixerGroup* g : {&AudioMixerGroup::Sounds(), &AudioMixerGroup::Ambient()}) {
      g->ClearFloat("Volume");
      g->ClearFloat("Pitch");
    }
    AudioListener::Reset();
    path = (std::filesystem::temp_directory_path() /
            ("ry_rec_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav"))
               .string();
  }
  void TearDown() override { std::remove(path.c_str()); }

  AudioSource* Source(std::shared_ptr<AudioClip> clip, Vec2 at = {0, 0}) {
    GameObject* go = scene.CreateObject("Sound");
    go->transform()->SetPosition({at.x, at.y, 0});
    auto* s = go->AddComponent<AudioSource>();
    s->SetClip(std::move(clip));
    return s;
  }

  Scene scene;
  std::string path;
};

}  // namespace

TEST_F(RecordingTest, TheNullDeviceRecordsStereoAtTheDeviceRateOnTheGameClock) {
  std::vector<int16_t> first;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first run" : "the same run again");
    {
      // The inner scope destroys the device before ReadWav opens the file, so the recording is
      // complete by then.
      AudioDevice device(AudioOutput::Null);
      ASSERT_TRUE(device.StartRecording(path));
      AudioSource* s = Source(Sine(0.25f, 0.5f, 441), {-5, 0});  // on the left of the view
      s->SetSpatialBlend(1);
      device.Update(kGameFrame);  // a frame of silence first
      s->Play();
      // With the silent frame before it this makes 60 updates of 735 sample frames, 44100 in all.
      for (int i = 0; i < 59; ++i) device.Update(kGameFrame);
      EXPECT_EQ(device.recordedFrames(), AudioDevice::kSampleRate) << "one second of game time";
      // The scene is shared by both runs, so the source is removed before the second one adds its
      // own.
      scene.Destroy(s->gameObject());
      scene.Tick(kGameFrame);
    }
    Wav w = ReadWav(path);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.rate, AudioDevice::kSampleRate);
    EXPECT_EQ(w.bits, 16);
    ASSERT_EQ(w.samples.size(), 2u * AudioDevice::kSampleRate);
    // Silence, then a quarter second of sine, louder on the left, then silence again.
    int peakLeft = 0, peakRight = 0, after = 0;
    for (size_t f = 0; f < w.samples.size() / 2; ++f) {
      int l = std::abs(w.samples[2 * f]), r = std::abs(w.samples[2 * f + 1]);
      // The first 735 frames come from the update before Play; the sine then lasts 0.25 * 44100 =
      // 11025 frames.
      if (f < 735) {
        EXPECT_EQ(l + r, 0) << "frame " << f;
      } else if (f < 735 + 11025) {
        peakLeft = std::max(peakLeft, l);
        peakRight = std::max(peakRight, r);
      } else {
        after = std::max(after, l + r);
      }
    }
    EXPECT_NEAR(peakLeft, 0.5 * 32767, 40);
    // The far side loses the pan, which grows with the distance from the centre and reaches 0.8 at
    // the edge of the view. The near side keeps its full level.
    EXPECT_NEAR(peakRight, 0.5 * 32767 * (1 - 5 / AudioListener::kDefaultHalfExtents.x * 0.8), 40);
    EXPECT_EQ(after, 0);
    if (run == 0) {
      first = w.samples;
    } else {
      EXPECT_EQ(w.samples, first) << "a headless run mixes the same samples every time";
    }
  }
}

TEST_F(RecordingTest, AFileThatCannotBeCreatedIsRefusedWithTheReason) {
  AudioDevice device(AudioOutput::Null);
  std::string error;
  // The folder doesn't exist, so the file cannot be created. The message must contain the path,
  // and the device must not be left recording.
  EXPECT_FALSE(device.StartRecording("/nonexistent-folder/run.wav", &error));
  EXPECT_NE(error.find("/nonexistent-folder/run.wav"), std::string::npos) << error;
  EXPECT_FALSE(device.isRecording());
}

TEST_F(RecordingTest, HoldingTheEffectsAtPitchZeroFadesThemWithoutAClick) {
  AudioDevice device(AudioOutput::Null);
  AudioSource* s = Source(AudioClip::FromSamples("level", 1, AudioDevice::kSampleRate,
                                                 std::vector<float>(AudioDevice::kSampleRate, 0.5f)));
  s->SetOutputAudioMixerGroup(&AudioMixerGroup::Sounds());
  s->Play();
  // 2000 stereo frames, two floats each, so offsets are twice the frame number: the hold starts at
  // frame 100 (200) and ends at frame 1100 (2200).
  std::vector<float> out(2 * 2000);
  device.MixInto(out.data(), 100);
  AudioMixerGroup::Sounds().SetFloat("Pitch", 0);  // the game pauses
  device.MixInto(out.data() + 200, 1000);
  AudioMixerGroup::Sounds().SetFloat("Pitch", 1);  // and goes on
  device.MixInto(out.data() + 2200, 900);
  float jump = 0;
  // Compares neighbouring samples of the left channel, across the borders between the three mixes
  // too. A hard stop would show as a jump of 0.5.
  for (size_t i = 2; i < out.size(); i += 2) jump = std::max(jump, std::fabs(out[i] - out[i - 2]));
  EXPECT_LT(jump, 0.01f) << "a level of 0.5 never stops or starts in one step";
  EXPECT_EQ(out[2 * 1000], 0.0f) << "silent while held";
  EXPECT_NEAR(out[2 * 1999], 0.5f, 1e-6f) << "back at full level";
  // It kept its place: 100 frames before the pause, fewer than 2 × 220 of fading.
  EXPECT_LT(s->time() * AudioDevice::kSampleRate, 100 + 900 + 1);
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(RecordingTest, APileUpOfLoudSoundsIsLimitedInsteadOfClipped) {
  AudioDevice device(AudioOutput::Null);
  std::vector<AudioSource*> loud;
  // All three start on the same frame and so stay in phase, which makes their levels add up fully.
  for (int i = 0; i < 3; ++i) {
    loud.push_back(Source(Sine(0.5f, 0.8f, 441)));
    loud.back()->Play();
  }
  std::vector<float> out(2 * 4410);
  device.MixInto(out.data(), 4410);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  EXPECT_LE(peak, AudioDevice::kLimiterCeiling + 1e-6f) << "three sines of 0.8 would reach 2.4";
  EXPECT_GT(peak, 0.9f * AudioDevice::kLimiterCeiling);
  // The wave keeps its shape, scaled down rather than flattened at the top: after the first
  // peak, output over input stays nearly constant.
  float lo = 10, hi = 0;
  for (int i = 2205; i < 4410; ++i) {
    // Rebuilds the unlimited sum; frame i of the output is sample i of each clip, since all began
    // at frame 0.
    float in = 2.4f * std::sin(2 * 3.14159265f * 441 * static_cast<float>(i) / AudioDevice::kSampleRate);
    // Near a zero crossing the division would blow up small errors. From 0.5 upwards the ratio is
    // telling: flat clipping would leave 0.5 alone but cut 2.4, so the ratios would spread widely.
    if (std::fabs(in) < 0.5f) continue;
    float ratio = out[static_cast<size_t>(2 * i)] / in;
    lo = std::min(lo, ratio);
    hi = std::max(hi, ratio);
  }
  EXPECT_LT(hi / lo, 1.05f) << lo << " .. " << hi;

  // Once the pile-up is over, a quiet sound passes unchanged again.
  for (AudioSource* s : loud) s->Stop();
  for (int i = 0; i < 10; ++i) device.MixInto(out.data(), 4410);  // a second for the limiter to recover
  // 100 frames outlast the 50 mixed below, and a constant level makes any leftover gain reduction
  // show in the very first sample.
  AudioSource* quiet = Source(AudioClip::FromSamples("q", 1, AudioDevice::kSampleRate, std::vector<float>(100, 0.3f)));
  quiet->Play();
  device.MixInto(out.data(), 50);
  EXPECT_NEAR(out[0], 0.3f, 1e-4f);
}

TEST_F(RecordingTest, TheSoundCardsOutputIsRecordedToo) {
  // SDL's silent "dummy" driver pulls samples on its own thread, as a sound card does.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  {
    // Built after the variable is set, because SDL picks its driver when audio is initialised.
    // Leaving the scope ends the recording before it is read.
    AudioDevice device(AudioOutput::System);
    if (device.isNull()) GTEST_SKIP() << "SDL opened no audio device here";
    ASSERT_TRUE(device.StartRecording(path));
    // Five seconds outlast the loop's roughly 0.3 s, so the tone cannot run out while recording.
    AudioSource* s = Source(Sine(5, 0.5f, 441));
    s->Play();
    for (int i = 0; i < 30; ++i) {
      // A real wait is needed: the driver's thread pulls samples in real time, whatever time
      // Update is given.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      device.Update(0.01f);
    }
    EXPECT_GT(device.recordedFrames(), 0);
    s->Stop();
  }
  unsetenv("SDL_AUDIODRIVER");
  Wav w = ReadWav(path);
  // Only a lower bound, as the amount pulled depends on thread timing: 2000 samples are 1000
  // stereo frames, about 23 ms, or ten periods of the tone.
  ASSERT_GT(w.samples.size(), 2000u);
  int peak = 0;
  for (int16_t v : w.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_NEAR(peak, 0.5 * 32767, 200) << "the tone, as mixed on the card's thread";
}
