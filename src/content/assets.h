// The game's art and sounds: loaded once at start from assets/manifest.json.
#pragma once
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace content {

// The assets folder: $RAGYARD_ASSETS when set; else the first of PREFIX/share/ragyard (the
// game installed as PREFIX/bin/ragyard), an assets/ folder beside the game, and the
// checkout's assets/ (a build tree) that holds a manifest.json. None: logged, naming every
// place looked at, and the first returned.
std::string AssetFolder();
// Where AssetFolder looks, in order.
std::vector<std::string> AssetFolderCandidates();

struct AssetLoadResult {
  int sprites = 0;
  int sounds = 0;
  int failures = 0;  // each one logged
};

// Registers every sprite (ry::Sprites) and sound (ry::AudioClips) that the manifest lists.
// A missing manifest or a file that cannot be read is logged; the game then draws plain
// shapes where sprites are missing and stays silent where sounds are.
AssetLoadResult LoadAssets(const std::string& folder, bool withSounds = true);

// A named point of a sprite (joints, grips, muzzles), in world units from its pivot, as the
// manifest lists it; `fallback` when the sprite or the point is unknown.
ry::Vec2 SpritePoint(const std::string& sprite, const std::string& point, ry::Vec2 fallback = {});

}  // namespace content
