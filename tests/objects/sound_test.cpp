// Sound in the scene on the real mixer (the null device, mixing on the game's clock): the
// sound player's clean-up and following, impact volumes, slow motion and pause, the volume
// options, the playlist, random pitch, and the hooks that let body parts sound.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "creatures/person_fixture.h"
#include "creatures/wound_hooks.h"
#include "objects/audio.h"
#include "objects/game_hooks.h"
#include "objects/playlist.h"
#include "objects/random_pitch.h"
#include "objects/sound_on_collision.h"
#include "options/options_panel.h"
#include "platform/audio/audio.h"
#include "support/game_fixture.h"

using namespace ry;
using namespace ry::testing;

namespace {

std::shared_ptr<AudioClip> Tone(const char* name, float seconds, float level = 0.5f) {
  // The length is never less than one sample, so even a very short tone gives a clip that isn't
  // empty. Each sample has the same level, so the mixed output varies with volume alone and not
  // with the place reached in the clip.
  auto n = static_cast<size_t>(std::max(1L, std::lround(seconds * AudioDevice::kSampleRate)));
  return AudioClip::FromSamples(name, 1, AudioDevice::kSampleRate, std::vector<float>(n, level));
}

// The scene's sound player with its two mixers, heard through the null device every frame
// as the game does: the scene's frame, then the mixer.
template <class Base> struct WithSound : Base {
  // As a member of the derived fixture, the device is built after Base and destroyed before it, so
  // the scene outlives the device.
  AudioDevice device{AudioOutput::Null};
  Audio* audio = nullptr;
  GameObject* group = nullptr;

  WithSound() {
    // The mixer groups and the listener are reached through static functions, so values set by one
    // test would otherwise carry over into the next.
    for (AudioMixerGroup* g : {&AudioMixerGroup::Sounds(), &AudioMixerGroup::Ambient()}) {
      g->ClearFloat("Volume");
      g->ClearFloat("Pitch");
    }
    AudioListener::Reset();
    GameObject* go = this->scene.CreateObject("Audio");
    audio = go->template AddComponent<Audio>();
    audio->_soundsMixer = &AudioMixerGroup::Sounds();
    audio->_ambientMixer = &AudioMixerGroup::Ambient();
    // Sound objects are made under this child, so its child count tells whether finished sounds
    // took their objects with them.
    group = this->scene.CreateObject("Sounds", go->transform());
    audio->_group = group;
  }
  ~WithSound() override {
    // The volume options and the time scale are static as well. Restoring them here covers a test
    // that leaves early on a failed ASSERT.
    OptionsPanel::SoundsVolume = OptionsPanel::AmbientVolume = 0;
    Time::SetTimeScale(1);
  }
  void Frame() {
    // The scene steps before the mixer runs, so a sound that ends during this frame's mixing is
    // noticed only by the next frame's step. Several tests count on that order.
    this->Step();
    device.Update(1.0f / 60.0f);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  AudioSource* Latest() {
    // The list runs from oldest to newest, so its last entry is the sound just made. With no
    // sounds the result is null.
    auto all = audio->sounds();
    return all.empty() ? nullptr : all.back();
  }
};

using SoundTest = WithSound<GameTest>;
using PersonSoundTest = WithSound<PersonTest>;

}  // namespace

TEST_F(SoundTest, SoundsFinishedByTheSameFrameAreCleanedUpTogether) {
  auto blip = Tone("blip", 0.001f), hum = Tone("hum", 2);
  // Two short sounds stand side by side ahead of a long one, so a clean-up loop that skips the
  // entry after a removed one would leave the second blip behind.
  audio->MakeSound(blip, {1, 1}, nullptr, 1, 128, false);
  audio->MakeSound(blip, {2, 1}, nullptr, 1, 128, false);
  audio->MakeSound(hum, {3, 1}, nullptr, 1, 128, false);
  EXPECT_EQ(audio->soundCount(), 3);
  ASSERT_EQ(group->transform()->childCount(), 3);
  EXPECT_EQ(group->transform()->GetChild(0)->gameObject()->name(), "blip") << "named after the clip";
  // Mixing alone first lets the step inside Frame() find both blips already over. Frame() alone
  // would step while they still play.
  device.Update(1.0f / 60.0f);  // both blips end within this frame's mixing
  Frame();
  EXPECT_EQ(audio->soundCount(), 1) << "both finished sounds went in the same frame";
  EXPECT_EQ(group->transform()->childCount(), 1) << "and so did their objects";
  EXPECT_EQ(Latest()->clip(), hum);
}

// A hundred blasts in a crowd start thousands of sounds within a frame.
TEST_F(SoundTest, PastTheMostSoundsTheOldestOfNoMoreImportanceMakeWay) {
  auto hum = Tone("hum", 5), alarm = Tone("alarm", 5);
  // All of these share priority 128, so once the limit is reached each new sound has to displace
  // one of equal importance.
  for (int i = 0; i < 3 * Audio::kMostSounds; ++i) audio->MakeSound(hum, {0, 1}, nullptr, 1, 128, false);
  EXPECT_EQ(audio->soundCount(), Audio::kMostSounds) << "no more than the most at once";
  // A lower number means more important, so 0 outranks the 128 of the sounds that fill the list.
  audio->MakeSound(alarm, {0, 1}, nullptr, 1, 0, false);
  EXPECT_EQ(Latest()->clip(), alarm) << "a more important sound still gets in";
  EXPECT_LE(audio->soundCount(), Audio::kMostSounds);
  Frame();
  EXPECT_LE(group->transform()->childCount(), Audio::kMostSounds) << "the objects of those that made way went";
}

TEST_F(SoundTest, EverySoundIsPositionalWithAPitchFromTheSettingsRange) {
  auto clip = Tone("knock", 1);
  std::set<float> pitches;
  for (bool reverse : {false, true, false, true, false, true}) {
    audio->MakeSound(clip, {4, 2}, nullptr, 0.7f, 200, reverse);
    AudioSource* s = Latest();
    ASSERT_TRUE(s->isPlaying());
    EXPECT_EQ(s->spatialBlend(), 1);
    EXPECT_EQ(s->priority(), 200) << "the priority is handed over unchanged";
    EXPECT_FLOAT_EQ(s->volume(), 0.7f);
    EXPECT_EQ(s->outputAudioMixerGroup(), &AudioMixerGroup::Sounds());
    // Undoing the sign lets one range check serve both directions: a reversed pitch of -0.9 is
    // checked as 0.9.
    float p = reverse ? -s->pitch() : s->pitch();
    EXPECT_GE(p, Settings::MinMaxAudioPitch.x);
    EXPECT_LE(p, Settings::MinMaxAudioPitch.y);
    EXPECT_EQ(s->pitch() < 0, reverse) << "reversed sounds play backwards";
    // The unsigned value goes in, because the sign alone would make two different entries out of
    // one pitch.
    pitches.insert(p);
    EXPECT_EQ(s->transform()->position().xy(), Vec2(4, 2));
  }
  EXPECT_GT(pitches.size(), 3u) << "each sound draws its own pitch";
  // No frame has run since the six sounds were made, so none has been cleaned up and a count of 6
  // means that nothing was added.
  audio->MakeSound(nullptr, {0, 0}, nullptr, 1, 128, false);
  EXPECT_EQ(audio->soundCount(), 6) << "no clip, no sound";
  audio->MakeRandomlyPickedSound({}, {0, 0}, nullptr, 1, 128, false);
  EXPECT_EQ(audio->soundCount(), 6);
}

TEST_F(SoundTest, AFollowingSoundKeepsItsPlaceOnItsLeader) {
  auto clip = Tone("drone", 5);
  GameObject* leader = scene.CreateObject("Leader");
  leader->transform()->SetPosition({3, 1, 0});
  audio->MakeSound(clip, {3.5f, 1}, leader, 1, 128, false);
  AudioSource* onIt = Latest();
  audio->MakeSound(clip, {0, 0}, leader, 1, 128, false);
  AudioSource* fromOrigin = Latest();
  // The first sound began at offset (0.5, 0) from the leader; a quarter turn makes that (0, 0.5),
  // giving (6, 2.5). The second began at (-3, -1), which turns into (1, -3), giving (7, -1).
  leader->transform()->SetPositionAndRotation({6, 2, 0}, 90);
  Frame();
  EXPECT_NEAR(onIt->transform()->position().x, 6, 1e-4f);
  EXPECT_NEAR(onIt->transform()->position().y, 2.5f, 1e-4f) << "half a unit along the leader's turned x axis";
  // (0, 0) keeps the leader's offset to the world's origin at the start: far from the leader.
  EXPECT_NEAR(fromOrigin->transform()->position().x, 7, 1e-4f);
  EXPECT_NEAR(fromOrigin->transform()->position().y, -1, 1e-4f);

  scene.Destroy(leader);
  Frame();
  Frame();
  EXPECT_NEAR(onIt->transform()->position().y, 2.5f, 1e-4f) << "a sound whose leader is gone stays put";
  EXPECT_TRUE(onIt->isPlaying());

  // A sound object removed some other way (deleting everything) is let go of, not touched.
  scene.Destroy(onIt->gameObject());
  Frames(2);
  EXPECT_EQ(audio->soundCount(), 1);
  // The second sound was the newest before the removal too, so it is the count above that shows
  // the first one was dropped.
  EXPECT_EQ(Latest(), fromOrigin);
}

TEST_F(SoundTest, ImpactsSoundLouderTheHarderTheyHit) {
  auto clip = Tone("thump", 0.2f);  // a steady level, so what is heard is the volume
  std::vector<float> heard;
  Ground();  // top face at y = -4
  // The expected volume is the squared speed over 15, held at 1: 7.5 gives 0.5, 3.75 gives 0.25,
  // and 30 would give 2 but stays at 1.
  struct Case {
    float sqrSpeed, volume;
  } cases[] = {{7.5f, 0.5f}, {3.75f, 0.25f}, {15, 1}, {30, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "squared speed " << c.sqrSpeed);
    GameObject* crate = Crate({-6, -3.2f});
    auto* rb = crate->GetComponent<Rigidbody2D>();
    // Without gravity the crate lands at its launch speed. Otherwise it would gain speed on the
    // way down and sound louder than the table says.
    rb->SetGravityScale(0);
    rb->SetVelocity({0, -std::sqrt(c.sqrSpeed)});
    crate->AddComponent<SoundOnCollision>()->_collisionSounds = {clip};
    int before = audio->soundCount();
    // The loop stops at the first new sound and gives up after 60 frames, so a silent impact fails
    // the assertion below instead of hanging the test.
    for (int i = 0; i < 60 && audio->soundCount() == before; ++i) Frame();
    ASSERT_EQ(audio->soundCount(), before + 1) << "the impact sounds";
    AudioSource* s = Latest();
    EXPECT_NEAR(s->volume(), c.volume, 2e-3f);
    EXPECT_NEAR(s->transform()->position().y, -4, 0.1f) << "where it struck";
    // One mixed frame is two floats, one per channel. Each crate strikes the same spot, so the
    // effects of place cancel out in the ratios below.
    std::vector<float> out(2);
    device.MixInto(out.data(), 1);
    heard.push_back(out[0]);
    scene.Destroy(crate);
    // Waiting for silence keeps this thump out of the next case's measurement.
    for (int i = 0; i < 60 && audio->soundCount() > 0; ++i) Frame();
  }
  // On the mixer: 7.5 is half as loud as 15, 3.75 a quarter, 30 no louder than 15.
  EXPECT_NEAR(heard[0] / heard[2], 0.5f, 1e-3f);
  EXPECT_NEAR(heard[1] / heard[2], 0.25f, 1e-3f);
  EXPECT_NEAR(heard[3] / heard[2], 1, 1e-3f);

  // A touch too faint to hear makes no sound at all.
  GameObject* settling = Crate({-6, -3.45f});
  settling->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  // The squared speed is 0.09, and 0.09 / 15 is a volume of only 0.006.
  settling->GetComponent<Rigidbody2D>()->SetVelocity({0, -0.3f});
  settling->AddComponent<SoundOnCollision>()->_collisionSounds = {clip};
  Frames(30);
  EXPECT_EQ(audio->soundCount(), 0);
  // Without this check the silence could simply mean that the crate never touched anything.
  EXPECT_LT(settling->transform()->position().y, -3.45f) << "it did reach the ground";
  EXPECT_FLOAT_EQ(SoundOnCollision::VolumeOf(7.5f), 0.5f);
}

TEST_F(SoundTest, EffectsFollowTheTimeScaleAndTheVolumeOptionsReachTheMixers) {
  audio->MakeSound(Tone("long", 3), {0, 0}, nullptr, 1, 128, false);
  AudioSource* s = Latest();
  Time::SetTimeScale(0.5f);
  Frame();
  EXPECT_EQ(AudioMixerGroup::Sounds().GetFloat("Pitch"), 0.5f);
  float t0 = s->time();
  Frames(30);
  // Thirty frames are 0.5 s, halved by the time scale to 0.25 s, then scaled by the random pitch
  // this sound drew.
  EXPECT_NEAR(s->time() - t0, 0.25f * std::fabs(s->pitch()), 0.01f) << "half a second plays a quarter";

  Time::SetTimeScale(0);  // paused: the sound holds, and is kept
  // One frame passes before the position is read, so that the zero scale has already reached the
  // mixer.
  Frame();
  float held = s->time();
  Frames(120);
  EXPECT_NEAR(s->time(), held, 1e-3f);
  EXPECT_EQ(audio->soundCount(), 1);
  Time::SetTimeScale(1);
  Frames(2);
  EXPECT_GT(s->time(), held);

  OptionsPanel::SoundsVolume = -80;
  OptionsPanel::AmbientVolume = 20;
  Frame();
  EXPECT_EQ(AudioMixerGroup::Sounds().GetFloat("Volume"), -80.0f);
  EXPECT_EQ(AudioMixerGroup::Ambient().GetFloat("Volume"), 20.0f);
  std::vector<float> out(2 * 64);
  device.MixInto(out.data(), 64);
  // The tone's samples are all positive, so a maximum of exactly zero means nothing is heard,
  // although the sound is still playing.
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f) << "the slider's bottom is silence";
}

TEST_F(SoundTest, ThePlaylistPlaysItsTracksInTurnAndWraps) {
  GameObject* music = scene.CreateObject("Music");
  auto* source = music->AddComponent<AudioSource>();
  source->SetOutputAudioMixerGroup(&AudioMixerGroup::Ambient());
  auto* playlist = music->AddComponent<Playlist>();
  playlist->_audioClips = {Tone("a", 0.1f), Tone("b", 0.1f), Tone("c", 0.1f)};
  std::vector<int> order;
  for (int i = 0; i < 60; ++i) {
    // Step and mixing are called apart here, because the source has to be checked between them:
    // after the mixing a track may just have ended.
    Step();  // the scene's frame: a track that ended in the last mixing is followed at once
    ASSERT_TRUE(source->isPlaying()) << "the next track starts in the frame after one ends (frame " << i << ")";
    device.Update(1.0f / 60.0f);
    // Only changes of track are recorded. A 0.1 s track lasts about six frames, so 60 frames pass
    // through well over the eight entries asked for below.
    if (order.empty() || order.back() != playlist->currentTrackIndex()) order.push_back(playlist->currentTrackIndex());
    EXPECT_EQ(source->clip(), playlist->_audioClips[static_cast<size_t>(playlist->currentTrackIndex())]);
    EXPECT_NEAR(playlist->currentFinalPosition(), 0.1f, 1e-6f);
  }
  ASSERT_GE(order.size(), 8u);
  for (size_t i = 1; i < order.size(); ++i) EXPECT_EQ(order[i], (order[i - 1] + 1) % 3) << "in array order, wrapping";

  // One track repeats.
  playlist->_audioClips = {Tone("solo", 0.05f)};
  Frames(30);
  // A last step without mixing restarts the track if it ended in the final mixing, so the source
  // must be playing when checked.
  Step();
  EXPECT_EQ(playlist->currentTrackIndex(), 0);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_LT(playlist->currentTrackPosition(), 0.05f);
}

TEST_F(SoundTest, RandomPitchStartsItsSoundAtAPitchFromTheRange) {
  std::set<float> pitches;
  for (int i = 0; i < 4; ++i) {
    GameObject* go = scene.CreateObject("Hum");
    auto* s = go->AddComponent<AudioSource>();
    s->SetClip(Tone("hum", 1));
    go->AddComponent<RandomPitch>();
    Frame();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_GE(s->pitch(), Settings::MinMaxAudioPitch.x);
    EXPECT_LE(s->pitch(), Settings::MinMaxAudioPitch.y);
    pitches.insert(s->pitch());
  }
  EXPECT_GT(pitches.size(), 1u);
}

TEST(GameHooks, AnEmptyHookSaysSoOnceNamingItselfAndAllAreInstalledInOnePlace) {
  // The second argument is what the hook returns while nothing is installed.
  Hook<int(int)> hook{"Test::Count", -1};
  {
    LogCapture log;
    EXPECT_EQ(hook(1), -1);
    EXPECT_EQ(hook(2), -1);
    EXPECT_TRUE(log.Contains("Test::Count was called before it was installed"));
    // The first and last places where the name occurs are the same only if it occurs once; the
    // check above rules out that it is missing altogether.
    EXPECT_EQ(log.Text().find("Test::Count"), log.Text().rfind("Test::Count")) << "once:\n" << log.Text();
  }
  hook = [](int x) { return 2 * x; };
  EXPECT_EQ(hook(4), 8);

  // Hooks are static and may already be installed, so these three are emptied first. Their checks
  // below can then pass only through InstallGameHooks().
  Grabber::MarkPerson.Uninstall();
  BodyPart::MakeSound.Uninstall();
  WoundHooks::Subscribe.Uninstall();
  InstallGameHooks();
  EXPECT_TRUE(Grabber::MarkPerson.installed());
  EXPECT_TRUE(Grabber::UnmarkPerson.installed());
  EXPECT_TRUE(WoundHooks::Subscribe.installed());
  EXPECT_TRUE(WoundHooks::Unsubscribe.installed());
  EXPECT_TRUE(BodyPart::MakeSound.installed());
}

TEST_F(PersonSoundTest, BoneBreaksHealsAndTearOffsAreHeardAtThePart) {
  // The person's own clip names, each with a clip of ours.
  auto crack = Tone("bone_crack", 0.35f), rip = Tone("tear_off", 1);
  // Every variant name gets the same clip, so the test holds whichever one is picked.
  for (const char* n : {"bone_crack_0", "bone_crack_1", "bone_crack_2"}) AudioClips::Add(n, crack);
  for (const char* n : {"tear_off_0", "tear_off_1"}) AudioClips::Add(n, rip);
  Human* h = Spawn(4);
  Seconds(1);
  BodyPart* shin = Part(h, "Front Shin");
  ASSERT_NE(shin, nullptr);
  shin->Break();
  AudioSource* s = Latest();
  ASSERT_NE(s, nullptr) << "the break is heard";
  EXPECT_EQ(s->clip(), crack);
  EXPECT_GT(s->pitch(), 0);
  EXPECT_LT(Vec2::Distance(s->transform()->position().xy(), At(shin)), 1e-4f) << "at the part, not the origin";
  shin->Heal();
  EXPECT_LT(Latest()->pitch(), 0) << "healing plays it backwards";

  // A limb torn off is heard where it comes away, and the sound goes with it.
  BodyPart* arm = Part(h, "Front Forearm");
  ASSERT_NE(arm, nullptr);
  arm->TearOff();
  AudioSource* torn = Latest();
  ASSERT_EQ(torn->clip(), rip);
  EXPECT_LT(Vec2::Distance(torn->transform()->position().xy(), At(arm)), 1e-4f);
  // At this speed the limb covers about 0.1 units a frame, so the 0.05 tolerance below would catch
  // a sound left behind where the limb came off.
  arm->rigidBody()->SetVelocity({0, 6});
  Frames(10);
  EXPECT_LT(Vec2::Distance(torn->transform()->position().xy(), At(arm)), 0.05f) << "it follows the limb";
  EXPECT_GT(At(arm).y, 0.5f);
  // The clip registry is static too, so the names are set back to null to keep these tones out of
  // later tests.
  for (const char* n : {"bone_crack_0", "bone_crack_1", "bone_crack_2", "tear_off_0", "tear_off_1"})
    AudioClips::Add(n, nullptr);
}
