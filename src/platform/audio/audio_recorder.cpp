/*
 * Turns float frames into 16-bit samples held in a buffer and writes them out in batches. A flush
 * adds the samples at the end of the file, then goes back to rewrite the header from frames_. That
 * count includes buffered frames, so the whole buffer has to be written before the header is. An
 * error found by a flush sets failed_, after which appending and flushing do nothing.
 */
#include "platform/audio/audio_recorder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/core/log.h"

namespace ry {

namespace {
constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
constexpr long kHeaderBytes = 44;

// Shifting out the low byte first gives little-endian fields whatever the machine's own byte
// order.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
}  // namespace

std::unique_ptr<AudioRecorder> AudioRecorder::Open(const std::string& path, int sampleRate, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<AudioRecorder> r(new AudioRecorder(f, path, sampleRate));
  r->WriteHeader();
  // The recorder already owns the file, so returning here closes it.
  if (std::ferror(f)) {
    if (error) *error = "cannot write " + path;
    return nullptr;
  }
  return r;
}

AudioRecorder::~AudioRecorder() {
  Flush();
  if (file_) std::fclose(file_);
}

void AudioRecorder::WriteHeader() {
  // The sizes are those of a file that ends here; capped at what the 32-bit fields hold.
  uint64_t data = static_cast<uint64_t>(frames_) * kChannels * kBytesPerSample;
  uint32_t data32 = static_cast<uint32_t>(std::min<uint64_t>(data, 0xFFFFFFFFull - kHeaderBytes));
  uint8_t h[kHeaderBytes];
  std::memcpy(h, "RIFF", 4);
  // This size leaves out the first 8 bytes: one second at 44100 Hz is 176400 data bytes, so
  // 176436. The cap on data32 keeps the sum from wrapping.
  Put32(h + 4, data32 + kHeaderBytes - 8);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, kChannels);
  Put32(h + 24, static_cast<uint32_t>(rate_));
  Put32(h + 28, static_cast<uint32_t>(rate_ * kChannels * kBytesPerSample));
  Put16(h + 32, kChannels * kBytesPerSample);
  Put16(h + 34, 8 * kBytesPerSample);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data32);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(h, 1, sizeof h, file_);
  // Back to the end, or the next samples would overwrite those after the header.
  std::fseek(file_, 0, SEEK_END);
}

void AudioRecorder::Append(const float* stereo, int frames) {
  if (frames <= 0 || failed_) return;
  size_t n = static_cast<size_t>(frames) * kChannels;
  for (size_t i = 0; i < n; ++i) {
    float v = std::clamp(stereo[i], -1.0f, 1.0f);
    // Scaling by 32767 keeps 1.0 within int16_t, where 32768 would overflow.
    buffer_.push_back(static_cast<int16_t>(std::lround(v * 32767.0f)));
  }
  frames_ += frames;
  // Counts samples, not frames: 65536 is 32768 stereo frames, about 0.74 s at 44100 Hz.
  if (buffer_.size() >= 1u << 16) Flush();
}

bool AudioRecorder::Flush() {
  if (!file_ || failed_) return !failed_;
  // Little-endian samples, as WAV wants them.
  std::vector<uint8_t> bytes(buffer_.size() * kBytesPerSample);
  for (size_t i = 0; i < buffer_.size(); ++i) Put16(bytes.data() + 2 * i, static_cast<uint16_t>(buffer_[i]));
  buffer_.clear();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file_);
  WriteHeader();
  std::fflush(file_);
  if (std::ferror(file_)) {
    failed_ = true;
    Log::Error("Stopped recording the sound: cannot write " + path_);
  }
  return !failed_;
}

}  // namespace ry
