// The audio device and its mixer. The device owns a fixed table of voices (one per sound
// being heard); audio sources start, steer and stop voices, and the mixer sums them into
// 44100 Hz stereo float, resampling each clip by its rate and pitch.
//
// Two outputs:
//   System  the sound card through SDL; SDL's audio thread pulls samples (MixInto) and so
//           advances playback in real time. Voices are shared with that thread under a
//           mutex; the mixing itself allocates nothing.
//   Null    no sound (headless runs, or when no device can be opened). Update then mixes
//           exactly as many frames as the frame time passed to it covers (and throws them
//           away unless recording), so playback advances on the game's clock and a headless
//           run mixes the same samples every time.
//
// Recording (StartRecording) writes everything the mixer outputs, on either output, to a
// stereo WAV file at kSampleRate; what SDL's thread mixes is written on the main thread.
//
// The voices' sum passes a peak limiter (ceiling kLimiterCeiling, release
// kLimiterReleaseSeconds): a pile-up of loud sounds gets quieter for a moment instead of
// clipping into distortion; anything below the ceiling passes unchanged.
//
// A voice whose playback rate drops to 0 (the effects held by a paused game) fades out over
// kHoldFadeFrames instead of stopping dead, and fades in again when it moves on: no clicks.
//
// The app creates one device, calls Update(unscaledDt) once per frame after the scene's
// frame, and sets AudioListener's position to the main camera. Without a device, sources
// cannot play (they report not playing).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ry {

class AudioClip;
class AudioMixerGroup;
class AudioRecorder;
class AudioSource;

enum class AudioOutput { Null, System };

// A source's ticket to one voice; stale once the voice has ended or was taken by another.
struct AudioVoiceHandle {
  int slot = -1;
  uint64_t id = 0;
  bool valid() const { return slot >= 0; }
};

// How a voice sounds, refreshed by its source every frame.
struct AudioVoiceMix {
  float gainLeft = 1, gainRight = 1;  // source volume × position relative to the listener
  float pitch = 1;                    // negative plays backwards
  bool loop = false;
  AudioMixerGroup* group = nullptr;   // none: straight to the output
};

class AudioDevice {
 public:
  static constexpr int kSampleRate = 44100;
  // Voices heard at once; a sound started beyond this takes the voice of the least important
  // (highest priority number), of those the quietest, then the oldest, unless it is itself
  // less important, or as important and quieter than that one.
  static constexpr int kMaxVoices = 32;
  // About 5 ms.
  static constexpr int kHoldFadeFrames = 220;
  static constexpr float kLimiterCeiling = 0.95f;
  static constexpr float kLimiterReleaseSeconds = 0.15f;

  // Opens the wanted output; System falls back to Null (with a log line) when SDL has no
  // usable device. The newest device is the current one.
  explicit AudioDevice(AudioOutput wanted);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  static AudioDevice* Current() { return current_; }
  AudioOutput output() const { return output_; }
  bool isNull() const { return output_ == AudioOutput::Null; }

  // Once per frame on the main thread: every source refreshes its voices (position relative
  // to the listener, volume, pitch, loop); then, on the Null output, mixes `unscaledDt`
  // seconds (ending the voices that run out); what was mixed goes to the recording.
  void Update(float unscaledDt);

  // Writes the mixer's output from now on to a WAV file (replacing an earlier recording).
  // False, with the reason in `error`, when the file cannot be created.
  bool StartRecording(const std::string& path, std::string* error = nullptr);
  // Finishes the file (also done when the device goes).
  void StopRecording();
  bool isRecording() const { return recorder_ != nullptr; }
  // Stereo frames written to the recording so far.
  int64_t recordedFrames() const;

  // Mixes `frames` stereo frames (2 × frames floats, limited to ±kLimiterCeiling) from the current
  // voices and advances them by that much. SDL's audio thread calls it; tests call it to
  // read what would be heard.
  void MixInto(float* stereo, int frames);

  // Voices playing or paused.
  int activeVoices() const;
  // Stops every voice (scene teardown in tests).
  void StopAll();

 private:
  friend class AudioSource;

  struct Voice {
    uint64_t id = 0;
    bool active = false;
    bool paused = false;
    std::shared_ptr<const AudioClip> clip;  // released on the main thread, never in the mixer
    AudioVoiceMix mix;
    double position = 0;  // in clip frames; reversed voices read the frame just below it
    int priority = 128;
    uint64_t order = 0;  // start order, for stealing the oldest
    float hold = 1;      // fades to 0 while the rate is 0, back to 1 when it moves
  };
  enum class VoiceState { Gone, Paused, Playing };

  // --- used by AudioSource (main thread)
  // An invalid handle when every voice is busy with more important sounds. Without a start
  // time the voice starts at the beginning, or at the end when the pitch is negative.
  AudioVoiceHandle StartVoice(std::shared_ptr<const AudioClip> clip, const AudioVoiceMix& mix, int priority,
                              std::optional<double> startSeconds);
  void StopVoice(AudioVoiceHandle h);
  void PauseVoice(AudioVoiceHandle h, bool paused);
  // Refreshes a live voice; false when it has gone.
  bool SetVoiceMix(AudioVoiceHandle h, const AudioVoiceMix& mix);
  VoiceState State(AudioVoiceHandle h) const;
  std::optional<double> VoiceTime(AudioVoiceHandle h) const;
  void SetVoiceTime(AudioVoiceHandle h, double seconds);

  Voice* Find(AudioVoiceHandle h);
  const Voice* Find(AudioVoiceHandle h) const;
  void DrainRecording();
  void Limit(float* stereo, int frames);
  static void MixVoice(Voice& v, float* stereo, int frames);
  static void Callback(void* self, uint8_t* stream, int bytes);

  static inline AudioDevice* current_ = nullptr;
  static inline uint64_t nextId_ = 1;
  AudioOutput output_ = AudioOutput::Null;
  uint32_t sdlDevice_ = 0;
  mutable std::mutex mutex_;
  std::array<Voice, kMaxVoices> voices_;
  uint64_t order_ = 0;

  // Null output: the game time mixed so far, in seconds and in frames.
  double nullSeconds_ = 0;
  int64_t nullFrames_ = 0;
  std::vector<float> scratch_;
  float limiterEnvelope_ = 0;  // the mixing thread's
  std::unique_ptr<AudioRecorder> recorder_;  // main thread
  mutable std::mutex recordMutex_;
  bool capture_ = false;            // under recordMutex_: MixInto keeps what it mixes
  std::vector<float> captured_;     // under recordMutex_: mixed, not yet written
  std::vector<float> draining_;     // main thread: being written
};

}  // namespace ry
