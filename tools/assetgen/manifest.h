// Writes the generated files under the assets folder and keeps the list that
// becomes assets/manifest.json, so the game loads every sprite and sound by name.
#pragma once

#include <string>
#include <vector>

#include "audio.h"
#include "canvas.h"

namespace assetgen {

// What the manifest and the READMEs record about each file.
struct SpriteEntry {
  std::string name, file;
  int width = 0, height = 0;
  float pixelsPerUnit = 0.0f;
  Vec2 pivot;
  std::vector<int> border;                            // left, bottom, right, top; may be empty
  std::vector<std::pair<std::string, Vec2>> points;  // units from the pivot
};

struct SoundEntry {
  std::string name, file;
  float seconds = 0.0f;
  bool loop = false;
};

// Writes assets/sprites/README.md and assets/sounds/README.md: the conventions and
// one table row per file.
bool WriteReadmes(const std::string& root, const std::vector<SpriteEntry>& sprites,
                  const std::vector<SoundEntry>& sounds);

class AssetWriter {
 public:
  // `root` is the assets folder; sprites/ and sounds/ are created under it.
  explicit AssetWriter(std::string root);

  // Writes sprites/<name>.png and records its size, pixels per unit, pivot,
  // reference points and nine-slice border.
  void Sprite(const std::string& name, const Canvas& canvas);
  // Writes sounds/<name>.wav and records its duration and whether it loops.
  void Sound(const std::string& name, const assetgen::Sound& sound);
  // Writes manifest.json and the READMEs. Returns false if any file failed to write.
  bool Finish();

  size_t SpriteCount() const { return sprites_.size(); }
  size_t SoundCount() const { return sounds_.size(); }

 private:
  std::string root_;
  std::vector<SpriteEntry> sprites_;
  std::vector<SoundEntry> sounds_;
  std::vector<std::string> names_;
  bool ok_ = true;

  void Claim(const std::string& name);
};

// The asset groups, one function per file that draws or synthesises them.
void WritePersonSprites(AssetWriter& out);
void WriteObjectSprites(AssetWriter& out);
void WriteBloodSprites(AssetWriter& out);
void WriteSceneSprites(AssetWriter& out);
void WriteUiSprites(AssetWriter& out);
void WriteManipulateSprites(AssetWriter& out);
void WriteControlSprites(AssetWriter& out);
void WriteItemSprites(AssetWriter& out);
void WriteEffectSounds(AssetWriter& out);
void WriteAmbientSounds(AssetWriter& out);
void WriteImpactSounds(AssetWriter& out);
void WriteItemSounds(AssetWriter& out);
void WriteHazardSprites(AssetWriter& out);
void WriteHazardSounds(AssetWriter& out);
void WriteExplosiveSprites(AssetWriter& out);
void WriteExplosiveSounds(AssetWriter& out);
void WriteSaveSprites(AssetWriter& out);
void WriteSaveSounds(AssetWriter& out);
// Also writes the desktop icons under `root`/icons; false if one could not be written.
bool WriteNewPlayerSprites(AssetWriter& out, const std::string& root);

}  // namespace assetgen
