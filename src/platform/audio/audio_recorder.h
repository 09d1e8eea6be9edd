// Writes what the mixer outputs to a WAV file: stereo 16-bit PCM at the device's rate. The
// header's sizes are kept right as the file grows (rewritten at every flush), so a run that
// ends early still leaves a playable file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace ry {

class AudioRecorder {
 public:
  // None (and `error` says why) when the file cannot be created.
  static std::unique_ptr<AudioRecorder> Open(const std::string& path, int sampleRate, std::string* error);
  ~AudioRecorder();
  AudioRecorder(const AudioRecorder&) = delete;
  AudioRecorder& operator=(const AudioRecorder&) = delete;

  // Appends interleaved stereo frames in -1..1.
  void Append(const float* stereo, int frames);
  // Writes what is buffered and brings the header up to date. False once writing has failed
  // (the disk is full, the file went away); the error is logged once.
  bool Flush();

  const std::string& path() const { return path_; }
  int64_t frames() const { return frames_; }

 private:
  AudioRecorder(std::FILE* f, std::string path, int sampleRate) : file_(f), path_(std::move(path)), rate_(sampleRate) {}
  void WriteHeader();

  std::FILE* file_ = nullptr;
  std::string path_;
  int rate_ = 44100;
  int64_t frames_ = 0;
  std::vector<int16_t> buffer_;
  bool failed_ = false;
};

}  // namespace ry
