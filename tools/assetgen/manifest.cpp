/*
 * Writes each asset to disk as it arrives and remembers an entry for it, then turns those entries
 * into the manifest. Sprite and Sound both claim the name, write the file and append to their
 * list, and Finish prints the lists in call order and passes them to WriteReadmes. A failure only
 * clears ok_ and the run goes on, so Finish reports the combined result. It has to come after the
 * last asset, since later entries would miss the manifest.
 */
#include "manifest.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace assetgen {

namespace {

// Fixed-precision numbers keep the manifest identical from run to run.
std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // The point stops the loop above, so 100.000000 becomes 100 and keeps its own zeros.
  if (!s.empty() && s.back() == '.') s.pop_back();
  // Tiny negative values print as -0.000000 and are trimmed to -0.
  if (s == "-0") s = "0";
  return s;
}

}  // namespace

AssetWriter::AssetWriter(std::string root) : root_(std::move(root)) {
  std::error_code ec;
  std::filesystem::create_directories(root_ + "/sprites", ec);
  std::filesystem::create_directories(root_ + "/sounds", ec);
  if (ec) {
    std::fprintf(stderr, "cannot create folders under %s: %s\n", root_.c_str(), ec.message().c_str());
    ok_ = false;
  }
}

// Sprites and sounds share one list of names, so a sprite and a sound cannot share a name either.
// A repeat fails the run without stopping it: a second sprite of the same name still replaces the
// first file and adds another entry.
void AssetWriter::Claim(const std::string& name) {
  if (std::find(names_.begin(), names_.end(), name) != names_.end()) {
    std::fprintf(stderr, "asset name used twice: %s\n", name.c_str());
    ok_ = false;
  }
  names_.push_back(name);
}

void AssetWriter::Sprite(const std::string& name, const Canvas& canvas) {
  Claim(name);
  SpriteEntry e;
  e.name = name;
  e.file = "sprites/" + name + ".png";
  e.width = canvas.Width();
  e.height = canvas.Height();
  e.pixelsPerUnit = canvas.PixelsPerUnit();
  e.pivot = canvas.Pivot();
  e.border = canvas.Border();
  for (const auto& [key, p] : canvas.Points()) e.points.emplace_back(key, p);
  std::vector<uint8_t> rgba = canvas.ToRgba8();
  if (stbi_write_png((root_ + "/" + e.file).c_str(), e.width, e.height, 4, rgba.data(), e.width * 4) == 0) {
    std::fprintf(stderr, "cannot write %s\n", e.file.c_str());
    ok_ = false;
  }
  // The entry is kept even when the write failed; the cleared ok_ is what tells the caller.
  sprites_.push_back(std::move(e));
}

void AssetWriter::Sound(const std::string& name, const assetgen::Sound& sound) {
  Claim(name);
  SoundEntry e{name, "sounds/" + name + ".wav", sound.Seconds(), sound.loop};
  if (!WriteWav(root_ + "/" + e.file, sound)) {
    std::fprintf(stderr, "cannot write %s\n", e.file.c_str());
    ok_ = false;
  }
  sounds_.push_back(std::move(e));
}

namespace {

// Names and point keys are inserted unescaped, so they must not contain quotes or backslashes.
std::string SpriteJson(const SpriteEntry& e) {
  std::string j = "{\"name\": \"" + e.name + "\", \"file\": \"" + e.file +
                  "\", \"width\": " + std::to_string(e.width) +
                  ", \"height\": " + std::to_string(e.height) +
                  ", \"pixelsPerUnit\": " + Num(e.pixelsPerUnit) + ", \"pivot\": [" + Num(e.pivot.x) +
                  ", " + Num(e.pivot.y) + "]";
  // A border that is not empty must hold four values.
  if (!e.border.empty()) {
    j += ", \"border\": [" + std::to_string(e.border[0]) + ", " + std::to_string(e.border[1]) + ", " +
         std::to_string(e.border[2]) + ", " + std::to_string(e.border[3]) + "]";
  }
  if (!e.points.empty()) {
    j += ", \"points\": {";
    for (size_t i = 0; i < e.points.size(); ++i) {
      if (i > 0) j += ", ";
      j += "\"" + e.points[i].first + "\": [" + Num(e.points[i].second.x) + ", " + Num(e.points[i].second.y) + "]";
    }
    j += "}";
  }
  return j + "}";
}

std::string SoundJson(const SoundEntry& e) {
  return "{\"name\": \"" + e.name + "\", \"file\": \"" + e.file + "\", \"duration\": " + Num(e.seconds) +
         ", \"loop\": " + (e.loop ? "true" : "false") + "}";
}

}  // namespace

bool AssetWriter::Finish() {
  std::ofstream f(root_ + "/manifest.json", std::ios::trunc);
  f << "{\n  \"sprites\": [\n";
  for (size_t i = 0; i < sprites_.size(); ++i) {
    f << "    " << SpriteJson(sprites_[i]) << (i + 1 < sprites_.size() ? ",\n" : "\n");
  }
  f << "  ],\n  \"sounds\": [\n";
  for (size_t i = 0; i < sounds_.size(); ++i) {
    f << "    " << SoundJson(sounds_[i]) << (i + 1 < sounds_.size() ? ",\n" : "\n");
  }
  f << "  ]\n}\n";
  // Closing first flushes the buffered text, so a late write error shows up in the test below.
  f.close();
  if (!f) {
    std::fprintf(stderr, "cannot write manifest.json\n");
    ok_ = false;
  }
  if (!WriteReadmes(root_, sprites_, sounds_)) ok_ = false;
  return ok_;
}

}  // namespace assetgen
