/*
 * Turns WAV or Ogg Vorbis bytes into interleaved samples and keeps finished clips in a table by
 * name. LoadFile reads a whole file and hands it to Decode, which picks the format from the
 * leading bytes. For WAV, ParseWav finds and checks the sample data without converting it, and
 * Decode relies on those checks when it indexes the bytes. Both formats end in a FromSamples
 * overload, which builds the clip. A failed decode returns null with a reason, which
 * AudioClips::Load logs without touching the table.
 */
#include "platform/audio/audio_clip.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/core/log.h"

// Debian's libstb carries the decoder; take only its declarations here.
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace ry {

namespace {

constexpr int kMaxFrequency = 768000;
// Larger files are refused rather than read into memory (an hour of stereo float is ~1.3 GB).
constexpr size_t kMaxFileBytes = size_t{1} << 30;

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Assembles little-endian bytes one at a time, so neither host byte order nor alignment matters:
// 44 AC 00 00 in hex gives 44100. The casts keep the top byte from being shifted into the sign bit
// of an int.
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

std::nullptr_t NoClip(std::string* error, const std::string& why) {
  if (error) *error = why;
  return nullptr;
}

bool LayoutOk(int channels, int frequency) {
  return (channels == 1 || channels == 2) && frequency >= 1 && frequency <= kMaxFrequency;
}

// Replaces NaN and infinity with silence, as a single such sample would spread through any sum it
// enters.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

struct WavFormat {
  int tag = 0;  // 1 integer PCM, 3 IEEE float
  int channels = 0;
  int frequency = 0;
  int blockAlign = 0;
  int bits = 0;
};

// RIFF/WAVE: a "fmt " chunk and a "data" chunk in any order, other chunks skipped.
// Every size is checked against the bytes actually present; a data chunk that claims more
// than the file holds is cut to what is there.
bool ParseWav(const uint8_t* d, size_t n, WavFormat& fmt, const uint8_t*& pcm, size_t& pcmBytes,
              std::string* error) {
  if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0)
    return Fail(error, "not a RIFF/WAVE file");
  bool haveFmt = false, haveData = false;
  size_t pos = 12;
  // Requires a whole chunk header, which also keeps n - body from wrapping below zero.
  while (pos + 8 <= n) {
    const uint8_t* id = d + pos;
    size_t size = ReadU32(d + pos + 4);
    size_t body = pos + 8;
    size_t avail = n - body;
    if (std::memcmp(id, "fmt ", 4) == 0) {
      if (size < 16 || size > avail) return Fail(error, "truncated fmt chunk");
      const uint8_t* f = d + body;
      fmt.tag = ReadU16(f);
      fmt.channels = ReadU16(f + 2);
      uint32_t rate = ReadU32(f + 4);
      // A rate above the limit becomes -1, so it cannot overflow the int and LayoutOk rejects it
      // later. The error text then shows -1 rather than the rate in the file.
      fmt.frequency = rate > static_cast<uint32_t>(kMaxFrequency) ? -1 : static_cast<int>(rate);
      fmt.blockAlign = ReadU16(f + 12);
      fmt.bits = ReadU16(f + 14);
      if (fmt.tag == 0xFFFE) {  // WAVE_FORMAT_EXTENSIBLE: the sub-format GUID starts with the tag
        // The sub-format GUID fills bytes 24 to 39, so a shorter chunk could not hold it.
        if (size < 40) return Fail(error, "truncated extensible fmt chunk");
        fmt.tag = ReadU16(f + 24);
      }
      haveFmt = true;
    } else if (std::memcmp(id, "data", 4) == 0) {
      pcm = d + body;
      pcmBytes = size < avail ? size : avail;
      haveData = true;
    }
    // Stops before pos is moved past the data present. Otherwise chunks are padded to an even
    // length: a body at 20 with size 5 puts the next header at 26.
    if (size > avail) break;
    pos = body + size + (size & 1);
  }
  if (!haveFmt) return Fail(error, "no fmt chunk");
  if (!haveData) return Fail(error, "no data chunk");
  if (!LayoutOk(fmt.channels, fmt.frequency))
    return Fail(error, "unsupported layout: " + std::to_string(fmt.channels) + " channels at " +
                           std::to_string(fmt.frequency) + " Hz (mono or stereo, 1..768000 Hz)");
  bool intOk = fmt.tag == 1 && (fmt.bits == 8 || fmt.bits == 16 || fmt.bits == 24 || fmt.bits == 32);
  bool floatOk = fmt.tag == 3 && (fmt.bits == 32 || fmt.bits == 64);
  if (!intOk && !floatOk)
    return Fail(error, "unsupported sample format " + std::to_string(fmt.tag) + " with " +
                           std::to_string(fmt.bits) + " bits");
  // Decode steps through samples by their packed width, so padded layouts are refused: 24-bit
  // stereo must have a block of 6 bytes. This also guarantees a nonzero divisor when Decode counts
  // frames.
  if (fmt.blockAlign != fmt.channels * fmt.bits / 8) return Fail(error, "inconsistent block alignment");
  if (pcmBytes < static_cast<size_t>(fmt.blockAlign)) return Fail(error, "no sample data");
  return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int channels, int frequency,
                                                  std::vector<float> interleaved) {
  // LayoutOk has to come first, since it rules out zero channels before the remainder is taken.
  // Five samples in stereo are not whole frames and give null.
  if (!LayoutOk(channels, frequency) || interleaved.size() % static_cast<size_t>(channels) != 0) return nullptr;
  std::shared_ptr<AudioClip> c(new AudioClip());
  c->name_ = std::move(name);
  c->channels_ = channels;
  c->frequency_ = frequency;
  c->frames_ = static_cast<int64_t>(interleaved.size() / static_cast<size_t>(channels));
  c->format_ = Format::Float;
  // Only the float overload needs this pass; 16-bit samples are always finite.
  for (float& v : interleaved) v = Finite(v);
  c->pcmFloat_ = std::move(interleaved);
  return c;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int channels, int frequency,
                                                  std::vector<int16_t> interleaved) {
  if (!LayoutOk(channels, frequency) || interleaved.size() % static_cast<size_t>(channels) != 0) return nullptr;
  std::shared_ptr<AudioClip> c(new AudioClip());
  c->name_ = std::move(name);
  c->channels_ = channels;
  c->frequency_ = frequency;
  c->frames_ = static_cast<int64_t>(interleaved.size() / static_cast<size_t>(channels));
  c->format_ = Format::Int16;
  c->pcm16_ = std::move(interleaved);
  return c;
}

std::shared_ptr<AudioClip> AudioClip::Decode(const uint8_t* data, size_t size, std::string name,
                                             std::string* error) {
  if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) {
    // The decoder takes its length as an int, so a larger size would not survive the cast below.
    if (size > static_cast<size_t>(INT32_MAX)) return NoClip(error, "file too large");
    int channels = 0, rate = 0;
    short* out = nullptr;
    int frames = stb_vorbis_decode_memory(data, static_cast<int>(size), &channels, &rate, &out);
    if (frames < 0 || !out) {
      std::free(out);
      return NoClip(error, "not a readable Ogg Vorbis stream");
    }
    // The decoder returns frames per channel in a malloc'd buffer owned by this function. The
    // samples are copied out first so that the buffer can be freed before any of the later
    // returns.
    std::vector<int16_t> pcm(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels > 0 ? channels : 0));
    std::free(out);
    if (!LayoutOk(channels, rate))
      return NoClip(error, "unsupported layout: " + std::to_string(channels) + " channels at " +
                               std::to_string(rate) + " Hz (mono or stereo, 1..768000 Hz)");
    if (frames == 0) return NoClip(error, "no sample data");
    return FromSamples(std::move(name), channels, rate, std::move(pcm));
  }

  WavFormat fmt;
  const uint8_t* pcm = nullptr;
  size_t bytes = 0;
  if (!ParseWav(data, size, fmt, pcm, bytes, error)) return nullptr;
  // Integer division drops an incomplete last frame: 10 bytes with a block of 4 give 2 frames.
  size_t frames = bytes / static_cast<size_t>(fmt.blockAlign);
  size_t count = frames * static_cast<size_t>(fmt.channels);
  if (fmt.tag == 1 && fmt.bits <= 16) {
    std::vector<int16_t> s(count);
    // 8-bit WAV samples are unsigned around 128, so 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512. 16-bit samples keep their bits and are only reread as signed.
    for (size_t i = 0; i < count; ++i)
      s[i] = fmt.bits == 8 ? static_cast<int16_t>((pcm[i] - 128) * 256)
                           : static_cast<int16_t>(ReadU16(pcm + 2 * i));
    return FromSamples(std::move(name), fmt.channels, fmt.frequency, std::move(s));
  }
  std::vector<float> s(count);
  for (size_t i = 0; i < count; ++i) {
    if (fmt.tag == 1 && fmt.bits == 24) {
      const uint8_t* p = pcm + 3 * i;
      // The three bytes go into the top of a 32-bit word, which puts their sign bit in place and
      // lets 24-bit data share the 32-bit scale. Bytes 00 00 C0 in hex become -1073741824, or
      // -0.5.
      int32_t v = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
                                       (static_cast<uint32_t>(p[2]) << 24));
      s[i] = static_cast<float>(v / 2147483648.0);
    } else if (fmt.tag == 1) {
      s[i] = static_cast<float>(static_cast<int32_t>(ReadU32(pcm + 4 * i)) / 2147483648.0);
    } else if (fmt.bits == 32) {
      uint32_t u = ReadU32(pcm + 4 * i);
      float f;
      // Copies the bit pattern; a cast would convert the integer's value, and reading it through a
      // float pointer would break the aliasing rules.
      std::memcpy(&f, &u, 4);
      s[i] = f;
    } else {
      uint64_t u = ReadU32(pcm + 8 * i) | (static_cast<uint64_t>(ReadU32(pcm + 8 * i + 4)) << 32);
      double f;
      std::memcpy(&f, &u, 8);
      s[i] = static_cast<float>(f);
    }
  }
  return FromSamples(std::move(name), fmt.channels, fmt.frequency, std::move(s));
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& path, std::string* error, std::string name) {
  // Opened at the end so that tellg gives the size before anything is allocated.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return NoClip(error, "cannot open " + path);
  std::streamoff end = in.tellg();
  if (end < 0) return NoClip(error, "cannot read " + path);
  if (static_cast<uint64_t>(end) > kMaxFileBytes) return NoClip(error, "file too large: " + path);
  std::vector<uint8_t> bytes(static_cast<size_t>(end));
  in.seekg(0);
  // An empty file skips the read and is turned down by ParseWav, which needs at least 12 bytes.
  if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), end))
    return NoClip(error, "cannot read " + path);
  if (name.empty()) {
    size_t slash = path.find_last_of("/\\");
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    // Cuts only the last extension, so "a.b.wav" becomes "a.b". A leading dot is kept, as cutting
    // there would leave no name.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
  }
  // The reason is collected locally so that the path can be put in front of it.
  std::string why;
  auto clip = Decode(bytes.data(), bytes.size(), std::move(name), &why);
  if (!clip && error) *error = path + ": " + why;
  return clip;
}

// ---------------------------------------------------------------- registry

std::unordered_map<std::string, std::shared_ptr<AudioClip>>& AudioClips::Table() {
  // Built on first use, so the table exists even if a clip is registered while other statics are
  // being initialised.
  static std::unordered_map<std::string, std::shared_ptr<AudioClip>> table;
  return table;
}

std::shared_ptr<AudioClip> AudioClips::Load(const std::string& name, const std::string& path, std::string* error) {
  std::string why;
  auto clip = AudioClip::LoadFile(path, &why, name);
  if (!clip) {
    Log::Error("Sound \"" + name + "\" not loaded: " + why);
    if (error) *error = why;
    return nullptr;
  }
  // Reached only after a successful load, so a failed reload leaves the earlier clip registered.
  // Anyone holding a shared pointer to a replaced clip keeps it alive.
  Table()[name] = clip;
  return clip;
}

void AudioClips::Add(const std::string& name, std::shared_ptr<AudioClip> clip) {
  // Adding a null clip removes the name, so Get never finds an entry that holds null.
  if (clip) Table()[name] = std::move(clip);
  else Table().erase(name);
}

std::shared_ptr<AudioClip> AudioClips::Get(const std::string& name) {
  auto it = Table().find(name);
  return it == Table().end() ? nullptr : it->second;
}

void AudioClips::Clear() { Table().clear(); }

}  // namespace ry
