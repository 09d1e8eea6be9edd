#include "platform/audio/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer_group.h"
#include "platform/audio/audio_recorder.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"

namespace ry {

namespace {

// A voice within this many clip frames of its end has ended (absorbs rounding in summed
// frame times; a thousandth of a frame is far below a microsecond).
constexpr double kEndEpsilon = 1e-3;
// -80 dB: a voice this quiet is not mixed, only advanced.
constexpr float kInaudibleGain = 1e-4f;

// Position wrapped into [0, n) for looping voices.
double Wrap(double pos, double n) {
  pos = std::fmod(pos, n);
  if (pos < 0) pos += n;
  if (pos >= n - kEndEpsilon) pos = 0;
  return pos;
}

// Rate in clip frames per output frame, and direction.
double Step(const AudioClip& clip, const AudioVoiceMix& mix) {
  double groupPitch = mix.group ? mix.group->pitch() : 1.0;
  return static_cast<double>(clip.frequency()) / AudioDevice::kSampleRate * std::fabs(mix.pitch) * groupPitch;
}

template <class S> float ToFloat(S s);
template <> float ToFloat<int16_t>(int16_t s) { return s * (1.0f / 32768.0f); }
template <> float ToFloat<float>(float s) { return s; }

// The clip's frame index for reading: wrapped when looping, else held at the ends.
inline int64_t Index(int64_t i, int64_t n, bool loop) {
  if (i >= 0 && i < n) return i;
  if (loop) {
    i %= n;
    return i < 0 ? i + n : i;
  }
  return i < 0 ? 0 : n - 1;
}

template <class S, int Channels>
void MixSamples(const S* data, int64_t n, double& pos, double step, bool reverse, bool loop, float gl, float gr,
                float& hold, float* out, int frames, bool& ended) {
  const double dn = static_cast<double>(n);
  const float holdTarget = step > 0 ? 1.0f : 0.0f;
  constexpr float kHoldStep = 1.0f / AudioDevice::kHoldFadeFrames;
  for (int i = 0; i < frames; ++i) {
    if (!reverse && hold == 1 && holdTarget == 1) {
      // The common case, forward at full level, in a run that cannot reach the end:
      // nothing to check per sample. (The same arithmetic as below, so the same samples.)
      int64_t run = pos < dn - 1 ? static_cast<int64_t>((dn - 1 - pos) / step) : 0;
      run = std::min<int64_t>(run, frames - i);
      for (int64_t k = 0; k < run; ++k, ++i) {
        auto i0 = static_cast<int64_t>(pos);
        float t = static_cast<float>(pos - static_cast<double>(i0));
        float l0 = ToFloat(data[i0 * Channels]), l1 = ToFloat(data[(i0 + 1) * Channels]);
        float left = l0 + (l1 - l0) * t;
        float right = left;
        if constexpr (Channels == 2) {
          float r0 = ToFloat(data[i0 * 2 + 1]), r1 = ToFloat(data[(i0 + 1) * 2 + 1]);
          right = r0 + (r1 - r0) * t;
        }
        out[2 * i] += left * gl;
        out[2 * i + 1] += right * gr;
        pos += step;
      }
      if (i >= frames) break;
    }
    if (!reverse ? pos >= dn - kEndEpsilon : pos <= kEndEpsilon) {
      if (!loop) {
        ended = true;
        return;
      }
      pos = Wrap(pos, dn);
      if (reverse && pos <= kEndEpsilon) pos = dn;
    }
    if (hold != holdTarget) hold = std::clamp(hold + (holdTarget > hold ? kHoldStep : -kHoldStep), 0.0f, 1.0f);
    else if (hold == 0) return;  // held still and faded out: silent, keeps its place
    // Forward play reads at the position; reverse play mirrors it, reading the frame below.
    double x = reverse ? pos - 1.0 : pos;
    double fl = std::floor(x);
    float t = static_cast<float>(x - fl);
    int64_t i0 = Index(static_cast<int64_t>(fl), n, loop);
    int64_t i1 = Index(static_cast<int64_t>(fl) + 1, n, loop);
    float l0 = ToFloat(data[i0 * Channels]), l1 = ToFloat(data[i1 * Channels]);
    float left = l0 + (l1 - l0) * t;
    float right = left;
    if constexpr (Channels == 2) {
      float r0 = ToFloat(data[i0 * 2 + 1]), r1 = ToFloat(data[i1 * 2 + 1]);
      right = r0 + (r1 - r0) * t;
    }
    out[2 * i] += left * gl * hold;
    out[2 * i + 1] += right * gr * hold;
    pos += reverse ? -step : step;
  }
  // A sound that ran out on the last frame has ended now, not a block later.
  if (!loop && (!reverse ? pos >= dn - kEndEpsilon : pos <= kEndEpsilon)) ended = true;
}

}  // namespace

AudioDevice::AudioDevice(AudioOutput wanted) {
  if (wanted == AudioOutput::System) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Warning(std::string("No sound: audio init failed: ") + SDL_GetError());
    } else {
      SDL_AudioSpec want{};
      want.freq = kSampleRate;
      want.format = AUDIO_F32SYS;
      want.channels = 2;
      want.samples = 1024;
      want.callback = [](void* self, Uint8* stream, int bytes) { Callback(self, stream, bytes); };
      want.userdata = this;
      SDL_AudioSpec have{};
      // No changes allowed: SDL converts to whatever the hardware wants.
      sdlDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (sdlDevice_ == 0) {
        Log::Warning(std::string("No sound: cannot open an audio device: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
      } else {
        output_ = AudioOutput::System;
        SDL_PauseAudioDevice(sdlDevice_, 0);
      }
    }
  }
  current_ = this;
}

AudioDevice::~AudioDevice() {
  if (sdlDevice_ != 0) {
    SDL_CloseAudioDevice(sdlDevice_);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  StopRecording();
  if (current_ == this) current_ = nullptr;
}

// ---------------------------------------------------------------- recording

bool AudioDevice::StartRecording(const std::string& path, std::string* error) {
  StopRecording();
  std::unique_ptr<AudioRecorder> r = AudioRecorder::Open(path, kSampleRate, error);
  if (!r) return false;
  recorder_ = std::move(r);
  constexpr size_t kRoom = 2 * 2 * kSampleRate;  // two seconds between frames
  draining_.clear();
  draining_.reserve(kRoom);
  std::lock_guard<std::mutex> lock(recordMutex_);
  captured_.clear();
  captured_.reserve(kRoom);
  capture_ = true;
  return true;
}

void AudioDevice::StopRecording() {
  if (!recorder_) return;
  DrainRecording();
  {
    std::lock_guard<std::mutex> lock(recordMutex_);
    capture_ = false;
    captured_.clear();
  }
  recorder_.reset();  // finishes the file
}

int64_t AudioDevice::recordedFrames() const { return recorder_ ? recorder_->frames() : 0; }

void AudioDevice::DrainRecording() {
  if (!recorder_) return;
  {
    // Swapping keeps both buffers' room, so the mixing thread does not allocate.
    std::lock_guard<std::mutex> lock(recordMutex_);
    draining_.swap(captured_);
  }
  recorder_->Append(draining_.data(), static_cast<int>(draining_.size() / 2));
  draining_.clear();
}

void AudioDevice::Callback(void* self, uint8_t* stream, int bytes) {
  static_cast<AudioDevice*>(self)->MixInto(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

// ---------------------------------------------------------------- frame

void AudioDevice::Update(float unscaledDt) {
  // Sources first, so this frame's positions and volumes are what gets mixed.
  AudioSource::SyncAll(*this);
  if (isNull() && unscaledDt > 0 && std::isfinite(unscaledDt)) {
    // Frames are counted from the summed time, so fractions of a frame are never lost.
    nullSeconds_ += unscaledDt;
    int64_t due = static_cast<int64_t>(std::llround(nullSeconds_ * kSampleRate)) - nullFrames_;
    constexpr int kChunk = 1024;
    scratch_.resize(2 * kChunk);
    while (due > 0) {
      int n = static_cast<int>(std::min<int64_t>(due, kChunk));
      MixInto(scratch_.data(), n);
      due -= n;
      nullFrames_ += n;
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Voice& v : voices_)
      if (!v.active && v.clip) v.clip.reset();
  }
  DrainRecording();
}

void AudioDevice::MixVoice(Voice& v, float* out, int frames) {
  const AudioClip& c = *v.clip;
  double step = Step(c, v.mix);
  if (c.samples() == 0) {
    v.active = false;
    return;
  }
  if (step <= 0 && v.hold <= 0) return;  // held still (pitch 0): silent, keeps its place
  float groupGain = v.mix.group ? v.mix.group->gain() : 1.0f;
  float gl = v.mix.gainLeft * groupGain, gr = v.mix.gainRight * groupGain;
  bool reverse = v.mix.pitch < 0, ended = false;
  if (std::max(gl, gr) < kInaudibleGain && step > 0 && v.hold == 1) {
    // Far below hearing (a pile of people settling): it only moves on.
    const double n = static_cast<double>(c.samples());
    v.position += (reverse ? -step : step) * frames;
    if (reverse ? v.position <= kEndEpsilon : v.position >= n - kEndEpsilon) {
      if (v.mix.loop) {
        v.position = Wrap(v.position, n);
        if (reverse && v.position <= kEndEpsilon) v.position = n;
      } else {
        v.active = false;
      }
    }
    return;
  }
  if (c.format() == AudioClip::Format::Int16) {
    if (c.channels() == 2)
      MixSamples<int16_t, 2>(c.data16(), c.samples(), v.position, step, reverse, v.mix.loop, gl, gr, v.hold, out, frames, ended);
    else
      MixSamples<int16_t, 1>(c.data16(), c.samples(), v.position, step, reverse, v.mix.loop, gl, gr, v.hold, out, frames, ended);
  } else {
    if (c.channels() == 2)
      MixSamples<float, 2>(c.dataFloat(), c.samples(), v.position, step, reverse, v.mix.loop, gl, gr, v.hold, out, frames, ended);
    else
      MixSamples<float, 1>(c.dataFloat(), c.samples(), v.position, step, reverse, v.mix.loop, gl, gr, v.hold, out, frames, ended);
  }
  if (ended) v.active = false;
}

void AudioDevice::MixInto(float* stereo, int frames) {
  if (frames <= 0) return;
  std::memset(stereo, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Voice& v : voices_)
      if (v.active && !v.paused) MixVoice(v, stereo, frames);
  }
  Limit(stereo, frames);
  std::lock_guard<std::mutex> lock(recordMutex_);
  if (capture_) captured_.insert(captured_.end(), stereo, stereo + 2 * frames);
}

void AudioDevice::Limit(float* stereo, int frames) {
  // Instant attack (the sample that raises the envelope is already scaled by it), so the
  // output never passes the ceiling; the gain then recovers over the release time.
  static const float kRelease = std::exp(-1.0f / (kLimiterReleaseSeconds * kSampleRate));
  for (int i = 0; i < frames; ++i) {
    float& l = stereo[2 * i];
    float& r = stereo[2 * i + 1];
    float peak = std::max(std::fabs(l), std::fabs(r));
    limiterEnvelope_ = std::max(peak, limiterEnvelope_ * kRelease);
    if (limiterEnvelope_ > kLimiterCeiling) {
      float g = kLimiterCeiling / limiterEnvelope_;
      l *= g;
      r *= g;
    }
    l = std::clamp(l, -1.0f, 1.0f);
    r = std::clamp(r, -1.0f, 1.0f);
  }
}

int AudioDevice::activeVoices() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

void AudioDevice::StopAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (Voice& v : voices_) {
    v.active = false;
    v.clip.reset();
  }
}

// ---------------------------------------------------------------- voices

AudioVoiceHandle AudioDevice::StartVoice(std::shared_ptr<const AudioClip> clip, const AudioVoiceMix& mix,
                                         int priority, std::optional<double> startSeconds) {
  if (!clip) return {};
  std::lock_guard<std::mutex> lock(mutex_);
  int slot = -1;
  for (int i = 0; i < kMaxVoices; ++i)
    if (!voices_[static_cast<size_t>(i)].active) {
      slot = i;
      break;
    }
  if (slot < 0) {
    // Every voice is busy: the least important sound gives way; of those the quietest, then
    // the oldest, so a pile of faint knocks never silences a loud crack.
    auto loudness = [](const AudioVoiceMix& m) { return std::max(m.gainLeft, m.gainRight); };
    int victim = 0;
    for (int i = 1; i < kMaxVoices; ++i) {
      const Voice& a = voices_[static_cast<size_t>(i)];
      const Voice& b = voices_[static_cast<size_t>(victim)];
      float la = loudness(a.mix), lb = loudness(b.mix);
      if (a.priority != b.priority ? a.priority > b.priority : la != lb ? la < lb : a.order < b.order) victim = i;
    }
    const Voice& gives = voices_[static_cast<size_t>(victim)];
    // The new sound matters least, or is as unimportant and quieter than all that play.
    if (gives.priority < priority || (gives.priority == priority && loudness(mix) < loudness(gives.mix))) return {};
    slot = victim;
  }
  Voice& v = voices_[static_cast<size_t>(slot)];
  v.id = nextId_++;
  v.active = true;
  v.paused = false;
  const double n = static_cast<double>(clip->samples());
  if (startSeconds) v.position = std::clamp(*startSeconds * clip->frequency(), 0.0, n);
  else v.position = mix.pitch < 0 ? n : 0.0;
  v.clip = std::move(clip);
  v.mix = mix;
  v.priority = priority;
  v.order = order_++;
  v.hold = 1;
  return {slot, v.id};
}

AudioDevice::Voice* AudioDevice::Find(AudioVoiceHandle h) {
  if (h.slot < 0 || h.slot >= kMaxVoices) return nullptr;
  Voice& v = voices_[static_cast<size_t>(h.slot)];
  return v.id == h.id && v.active ? &v : nullptr;
}
const AudioDevice::Voice* AudioDevice::Find(AudioVoiceHandle h) const {
  return const_cast<AudioDevice*>(this)->Find(h);
}

void AudioDevice::StopVoice(AudioVoiceHandle h) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Voice* v = Find(h)) v->active = false;
}

void AudioDevice::PauseVoice(AudioVoiceHandle h, bool paused) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Voice* v = Find(h)) v->paused = paused;
}

bool AudioDevice::SetVoiceMix(AudioVoiceHandle h, const AudioVoiceMix& mix) {
  std::lock_guard<std::mutex> lock(mutex_);
  Voice* v = Find(h);
  if (v) v->mix = mix;
  return v != nullptr;
}

AudioDevice::VoiceState AudioDevice::State(AudioVoiceHandle h) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Voice* v = Find(h);
  if (!v) return VoiceState::Gone;
  return v->paused ? VoiceState::Paused : VoiceState::Playing;
}

std::optional<double> AudioDevice::VoiceTime(AudioVoiceHandle h) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Voice* v = Find(h);
  if (!v) return std::nullopt;
  return v->position / v->clip->frequency();
}

void AudioDevice::SetVoiceTime(AudioVoiceHandle h, double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Voice* v = Find(h))
    v->position = std::clamp(seconds * v->clip->frequency(), 0.0, static_cast<double>(v->clip->samples()));
}

}  // namespace ry
