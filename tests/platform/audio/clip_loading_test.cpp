// Decoding sound files: every WAV sample format the game's sounds may use, and malformed
// files, which must give an error and never crash or read past the data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"

using namespace ry;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low 16 bits of the value, low byte first as RIFF files store numbers. The casts drop
// whatever lies above, so Put16(b, 0xFFFE) adds FE, then FF.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutTag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}
// Builds one RIFF chunk: tag, size, body. The default claimedSize means "the real size"; another
// value is written as given, so a test can make a chunk lie about its length while the body stays
// as it is.
Bytes Chunk(const char* tag, const Bytes& body, uint32_t claimedSize = UINT32_MAX) {
  Bytes b;
  PutTag(b, tag);
  Put32(b, claimedSize == UINT32_MAX ? static_cast<uint32_t>(body.size()) : claimedSize);
  b.insert(b.end(), body.begin(), body.end());
  // RIFF chunks start at even offsets, so an odd body gets a pad byte that the size field does not
  // count. A LIST body of 3 bytes claims 3 but takes 4, or 12 with its header.
  if (body.size() & 1) b.push_back(0);
  return b;
}

struct Fmt {
  uint16_t tag = 1, channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  int blockAlign = -1;  // -1: consistent with the rest
};
Bytes FmtBody(const Fmt& f) {
  Bytes b;
  // Bytes per frame unless a test sets its own value: 2 channels of 16 bits give 2 * 16 / 8 = 4.
  // The division is whole, so 12-bit mono gives 1.
  uint16_t align = f.blockAlign >= 0 ? static_cast<uint16_t>(f.blockAlign) : static_cast<uint16_t>(f.channels * f.bits / 8);
  Put16(b, f.tag);
  Put16(b, f.channels);
  Put32(b, f.rate);
  // The byte rate is unsigned 32-bit arithmetic and may wrap: a rate of 0xFFFFFFFF with 2-byte
  // frames is written as 0xFFFFFFFE.
  Put32(b, f.rate * align);
  Put16(b, align);
  Put16(b, f.bits);
  return b;
}
// The body is put together first because the RIFF size comes before it in the file. That size
// covers "WAVE" and the chunks, but not the 8 bytes of "RIFF" and the size itself.
Bytes Riff(const std::vector<Bytes>& chunks) {
  Bytes body;
  PutTag(body, "WAVE");
  for (auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b;
  PutTag(b, "RIFF");
  Put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
Bytes WavFile(const Fmt& f, const Bytes& data) { return Riff({Chunk("fmt ", FmtBody(f)), Chunk("data", data)}); }
Bytes FloatBytes(std::initializer_list<float> v) {
  Bytes b;
  for (float f : v) {
    uint32_t u;
    // Copies the bit pattern rather than converting the value; Put32 then writes it low byte first
    // whatever the byte order of the machine.
    std::memcpy(&u, &f, 4);
    Put32(b, u);
  }
  return b;
}

// The clip registry is shared by the whole process, so it is cleared on both sides of a test. The
// process id in the folder name keeps test processes running at the same time out of each other's
// files.
struct ClipFileTest : ::testing::Test {
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ry_audio_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
    AudioClips::Clear();
  }
  void TearDown() override {
    fs::remove_all(dir);
    AudioClips::Clear();
  }
  std::string Write(const std::string& name, const Bytes& b) {
    fs::path p = dir / name;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is handed to a loader. Empty bytes still create an empty file.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return p.string();
  }
  fs::path dir;
};

// Compares a clip with interleaved samples. A failed ASSERT here leaves just this helper, so a
// caller that goes on to use the clip must check the pointer itself.
void ExpectClip(const std::shared_ptr<AudioClip>& c, int channels, int rate, const std::vector<float>& samples) {
  ASSERT_TRUE(c);
  EXPECT_EQ(c->channels(), channels);
  EXPECT_EQ(c->frequency(), rate);
  // samples() counts frames, not single values. Value 3 of a stereo list is looked up below as
  // frame 3 / 2 = 1, channel 3 % 2 = 1.
  ASSERT_EQ(c->samples() * channels, static_cast<int64_t>(samples.size()));
  for (size_t i = 0; i < samples.size(); ++i)
    EXPECT_NEAR(c->Sample(static_cast<int64_t>(i) / channels, static_cast<int>(i) % channels), samples[i], 1e-6f)
        << "sample " << i;
}

}  // namespace

TEST_F(ClipFileTest, DecodesEveryWavSampleFormat) {
  struct Case {
    const char* name;
    Bytes file;
    int channels, rate;
    std::vector<float> samples;
  };
  // Tag 0xFFFE says that the real sample format stands in the extension added below.
  Fmt extensibleFloat{0xFFFE, 1, 48000, 32};
  Bytes extFmt = FmtBody(extensibleFloat);
  Put16(extFmt, 22);      // extension size
  Put16(extFmt, 32);      // valid bits
  Put32(extFmt, 4);       // channel mask
  Put16(extFmt, 3);       // sub-format: IEEE float (rest of the GUID)
  // 16 basic bytes, 2 for the extension size and the 22 it announces make 40. The 26 written so
  // far are filled up with zeros.
  extFmt.resize(40, 0);
  // The data chunk is added by hand after Riff(), so its header claims 1000 bytes while three
  // follow: one 16-bit frame, 0x4000 = 0.5, and half of a second, which must be dropped.
  Bytes cutShort = Riff({Chunk("fmt ", FmtBody({}))});
  PutTag(cutShort, "data");
  Put32(cutShort, 1000);
  cutShort.insert(cutShort.end(), {0x00, 0x40, 0x00});
  // Expected values are the stored number over half its range. 8-bit samples are unsigned around
  // 128, so 255 gives 127 / 128 and 0 gives -1; wider ones are signed, so 16-bit 0xC000 is -16384
  // / 32768 = -0.5.
  Case cases[] = {
      {"8-bit", WavFile({1, 1, 8000, 8}, {128, 255, 0}), 1, 8000, {0, 127 / 128.f, -1}},
      {"16-bit stereo", WavFile({1, 2, 22050, 16}, {0x00, 0x40, 0x00, 0xC0}), 2, 22050, {0.5f, -0.5f}},
      {"24-bit", WavFile({1, 1, 44100, 24}, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}), 1, 44100, {0.5f, -0.5f}},
      {"32-bit", WavFile({1, 1, 44100, 32}, {0, 0, 0, 0x40, 0, 0, 0, 0x80}), 1, 44100, {0.5f, -1}},
      {"float", WavFile({3, 2, 96000, 32}, FloatBytes({0.25f, -0.75f})), 2, 96000, {0.25f, -0.75f}},
      {"extensible float", Riff({Chunk("fmt ", extFmt), Chunk("data", FloatBytes({0.125f}))}), 1, 48000, {0.125f}},
      // Extra chunks, odd padding, data before fmt.
      {"chunk order", Riff({Chunk("LIST", {1, 2, 3}), Chunk("data", {0x00, 0x20}), Chunk("fmt ", FmtBody({}))}), 1,
       44100, {0.25f}},
      // A data chunk claiming more than the file holds keeps the whole frames present.
      {"cut short", cutShort, 1, 44100, {0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto clip = AudioClip::LoadFile(Write("ok.wav", c.file), &error);
    EXPECT_EQ(error, "");
    ExpectClip(clip, c.channels, c.rate, c.samples);
    if (clip) {
      // Without a name of its own, a clip is called after its file, less folder and extension.
      EXPECT_EQ(clip->name(), "ok");
    }
  }
}

TEST_F(ClipFileTest, MalformedFilesGiveAnErrorNotACrash) {
  Bytes garbage(300);
  // A fixed pattern instead of random bytes, so a failure can be repeated.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
  Bytes ogg = garbage;
  // Ogg streams begin with these four bytes, so the file looks like Ogg until the garbage that
  // follows.
  std::memcpy(ogg.data(), "OggS", 4);
  Bytes fmtOnly = Riff({Chunk("fmt ", FmtBody({}))});
  // Four bytes hold just the tag and the channel count; the fmt chunk ends before the rate.
  Bytes shortFmt = Riff({Chunk("fmt ", {1, 0, 1, 0}), Chunk("data", {0, 0})});
  Bytes fmtPastEnd = Riff({Chunk("fmt ", FmtBody({}), 4000)});
  // Each file is wrong in one respect where possible. Three 16-bit channels get 12 bytes, two
  // whole frames, so the channel count alone is at fault; two float channels need 8 bytes a frame
  // and get 7.
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"just RIFF", {'R', 'I', 'F', 'F'}},
      {"not WAVE", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}},
      {"garbage", garbage},
      {"bad ogg", ogg},
      {"no fmt", Riff({Chunk("data", {0, 0})})},
      {"no data", fmtOnly},
      {"short fmt", shortFmt},
      {"fmt past the end", fmtPastEnd},
      {"three channels", WavFile({1, 3, 44100, 16}, Bytes(12))},
      {"no channels", WavFile({1, 0, 44100, 16}, Bytes(12))},
      {"zero rate", WavFile({1, 1, 0, 16}, Bytes(4))},
      {"huge rate", WavFile({1, 1, 0xFFFFFFFF, 16}, Bytes(4))},
      {"12-bit", WavFile({1, 1, 44100, 12}, Bytes(4))},
      {"ADPCM", WavFile({2, 1, 44100, 4}, Bytes(4))},
      {"wrong block align", WavFile({1, 2, 44100, 16, 2}, Bytes(8))},
      {"less than a frame", WavFile({3, 2, 44100, 32}, Bytes(7))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each case, so a message left by the one before can't satisfy the check.
    std::string error;
    EXPECT_EQ(AudioClip::LoadFile(Write("bad.wav", c.file), &error), nullptr);
    EXPECT_NE(error, "");
  }
  std::string error;
  EXPECT_EQ(AudioClip::LoadFile((dir / "missing.wav").string(), &error), nullptr);
  EXPECT_NE(error.find("missing.wav"), std::string::npos);
}

TEST_F(ClipFileTest, RegistryNamesLoadedClipsAndReportsFailures) {
  // 44100 bytes at 2 bytes a frame are 22050 frames, which at 44100 Hz last 0.5 s.
  Bytes second(2 * 44100 / 2);  // half a second of 16-bit mono silence
  auto clip = AudioClips::Load("Pop", Write("pop.wav", WavFile({}, second)));
  ASSERT_TRUE(clip);
  EXPECT_EQ(AudioClips::Get("Pop"), clip);
  // The registered name replaces the one taken from the file, "pop".
  EXPECT_EQ(clip->name(), "Pop");
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);

  LogCapture log;
  std::string error;
  // A failure is told twice: in the caller's error text, and in the log under the clip's
  // registered name.
  EXPECT_EQ(AudioClips::Load("Bang", Write("bang.wav", {'R', 'I', 'F', 'F'}), &error), nullptr);
  EXPECT_NE(error, "");
  EXPECT_TRUE(log.Contains("Bang"));
  EXPECT_EQ(AudioClips::Get("Bang"), nullptr);
  // A failed reload keeps the clip already known under that name.
  EXPECT_EQ(AudioClips::Load("Pop", Write("pop2.wav", {})), nullptr);
  // The very same clip object, not an equal one loaded again.
  EXPECT_EQ(AudioClips::Get("Pop"), clip);
}
