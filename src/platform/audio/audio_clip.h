// Sound clips: decoded sample data (mono or stereo, 16-bit or float, any rate) and the
// registry that names them. The mixer resamples clips to the device rate as it plays them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ry {

class AudioClip {
 public:
  enum class Format { Int16, Float };

  // A clip from interleaved samples (frames × channels). None when the layout is unusable:
  // channels not 1 or 2, a rate outside 1..768000 Hz, or a sample count that is not a whole
  // number of frames.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, int channels, int frequency,
                                                std::vector<float> interleaved);
  static std::shared_ptr<AudioClip> FromSamples(std::string name, int channels, int frequency,
                                                std::vector<int16_t> interleaved);

  // Decodes a WAV (PCM 8/16/24/32-bit, float 32/64) or OGG Vorbis file, recognised by its
  // content. On failure: none, and `error` (when given) says why. Without a name the clip
  // is named after the file (no folder, no extension).
  static std::shared_ptr<AudioClip> LoadFile(const std::string& path, std::string* error = nullptr,
                                             std::string name = {});
  static std::shared_ptr<AudioClip> Decode(const uint8_t* data, size_t size, std::string name,
                                           std::string* error = nullptr);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Frames (samples per channel).
  int64_t samples() const { return frames_; }
  // Seconds at pitch 1.
  float length() const { return static_cast<float>(static_cast<double>(frames_) / frequency_); }
  Format format() const { return format_; }

  // One sample in -1..1 (frame and channel must be in range).
  float Sample(int64_t frame, int channel) const {
    size_t i = static_cast<size_t>(frame) * static_cast<size_t>(channels_) + static_cast<size_t>(channel);
    return format_ == Format::Int16 ? pcm16_[i] * (1.0f / 32768.0f) : pcmFloat_[i];
  }
  // Raw interleaved data; only the one matching format() holds samples.
  const int16_t* data16() const { return pcm16_.data(); }
  const float* dataFloat() const { return pcmFloat_.data(); }

 private:
  AudioClip() = default;
  std::string name_;
  int channels_ = 1;
  int frequency_ = 44100;
  int64_t frames_ = 0;
  Format format_ = Format::Float;
  std::vector<int16_t> pcm16_;
  std::vector<float> pcmFloat_;
};

// The clips the game knows by name (sounds are loaded once and shared by every source).
class AudioClips {
 public:
  // Loads the file and registers it under `name` (replacing a clip of that name). On failure
  // nothing is registered, the reason is logged as an error and given in `error`, and the
  // result is none.
  static std::shared_ptr<AudioClip> Load(const std::string& name, const std::string& path,
                                         std::string* error = nullptr);
  static void Add(const std::string& name, std::shared_ptr<AudioClip> clip);
  // The clip of that name, or none.
  static std::shared_ptr<AudioClip> Get(const std::string& name);
  static void Clear();

 private:
  static std::unordered_map<std::string, std::shared_ptr<AudioClip>>& Table();
};

}  // namespace ry
