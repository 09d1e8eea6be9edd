// Playback on the null device, read back through MixInto: direction, pitch, mixer-group
// parameters, ending on time, voice stealing and positional panning.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/core.h"

using namespace ry;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A mono clip whose samples are 0.1, 0.2, ... (one step per frame), easy to follow.
std::shared_ptr<AudioClip> Ramp(int frames, int rate = AudioDevice::kSampleRate) {
  std::vector<float> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) s[static_cast<size_t>(i)] = 0.1f * static_cast<float>(i + 1);
  return AudioClip::FromSamples("ramp", 1, rate, std::move(s));
}

// A constant level lasting `seconds`.
std::shared_ptr<AudioClip> Tone(float seconds, float level = 0.5f, int rate = AudioDevice::kSampleRate) {
  auto n = static_cast<size_t>(std::lround(seconds * static_cast<float>(rate)));
  return AudioClip::FromSamples("tone", 1, rate, std::vector<float>(n, level));
}

struct AudioTest : ::testing::Test {
  void SetUp() override {
    for (AudioMixerGroup* g : {&AudioMixerGroup::Sounds(), &AudioMixerGroup::Ambient()}) {
      g->ClearFloat("Volume");
      g->ClearFloat("Pitch");
    }
    AudioListener::Reset();
  }

  AudioSource* Source(std::shared_ptr<AudioClip> clip, Vec2 at = {0, 0}) {
    GameObject* go = scene.CreateObject("Sound");
    go->transform()->SetPosition({at.x, at.y, 0});
    auto* s = go->AddComponent<AudioSource>();
    s->SetClip(std::move(clip));
    return s;
  }

  // `frames` stereo frames of output.
  std::vector<float> Mix(int frames) {
    std::vector<float> out(static_cast<size_t>(2 * frames));
    device.MixInto(out.data(), frames);
    return out;
  }
  static std::vector<float> Left(const std::vector<float>& stereo) {
    std::vector<float> l;
    for (size_t i = 0; i < stereo.size(); i += 2) l.push_back(stereo[i]);
    return l;
  }
  // Frames of 1/60 s until the source stops (at most `limit`).
  int FramesUntilSilent(AudioSource* s, int limit = 1000) {
    int n = 0;
    while (s->isPlaying() && n < limit) {
      device.Update(kFrame);
      ++n;
    }
    return n;
  }

  Scene scene;
  AudioDevice device{AudioOutput::Null};
};

void ExpectSamples(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "at sample " << i;
}

}  // namespace

TEST_F(AudioTest, NullDeviceIsUsedWhenAsked) {
  EXPECT_TRUE(device.isNull());
  EXPECT_EQ(AudioDevice::Current(), &device);
}

TEST_F(AudioTest, ReversedClipPlaysItsSamplesBackwardsFromTheEnd) {
  AudioSource* s = Source(Ramp(5));
  s->SetPitch(-1);
  s->Play();
  EXPECT_NEAR(s->time(), 5.0f / AudioDevice::kSampleRate, 1e-9f);
  ExpectSamples(Left(Mix(7)), {0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0, 0});
  EXPECT_FALSE(s->isPlaying());

  // The same clip forwards, and a 16-bit stereo clip backwards, channel by channel.
  s->SetPitch(1);
  s->Play();
  ExpectSamples(Left(Mix(6)), {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0});
  auto stereo = AudioClip::FromSamples("st", 2, AudioDevice::kSampleRate,
                                       std::vector<int16_t>{1000, -1000, 2000, -2000, 3000, -3000});
  s->SetClip(stereo);
  s->SetPitch(-1);
  s->Play();
  ExpectSamples(Mix(3), {3000 / 32768.f, -3000 / 32768.f, 2000 / 32768.f, -2000 / 32768.f, 1000 / 32768.f,
                         -1000 / 32768.f});
}

TEST_F(AudioTest, ReversedTimeCountsDownFromTheLength) {
  AudioSource* s = Source(Tone(1.0f));
  s->SetPitch(-1);
  s->Play();
  for (int i = 0; i < 15; ++i) device.Update(kFrame);
  EXPECT_NEAR(s->time(), 0.75f, 1e-4f);
  EXPECT_EQ(FramesUntilSilent(s), 45);
}

TEST_F(AudioTest, GroupVolumeRunsFromSilenceAtTheBottomToFullAtTheTop) {
  // The slider's travel (v + 80) / 100, squared: equal steps sound like equal steps.
  struct Case {
    float volume, gain;
  } cases[] = {{20, 1.0f}, {0, 0.64f}, {-30, 0.25f}, {-80, 0}, {-120, 0}, {50, 1.0f}};
  AudioSource* s = Source(Tone(1.0f, 0.25f));
  s->SetOutputAudioMixerGroup(&AudioMixerGroup::Sounds());
  s->SetLoop(true);
  s->Play();
  for (const Case& c : cases) {
    ASSERT_TRUE(AudioMixerGroup::Sounds().SetFloat("Volume", c.volume));
    std::vector<float> out = Mix(4);
    for (float v : out) EXPECT_NEAR(v, 0.25f * c.gain, 1e-5f) << "Volume " << c.volume;
  }
  // The other group is untouched by it.
  AudioMixerGroup::Sounds().SetFloat("Volume", -80);
  s->SetOutputAudioMixerGroup(&AudioMixerGroup::Ambient());
  EXPECT_NEAR(Mix(1)[0], 0.25f, 1e-6f);
}

TEST_F(AudioTest, GroupPitchScalesSpeedAndPlayingTime) {
  AudioSource* s = Source(Ramp(8));
  s->SetOutputAudioMixerGroup(&AudioMixerGroup::Sounds());
  AudioMixerGroup::Sounds().SetFloat("Pitch", 2);
  s->Play();
  ExpectSamples(Left(Mix(5)), {0.1f, 0.3f, 0.5f, 0.7f, 0});

  AudioSource* tone = Source(Tone(1.0f));
  tone->SetOutputAudioMixerGroup(&AudioMixerGroup::Sounds());
  tone->Play();
  EXPECT_EQ(FramesUntilSilent(tone), 30);  // 1 s of sound over in 0.5 s

  // Pitch 0 (a paused game) holds the sound where it is, silently.
  AudioMixerGroup::Sounds().SetFloat("Pitch", 0);
  tone->Play();
  for (int i = 0; i < 120; ++i) device.Update(kFrame);
  EXPECT_TRUE(tone->isPlaying());
  EXPECT_FLOAT_EQ(tone->time(), 0);
  EXPECT_EQ(Mix(2), std::vector<float>(4, 0.0f));
}

TEST_F(AudioTest, SourcePitchAndGroupPitchMultiply) {
  struct Case {
    float source, group;
    std::vector<float> left;
    int frames;  // of 1/60 s that one second of sound lasts
  } cases[] = {
      {0.5f, 4, {0.1f, 0.3f, 0.5f, 0.7f, 0}, 30},
      {-0.5f, 2, {0.8f, 0.7f, 0.6f, 0.5f, 0.4f}, 60},
      {2, 0.25f, {0.1f, 0.15f, 0.2f, 0.25f, 0.3f}, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "source " << c.source << ", group " << c.group);
    AudioMixerGroup::Sounds().SetFloat("Pitch", c.group);
    AudioSource* s = Source(Ramp(8));
    s->SetOutputAudioMixerGroup(&AudioMixerGroup::Sounds());
    s->SetPitch(c.source);
    s->Play();
    ExpectSamples(Left(Mix(5)), c.left);
    s->SetClip(Tone(1.0f));
    s->Play();
    EXPECT_EQ(FramesUntilSilent(s), c.frames);
  }
}

TEST_F(AudioTest, ClipsAtOtherRatesAreResampled) {
  AudioSource* s = Source(Ramp(4, 22050));
  s->Play();
  ExpectSamples(Left(Mix(9)), {0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f, 0.4f, 0.4f, 0});
  AudioSource* tone = Source(Tone(1.0f, 0.5f, 22050));
  tone->Play();
  EXPECT_EQ(FramesUntilSilent(tone), 60);
}

TEST_F(AudioTest, SoundEndsOnTimeOnTheNullDevice) {
  AudioSource* s = Source(Tone(0.5f));
  s->Play();
  for (int i = 0; i < 29; ++i) device.Update(kFrame);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 29 * kFrame, 1e-4f);
  device.Update(kFrame);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(device.activeVoices(), 0);

  // A paused sound keeps its place; a looping one never ends and wraps around.
  s->Play();
  device.Update(0.1f);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  for (int i = 0; i < 60; ++i) device.Update(kFrame);
  s->UnPause();
  EXPECT_NEAR(s->time(), 0.1f, 1e-4f);
  s->SetLoop(true);
  for (int i = 0; i < 60; ++i) device.Update(kFrame);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.1f, 1e-3f);
}

TEST_F(AudioTest, StopsWhenDisabledOrDestroyed) {
  AudioSource* a = Source(Tone(1.0f));
  AudioSource* b = Source(Tone(1.0f));
  a->Play();
  b->Play();
  b->PlayOneShot(Tone(1.0f), 0.5f);
  EXPECT_EQ(device.activeVoices(), 3);
  a->gameObject()->SetActive(false);
  EXPECT_FALSE(a->isPlaying());
  a->Play();  // a hidden source stays silent
  EXPECT_FALSE(a->isPlaying());
  scene.Destroy(b->gameObject());
  scene.Tick(kFrame);
  device.Update(kFrame);
  EXPECT_EQ(device.activeVoices(), 0);
}

TEST_F(AudioTest, OneShotPlaysOverTheClipWithItsVolumeScale) {
  AudioSource* s = Source(Tone(1.0f, 0.25f));
  s->SetVolume(0.8f);
  s->Play();
  s->PlayOneShot(Tone(0.5f / AudioDevice::kSampleRate * 4, 0.5f), 0.5f);  // two frames long
  // 0.25·0.8 from the clip, 0.5·0.8·0.5 from the one-shot while it lasts.
  ExpectSamples(Left(Mix(3)), {0.4f, 0.4f, 0.2f});
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(device.activeVoices(), 0);
}

TEST_F(AudioTest, VoiceStealingKeepsTheImportantSound) {
  std::vector<AudioSource*> crowd;
  for (int i = 0; i < AudioDevice::kMaxVoices; ++i) {
    crowd.push_back(Source(Tone(1.0f)));
    crowd.back()->Play();
  }
  AudioSource* important = Source(Tone(1.0f));
  important->SetPriority(0);
  important->Play();
  EXPECT_TRUE(important->isPlaying());
  EXPECT_FALSE(crowd[0]->isPlaying()) << "the oldest of the least important gives way";
  EXPECT_TRUE(crowd[1]->isPlaying());

  // A sound less important than all that play is not heard; more of the same kind take
  // each other's voices, never the important one's.
  AudioSource* minor = Source(Tone(1.0f));
  minor->SetPriority(AudioSource::kMinPriority);
  minor->Play();
  EXPECT_FALSE(minor->isPlaying());
  for (int i = 0; i < 2 * AudioDevice::kMaxVoices; ++i) Source(Tone(1.0f))->Play();
  EXPECT_TRUE(important->isPlaying());
  EXPECT_EQ(device.activeVoices(), AudioDevice::kMaxVoices);

  // Among equals the quietest gives way, and a fainter newcomer is not heard at all.
  AudioSource* faint = Source(Tone(1.0f));
  faint->SetVolume(0.01f);
  faint->Play();
  EXPECT_FALSE(faint->isPlaying()) << "quieter than everything playing";
  AudioSource* crack = Source(Tone(1.0f));
  crack->Play();  // at full volume, like everything playing
  for (int i = 0; i < AudioDevice::kMaxVoices; ++i) {
    AudioSource* knock = Source(Tone(1.0f));
    knock->SetVolume(0.5f);
    knock->Play();
  }
  EXPECT_TRUE(crack->isPlaying()) << "a pile of quieter sounds never takes the loud one's voice";
  EXPECT_TRUE(important->isPlaying());
}

TEST_F(AudioTest, PositionPansWithThePlaceOnScreenAndFadesBeyondTheView) {
  // A view 8 wide and 4 high around (0, 0).
  AudioListener::SetView({0, 0}, {4, 2});
  struct Case {
    Vec2 at;
    float left, right;
  } cases[] = {
      {{0, 0}, 1, 1},             // in the middle of the screen
      {{2, 1.5f}, 0.6f, 1},       // halfway to the right edge: pan 0.4, still full level
      {{-4, 0}, 1, 0.2f},         // at the left edge: pan 0.8
      {{-4, -2}, 1, 0.2f},        // in the corner, still on screen
      {{0, 4}, 0.5f, 0.5f},       // a half-height above the top: half level
      {{10, 0}, 0.25f * 0.2f, 0.25f},  // three half-heights beyond the right edge: a quarter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.at.x << ", " << c.at.y);
    AudioSource* s = Source(Tone(1.0f, 0.5f), c.at);
    s->SetSpatialBlend(1);
    s->Play();
    std::vector<float> out = Mix(1);
    EXPECT_NEAR(out[0], 0.5f * c.left, 1e-5f);
    EXPECT_NEAR(out[1], 0.5f * c.right, 1e-5f);
    s->Stop();
  }

  // The pan follows the object and the view from frame to frame (zooming out brings a far
  // sound on screen); a flat source ignores both.
  AudioSource* s = Source(Tone(1.0f, 0.5f), {2, 0});
  s->SetSpatialBlend(1);
  s->Play();
  AudioListener::SetView({4, 0}, {4, 2});
  device.Update(0);
  ExpectSamples(Mix(1), {0.5f, 0.3f});
  AudioListener::SetView({0, 0}, {40, 20});
  s->transform()->SetPosition({30, 0, 0});
  device.Update(0);
  ExpectSamples(Mix(1), {0.5f * 0.4f, 0.5f});
  s->SetSpatialBlend(0);
  s->transform()->SetPosition({-400, 0, 0});
  device.Update(0);
  ExpectSamples(Mix(1), {0.5f, 0.5f});
}

TEST_F(AudioTest, MixerGroupsRefuseUnknownParameters) {
  AudioMixerGroup* sounds = AudioMixerGroup::Find("Sounds");
  ASSERT_EQ(sounds, &AudioMixerGroup::Sounds());
  EXPECT_EQ(AudioMixerGroup::Find("Ambient"), &AudioMixerGroup::Ambient());
  EXPECT_EQ(AudioMixerGroup::Find("Music"), nullptr);

  EXPECT_FALSE(sounds->SetFloat("volume", -10));
  EXPECT_FALSE(sounds->SetFloat("Speed", 2));
  EXPECT_FALSE(sounds->SetFloat("Volume", std::nanf("")));
  EXPECT_FALSE(sounds->GetFloat("Speed").has_value());
  EXPECT_EQ(sounds->GetFloat("Volume"), AudioMixerGroup::kMaxVolume) << "a group starts at full volume";
  EXPECT_EQ(sounds->GetFloat("Pitch"), 1.0f);

  // Values are kept within each parameter's range.
  EXPECT_TRUE(sounds->SetFloat("Volume", -500));
  EXPECT_EQ(sounds->GetFloat("Volume"), AudioMixerGroup::kMinVolume);
  EXPECT_TRUE(sounds->SetFloat("Pitch", -1));
  EXPECT_EQ(sounds->GetFloat("Pitch"), 0.0f);
}
