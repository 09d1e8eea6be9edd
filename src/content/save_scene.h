// Saving the sandbox as it stands and putting a saved one back.
//
// A save keeps every placed person and object that the catalogue knows by name: the scene's
// top-level things, everything welded into a "Construction", the items people hold and the
// blades stuck in them. Stains, debris, blood in flight, bullets in flight and the playground
// itself are not kept.
//
// Loading replaces those things and plays on: everything comes back where it was, moving as
// it moved, and each person stands, bleeds or lies as it did. What needs the things' first
// frame behind it (torn-off parts keep their own blood, hands take their items, welds hold)
// is done at the start of the next frame, before its physics: a load takes effect in the
// frame after it was asked for. A car that was driving drives on; a lit fuse, a firearm's
// cool-down and the press's cycle start afresh.
#pragma once
#include <string>
#include <vector>

#include "content/save_file.h"

namespace ry {
class GameObject;
class Scene;
}  // namespace ry

namespace content {

struct Catalogue;

// Whether `go` is a placed thing a save keeps: a copy of a catalogue template (by name),
// in play and not on its way out (a plank only once it is built).
bool IsSavedThing(const ry::GameObject* go, const Catalogue& catalogue);

// What the scene holds, as a save.
SaveData CaptureScene(ry::Scene& scene, const Catalogue& catalogue);

struct RestoreReport {
  int placed = 0;                    // things put back
  std::vector<std::string> skipped;  // template names this game does not know, each once
  int spread = 0;                    // things moved up out of a pile the file laid them in
  // "Loaded 12 things." and, when some were skipped, a sentence naming them.
  std::string Summary() const;
};

// Takes away every saved thing the scene holds (with stains, debris and bullets in flight)
// and puts back those of `data`. `data` has been read and checked (ParseSave).
RestoreReport RestoreScene(ry::Scene& scene, const Catalogue& catalogue, const SaveData& data);

// The file at `path`, read, checked and put into the scene. A file that is refused changes
// nothing; `message` says what was done or why not, in a sentence for the player.
bool LoadSandbox(ry::Scene& scene, const Catalogue& catalogue, const std::string& path, std::string* message);
// The scene written to `path` (atomically); `message` as above.
bool SaveSandbox(ry::Scene& scene, const Catalogue& catalogue, const std::string& path, std::string* message);

// A body's path below a thing's root (see SavedBody), and the body found by one.
std::string PathBelow(const ry::GameObject* root, const ry::GameObject* go);
ry::GameObject* FindBelow(ry::GameObject* root, const std::string& path);

}  // namespace content
