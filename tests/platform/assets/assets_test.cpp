// The committed sprites and sounds match assets/manifest.json, by which the game
// loads them: every listed file exists and decodes at its listed size and length,
// nothing on disk is left out, and the names the game asks for are all there.

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The source directory is fixed at compile time, so the tests find the assets whatever directory
// they are run from.
fs::path AssetsDir() { return fs::path(RAGYARD_SOURCE_DIR) / "assets"; }

// The manifest is parsed once, on first use, and shared by the tests. With exceptions off, a
// missing or malformed file gives a discarded value instead of a throw, and the first test checks
// for that.
const json& Manifest() {
  static const json manifest = [] {
    std::ifstream in(AssetsDir() / "manifest.json");
    return json::parse(in, nullptr, /*allow_exceptions=*/false);
  }();
  return manifest;
}

// Collects the names of one section, which must exist, since indexing a const json object requires
// the key. Duplicates collapse in the set, so uniqueness is tested separately.
std::set<std::string> Names(const char* section) {
  std::set<std::string> names;
  for (const json& entry : Manifest()[section]) names.insert(entry.value("name", ""));
  return names;
}

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// Decodes to four channels whatever the file stores, so callers can step through pixels four bytes
// at a time with alpha at offset 3. Returns false when decoding fails, leaving the pixel vector as
// it was.
bool LoadPng(const fs::path& file, Image& out) {
  int channels = 0;
  stbi_uc* data = stbi_load(file.string().c_str(), &out.width, &out.height, &channels, 4);
  if (data == nullptr) return false;
  // The cast makes the whole product size_t arithmetic. A 100 by 50 image gives 20000 bytes,
  // copied before the decoder's buffer is freed.
  out.rgba.assign(data, data + static_cast<size_t>(out.width) * out.height * 4);
  stbi_image_free(data);
  return true;
}

// A PCM WAV read chunk by chunk (so extra chunks before "data" are fine).
struct Wav {
  std::string error;  // empty when the file is a valid PCM WAV
  int format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  std::vector<int16_t> samples;
};

// Reads a little-endian value: bytes 44 AC 00 00 in hex give 0xAC44, which is 44100. Each byte
// passes through uint8_t because char may be signed, and a byte such as 0xAC would otherwise smear
// ones over the higher bits. The caller must make sure that four bytes are available.
uint32_t U32(const std::vector<char>& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t U16(const std::vector<char>& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// Walks the chunks after the 12-byte header, taking the format from "fmt " and the samples from
// the first "data" chunk, where it stops. Any problem is reported through the error text with an
// early return, so fields are meaningful only when that text is empty.
Wav ReadWav(const fs::path& file) {
  Wav wav;
  std::ifstream in(file, std::ios::binary);
  std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The size test comes first so that the two tag comparisons never read beyond a short file.
  if (b.size() < 12 || std::string(b.data(), 4) != "RIFF" || std::string(b.data() + 8, 4) != "WAVE") {
    wav.error = "not a RIFF/WAVE file";
    return wav;
  }
  // The stored RIFF size leaves out the tag and the size field itself: a 1044-byte file stores
  // 1036. A truncated file or one with extra bytes at the end fails here.
  if (U32(b, 4) + 8 != b.size()) {
    wav.error = "RIFF size does not match the file size";
    return wav;
  }
  bool haveFormat = false;
  // A chunk needs 8 bytes of header. Fewer than that left over ends the walk, which then reports
  // that no data was found.
  for (size_t at = 12; at + 8 <= b.size();) {
    std::string id(b.data() + at, 4);
    uint32_t size = U32(b, at + 4);
    size_t body = at + 8;
    // This bound covers every read from the chunk body below.
    if (body + size > b.size()) {
      wav.error = "chunk '" + id + "' runs past the end";
      return wav;
    }
    // The fields read here reach up to byte 15 of the body. A shorter "fmt " chunk is passed over
    // like an unknown one, and a later "data" chunk is then reported as coming too early.
    if (id == "fmt " && size >= 16) {
      wav.format = U16(b, body);
      wav.channels = U16(b, body + 2);
      wav.rate = U32(b, body + 4);
      wav.bits = U16(b, body + 14);
      uint32_t byteRate = U32(b, body + 8);
      uint16_t align = U16(b, body + 12);
      // For mono 16-bit sound at 44100 Hz the block align is 1 * 16 / 8 = 2 and the byte rate
      // 44100 * 2 = 88200.
      if (align != wav.channels * wav.bits / 8 || byteRate != wav.rate * align) {
        wav.error = "inconsistent block align or byte rate";
        return wav;
      }
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) {
        wav.error = "data before fmt";
        return wav;
      }
      // Samples are read as 16-bit whatever the format chunk says, so they make sense only for
      // 16-bit files. The duration test checks the bit depth itself.
      wav.samples.resize(size / 2);
      for (size_t i = 0; i < wav.samples.size(); ++i) {
        wav.samples[i] = static_cast<int16_t>(U16(b, body + i * 2));
      }
      return wav;
    }
    // Chunks start at even offsets, and the padding byte is not counted in the size. A 5-byte
    // chunk therefore moves the position on by 6.
    at = body + size + (size & 1u);
  }
  wav.error = "no data chunk";
  return wav;
}

// Compares both ways: each manifest entry must have a file, then each PNG or WAV on disk must have
// an entry. One set of names serves both sections, so a sprite and a sound cannot share a name
// either.
TEST(AssetManifest, ListsEveryFileOnDiskOnceUnderAUniqueName) {
  ASSERT_FALSE(Manifest().is_discarded()) << "assets/manifest.json is missing or not JSON";
  ASSERT_TRUE(Manifest().contains("sprites") && Manifest().contains("sounds"));
  std::set<std::string> names, listed;
  for (const char* section : {"sprites", "sounds"}) {
    for (const json& entry : Manifest()[section]) {
      std::string name = entry.value("name", ""), file = entry.value("file", "");
      EXPECT_TRUE(names.insert(name).second) << "name listed twice: " << name;
      EXPECT_TRUE(fs::is_regular_file(AssetsDir() / file)) << file << " is listed but missing";
      listed.insert(file);
    }
  }
  for (const char* folder : {"sprites", "sounds"}) {
    // The listing does not go into subfolders, and files with other extensions are skipped.
    for (const auto& f : fs::directory_iterator(AssetsDir() / folder)) {
      std::string ext = f.path().extension().string();
      if (ext != ".png" && ext != ".wav") continue;
      // Manifest paths must have this exact form, folder and forward slash included, as in
      // "sprites/crate.png".
      std::string rel = std::string(folder) + "/" + f.path().filename().string();
      EXPECT_TRUE(listed.count(rel)) << rel << " is on disk but not in the manifest";
    }
  }
}

// Builds the list of wanted names and looks each one up. Extra manifest entries are allowed, and
// only names are compared here, not files.
TEST(AssetManifest, HoldsEverythingTheGameLoadsByName) {
  std::set<std::string> sprites = Names("sprites"), sounds = Names("sounds");
  std::vector<std::string> wanted{"square", "person_hair", "shoe_foot", "plank", "car_body",
                                  "car_wheel", "bullet", "muzzle_flash", "shell", "blood_burst",
                                  "ground", "earth", "concrete", "sky", "ui_panel", "ui_button_round"};
  for (const char* part : {"head", "chest", "navel", "hips", "upper_arm", "forearm", "hand", "thigh", "shin", "foot"}) {
    // The empty suffix yields the plain part, so "head" gives person_head, person_head_bruise,
    // person_head_meat and person_head_bone. Ten parts make 40 names.
    for (const char* layer : {"", "_bruise", "_meat", "_bone"}) wanted.push_back(std::string("person_") + part + layer);
  }
  for (const char* s : {"shirt_chest", "shirt_navel", "shirt_upper_arm", "shirt_forearm", "pants_hips",
                        "pants_thigh", "pants_shin", "crate", "barrel", "ball", "knife", "sword", "spear",
                        "pistol", "rifle", "saw", "hammer", "weight"}) {
    wanted.push_back(s);
  }
  for (int i = 0; i < 3; ++i) {
    for (const char* s : {"blood_drop_", "gore_", "wound_mask_"}) wanted.push_back(s + std::to_string(i));
  }
  for (int i = 0; i < 4; ++i) wanted.push_back("blood_stain_" + std::to_string(i));
  for (const char* icon : {"camera", "grab", "spawn", "delete", "possess", "control", "options", "time", "pause",
                           "play", "restart", "clean", "link", "build", "suggestion", "arrow_left", "arrow_right",
                           "rotate", "scale", "copy", "freeze", "use", "mirror", "one", "many", "close"}) {
    wanted.push_back(std::string("icon_") + icon);
  }
  for (const std::string& name : wanted) EXPECT_TRUE(sprites.count(name)) << "sprite missing: " << name;

  std::vector<std::string> wantedSounds{"gunshot_pistol", "gunshot_rifle", "shell_drop_0", "wood_break",
                                        "blade_stab", "blade_slice", "saw_loop", "engine_loop", "ui_click",
                                        "ambient_calm", "ambient_gentle"};
  for (int i = 0; i < 2; ++i) {
    for (const char* s : {"impact_soft_", "impact_hard_", "impact_metal_", "impact_wood_", "bone_crack_", "tear_off_", "pop_"}) {
      wantedSounds.push_back(s + std::to_string(i));
    }
  }
  // The loop above adds variants 0 and 1 of each sound, and this one has a third.
  wantedSounds.push_back("bone_crack_2");
  for (const std::string& name : wantedSounds) EXPECT_TRUE(sounds.count(name)) << "sound missing: " << name;
}

TEST(AssetSprites, EveryPngDecodesAtItsListedSizeAndShowsSomething) {
  for (const json& s : Manifest()["sprites"]) {
    std::string file = s.value("file", "");
    SCOPED_TRACE(file);
    Image image;
    // The pixel checks need a decoded image, so a failure ends the whole test and the sprites
    // after it are not looked at.
    ASSERT_TRUE(LoadPng(AssetsDir() / file, image)) << stbi_failure_reason();
    // The default of -1 makes an entry without a listed width fail, since no image has that size.
    EXPECT_EQ(image.width, s.value("width", -1));
    EXPECT_EQ(image.height, s.value("height", -1));
    EXPECT_GT(s.value("pixelsPerUnit", 0.0), 0.0);
    ASSERT_TRUE(s.contains("pivot") && s["pivot"].size() == 2);
    for (const json& v : s["pivot"]) EXPECT_TRUE(v.get<double>() >= 0.0 && v.get<double>() <= 1.0);
    size_t visible = 0;
    for (size_t i = 3; i < image.rgba.size(); i += 4) visible += image.rgba[i] > 0 ? 1 : 0;
    // At least a tenth of the picture is drawn: nothing is blank or a stray speck. A face is
    // a few strokes on the head's canvas (so it lines up with any head): a hundredth.
    const bool face = s.value("name", "").starts_with("person_face_");
    // Multiplying the count avoids fractions. A 100 by 100 sprite has 10000 pixels, so it needs
    // 1000 visible ones, or 100 for a face.
    EXPECT_GE(visible * (face ? 100 : 10), image.rgba.size() / 4) << "sprite is (nearly) transparent";
    if (s.contains("border")) {
      const json& b = s["border"];  // left, bottom, right, top
      ASSERT_EQ(b.size(), 4u);
      // Strictly less, so at least one column is left between the borders: 10 and 10 fail on a
      // width of 20 and pass on 21.
      EXPECT_LT(b[0].get<int>() + b[2].get<int>(), image.width);
      EXPECT_LT(b[1].get<int>() + b[3].get<int>(), image.height);
    }
  }
}

TEST(AssetSprites, IconsAndWoundMasksAreWhiteOnTransparent) {
  // The interface tints its icons and the wound masks cut by alpha alone: any colour
  // in them would show through.
  for (const json& s : Manifest()["sprites"]) {
    std::string name = s.value("name", "");
    // rfind with position 0 matches only at the start of the name, so this keeps the two prefixes
    // and the plain square.
    if (name.rfind("icon_", 0) != 0 && name.rfind("wound_mask_", 0) != 0 && name != "square") continue;
    SCOPED_TRACE(name);
    Image image;
    ASSERT_TRUE(LoadPng(AssetsDir() / s.value("file", ""), image));
    bool white = true;
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
      // Colour is ignored where alpha is zero, since such pixels are not drawn.
      if (image.rgba[i + 3] > 0 && (image.rgba[i] != 255 || image.rgba[i + 1] != 255 || image.rgba[i + 2] != 255)) white = false;
    }
    EXPECT_TRUE(white);
  }
}

TEST(AssetSounds, EveryWavIsMono16Bit44100HzOfItsListedDuration) {
  uintmax_t total = 0;
  for (const char* folder : {"sprites", "sounds"}) {
    // Counts every file in both folders, listed or not, towards the total.
    for (const auto& f : fs::directory_iterator(AssetsDir() / folder)) total += fs::file_size(f.path());
  }
  EXPECT_LT(total, 15u * 1024u * 1024u) << "assets grew past their download budget";

  for (const json& s : Manifest()["sounds"]) {
    std::string file = s.value("file", "");
    SCOPED_TRACE(file);
    EXPECT_LT(fs::file_size(AssetsDir() / file), 3u * 1000u * 1000u);
    Wav wav = ReadWav(AssetsDir() / file);
    ASSERT_EQ(wav.error, "");
    EXPECT_EQ(wav.format, 1);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.bits, 16);
    EXPECT_EQ(wav.rate, 44100u);
    ASSERT_FALSE(wav.samples.empty());
    // In a mono file one sample is one frame, so 22050 samples last 0.5 s. The tolerance of a
    // millisecond is about 44 samples, and a missing duration fails through the default of -1.
    EXPECT_NEAR(static_cast<double>(wav.samples.size()) / 44100.0, s.value("duration", -1.0), 0.001);
    int peak = 0;
    // Widening to int first matters for -32768, whose absolute value does not fit in 16 bits.
    for (int16_t v : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 3000) << "sound is (nearly) silent";
  }
}

TEST(AssetSounds, OneShotsEndSilentAndLoopsCloseWithoutAJump) {
  for (const json& s : Manifest()["sounds"]) {
    std::string file = s.value("file", "");
    SCOPED_TRACE(file);
    Wav wav = ReadWav(AssetsDir() / file);
    ASSERT_EQ(wav.error, "");
    // Guarantees that front() and back() exist and that a loop has steps between samples to
    // compare with.
    ASSERT_GT(wav.samples.size(), 2u);
    if (s.value("loop", false)) {
      // Playing end to start, the step across the seam is no bigger than a step
      // somewhere inside the sound.
      int largest = 0;
      for (size_t i = 1; i < wav.samples.size(); ++i) {
        largest = std::max(largest, std::abs(wav.samples[i] - wav.samples[i - 1]));
      }
      // If the largest step inside is 500, a loop ending at -300 and starting at 100 passes with a
      // seam of 400.
      EXPECT_LE(std::abs(wav.samples.front() - wav.samples.back()), largest);
    } else {
      // 100 is about 0.3 percent of full scale, so a little residue at the end is accepted.
      EXPECT_LT(std::abs(static_cast<int>(wav.samples.back())), 100) << "one-shot stops with a click";
    }
  }
}

}  // namespace
