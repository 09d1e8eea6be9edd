// What a run sounds like, measured from the samples that --record-audio writes: a crate
// dropped on the left of the view and a person flung into the right-hand wall are heard
// right as they hit, each on its own side, and a bone break is among the sounds; the
// background tracks play when they are not turned down.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "run_game.h"

using namespace ry::testing;
using nlohmann::json;

namespace {

constexpr int kFramesPerVideoFrame = 44100 / 60;

// A 16-bit stereo WAV as the game writes it.
struct Recording {
  int channels = 0, rate = 0;
  std::vector<int16_t> samples;

  static Recording Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), {});
    Recording r;
    if (b.size() < 44) return r;
    auto u16 = [&](size_t o) { return static_cast<uint16_t>(b[o] | (b[o + 1] << 8)); };
    r.channels = u16(22);
    r.rate = static_cast<int>(u16(24) | (u16(26) << 16));
    for (size_t o = 44; o + 1 < b.size(); o += 2) r.samples.push_back(static_cast<int16_t>(u16(o)));
    return r;
  }
  int videoFrames() const { return static_cast<int>(samples.size() / 2 / kFramesPerVideoFrame); }
  // RMS of one channel (0 left, 1 right) over game frames [from, to), in dB of full scale.
  double Level(int from, int to, int channel) const {
    double sum = 0;
    size_t n = 0;
    for (size_t f = static_cast<size_t>(from) * kFramesPerVideoFrame;
         f < static_cast<size_t>(to) * kFramesPerVideoFrame && 2 * f + 1 < samples.size(); ++f, ++n) {
      double v = samples[2 * f + static_cast<size_t>(channel)] / 32768.0;
      sum += v * v;
    }
    return n ? 10 * std::log10(sum / static_cast<double>(n) + 1e-20) : -200;
  }
  double Level(int from, int to) const { return std::max(Level(from, to, 0), Level(from, to, 1)); }
};

// The first frame in [from, to) whose dump passes `test`, or -1.
int FirstFrame(const TempDir& dir, const char* prefix, int from, int to, const std::function<bool(const json&)>& test) {
  for (int f = from; f < to; ++f)
    if (test(ReadJson(dir / (prefix + std::to_string(f) + ".json")))) return f;
  return -1;
}
bool HasSound(const json& dump, const std::string& prefix, double minX = -1e9) {
  for (const json& s : dump["sounds"])
    if (s["name"].get<std::string>().rfind(prefix, 0) == 0 && s["position"][0].get<double>() >= minX) return true;
  return false;
}

constexpr double kSilence = -90;  // dB: digital silence reads about -200

}  // namespace

TEST(Sound, ACrateOnTheLeftAndAPersonFlungIntoTheRightWallAreHeardWhereAndWhenTheyHit) {
  TempDir dir;
  // The background tracks turned down on the options, as a player can, so only the events
  // are heard; the view spans x from -10.7 to 10.7.
  std::filesystem::create_directories(dir / "data");
  std::ofstream(dir / "data/prefs.json") << R"({"ints": {}, "floats": {"Options Panel AmbientVolume": -80}})";
  {
    std::ofstream s(dir / "play.jsonl");
    auto line = [&](int frame, const std::string& rest) { s << R"({"frame": )" << frame << ", " << rest << "}\n"; };
    auto dump = [&](int frame, const std::string& name) {
      line(frame, R"("do": "dump", "file": ")" + (dir / name) + "\"");
    };
    line(10, R"("do": "click", "ui": "Spawn Button")");
    line(14, R"("do": "click", "ui": "Person Preview")");
    line(24, R"("do": "mouse", "button": "down", "world": [6.0, 1.2])");
    line(25, R"("do": "mouse", "button": "up", "world": [6.0, 1.2])");
    line(30, R"("do": "click", "ui": "Spawn Button")");
    // Once the first scene has settled, a crate from high up on the left (below the open panel).
    line(300, R"("do": "click", "ui": "Spawn Button")");
    line(310, R"("do": "click", "ui": "Crate Preview")");
    line(320, R"("do": "mouse", "button": "down", "world": [-6.5, 5.1])");
    line(321, R"("do": "mouse", "button": "up", "world": [-6.5, 5.1])");
    line(326, R"("do": "click", "ui": "Spawn Button")");
    for (int f = 322; f < 420; ++f) dump(f, NumberedName("c", f, ".json"));
    // The person yanked by its near hand up and into the right-hand wall.
    double x = 6.05, y = 0.8;
    line(500, R"("do": "mouse", "button": "down", "world": [6.05, 0.8])");
    for (int k = 1; k <= 6; ++k) {
      x = std::min(9.3, x + 0.8);
      y += 0.6;
      line(500 + k, R"("do": "mouse", "button": "move", "world": [)" + std::to_string(x) + ", " + std::to_string(y) + "]");
    }
    line(507, R"("do": "mouse", "button": "up", "world": [9.3, 4.4])");
    for (int f = 500; f < 560; ++f) dump(f, NumberedName("p", f, ".json"));
    line(1500, R"("do": "quit")");
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "play.jsonl") + " --data-dir " + (dir / "data") +
                        " --record-audio " + (dir / "run.wav") + " --dump " + (dir / "end.json"),
                    dir / "log"),
            0)
      << ReadText(dir / "log");
  Recording rec = Recording::Read(dir / "run.wav");
  EXPECT_EQ(rec.channels, 2);
  EXPECT_EQ(rec.rate, 44100);
  EXPECT_EQ(rec.videoFrames(), 1500) << "every frame of the run, at the device's rate";

  // The crate: silent while it falls, heard in the frame it lands, louder on the left.
  int landed = FirstFrame(dir, "c", 322, 420, [](const json& d) {
    for (const json& o : d["objects"])
      if (o["name"] == "Crate" && o["position"][0].get<double>() < -6 && o["position"][1].get<double>() < 0.6 &&
          o["velocity"][1].get<double>() > -1)  // down on the ground, no longer falling
        return true;
    return false;
  });
  ASSERT_GT(landed, 330) << "the crate reached the ground";
  int hit = landed - 1;  // the frame whose physics step saw the impact
  EXPECT_LT(rec.Level(330, hit), kSilence) << "nothing sounds while it falls";
  EXPECT_GT(rec.Level(hit, hit + 1), -30) << "the landing is heard at once";
  EXPECT_GT(rec.Level(hit, hit + 6), -30);
  double left = rec.Level(hit, hit + 6, 0), right = rec.Level(hit, hit + 6, 1);
  EXPECT_GT(left - right, 3) << "left " << left << " dB, right " << right << " dB";
  EXPECT_TRUE(HasSound(ReadJson(dir / NumberedName("c", landed, ".json")), "impact_wood_")) << "a wood knock";

  // The person: quiet until the yank, then the wall, heard on the right.
  EXPECT_LT(rec.Level(440, 500), kSilence) << "a person standing still makes no sound";
  int wall = FirstFrame(dir, "p", 500, 560, [](const json& d) { return HasSound(d, "flesh_thud_", 9.0); });
  ASSERT_GT(wall, 500) << "flesh struck the wall at x = 9.5";
  EXPECT_GT(rec.Level(wall - 1, wall + 5), -30);
  left = rec.Level(wall - 1, wall + 5, 0);
  right = rec.Level(wall - 1, wall + 5, 1);
  EXPECT_GT(right - left, 3) << "left " << left << " dB, right " << right << " dB";

  // A bone breaks in the yank: its crack plays from that frame on, and the run is loud then.
  int broke = FirstFrame(dir, "p", 500, 560, [](const json& d) { return !d["people"][0]["broken"].empty(); });
  ASSERT_GT(broke, 500) << "a bone broke";
  json atBreak = ReadJson(dir / NumberedName("p", broke, ".json"));
  EXPECT_TRUE(HasSound(atBreak, "bone_crack_")) << atBreak["sounds"].dump();
  EXPECT_GT(rec.Level(broke - 1, broke + 3), -30);

  // The yank throws the person high; it has landed and come to rest long before the end, and
  // no sound objects are left.
  EXPECT_GT(ReadJson(dir / "p520.json")["counts"]["sounds"].get<int>(), 0);
  EXPECT_EQ(ReadJson(dir / "end.json")["counts"]["sounds"], 0);
  EXPECT_LT(rec.Level(1440, 1500), kSilence);
}

TEST(Sound, TheBackgroundTracksPlayUnlessTurnedDown) {
  TempDir dir;
  ASSERT_EQ(RunGame("--headless --frames 240 --data-dir " + (dir / "data") + " --record-audio " + (dir / "a.wav"),
                    dir / "log"),
            0)
      << ReadText(dir / "log");
  Recording rec = Recording::Read(dir / "a.wav");
  // Past the first scene's landings, the music alone: centred, audible, not loud.
  double left = rec.Level(180, 240, 0), right = rec.Level(180, 240, 1);
  EXPECT_GT(left, -40);
  EXPECT_LT(left, -10);
  EXPECT_NEAR(left, right, 0.5) << "background tracks are not positional";
}

TEST(Sound, ARecordingThatCannotBeWrittenStopsTheRunWithTheReason) {
  TempDir dir;
  EXPECT_EQ(RunGame("--headless --frames 2 --data-dir " + (dir / "data") + " --record-audio " + (dir / "no/such/a.wav"),
                    dir / "log"),
            1);
  EXPECT_NE(ReadText(dir / "log").find("Cannot record the sound"), std::string::npos) << ReadText(dir / "log");
}

TEST(Sound, TheSameHeadlessRunRecordsTheSameSamples) {
  TempDir dir;
  for (const char* name : {"a.wav", "b.wav"})
    ASSERT_EQ(RunGame("--headless --frames 200 --data-dir " + (dir / "data") + " --record-audio " + (dir / name),
                      dir / "log"),
              0)
        << ReadText(dir / "log");
  std::string a = ReadText(dir / "a.wav"), b = ReadText(dir / "b.wav");
  EXPECT_EQ(a.size(), 44u + 200u * 735u * 4u);
  EXPECT_TRUE(a == b) << "the crates' and balls' landings and the music, sample for sample";
}
