// A saved sandbox as data, and its file: JSON with a format name and version, written
// atomically (as the preferences are) and read back with every value checked.
//
// The file holds every placed person and object by its catalogue name with where it lies,
// how it moves, its size and mirror, which of its bodies are frozen, whether a car drives, where a
// press is in its stroke, the constructions and plank welds that hold things together, and for
// each person what a player would notice: alive or dead, blood per body part, broken bones,
// torn-off parts with their torn meat, open wounds, the wounds shown in the meat, how hard a part
// is being crushed, held items, stuck blades, pose and clothes. Things refer to each other by
// their place in `objects` (from 0). Saves made before the press's stroke, the torn meat, the
// wounds in the meat, the crushing and a stuck blade's grip were kept still load: those
// come back as a fresh load makes them.
//
// Reading is all or nothing: a file that is damaged, cut short, made by a newer game, or
// holding values no sandbox has (huge counts, numbers that are not finite, absurd sizes or
// distances, references to nothing) is refused with a reason, and nothing comes of it.
// Names of things this game does not know are not an error here: the scene skips them.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace content {

// What this game writes; it reads every version from 1 up to this one.
constexpr int kSaveFormatVersion = 1;
constexpr const char* kSaveFormatName = "Ragyard sandbox";

// Limits of a file this game accepts (a sandbox far beyond them would not play anyway).
struct SaveLimits {
  static constexpr size_t kMaxFileBytes = 32u << 20;
  static constexpr size_t kMaxObjects = 5000;
  static constexpr size_t kMaxPeople = 500;  // a load of more would stall the game for long
  static constexpr size_t kMaxConstructions = 5000;
  static constexpr size_t kMaxBodiesPerObject = 64;
  static constexpr size_t kMaxPartsPerPerson = 64;
  static constexpr size_t kMaxWeldsPerPlank = 64;
  static constexpr int kMaxWoundsPerPart = 1000;
  static constexpr size_t kMaxNameBytes = 200;
  static constexpr float kMaxDistance = 100000;      // from the origin, world units
  static constexpr float kMaxSpeed = 100000;         // units per second
  static constexpr float kMaxTurnSpeed = 10000000;   // degrees per second
  static constexpr float kMinScale = 0.001f;         // each axis, without its sign
  static constexpr float kMaxScale = 1000;
  static constexpr float kMaxBlood = 100000000;
  static constexpr float kMaxPlankLength = 10000;
  static constexpr size_t kMaxTornEndsPerPart = 64;
  static constexpr int kMaxWoundMasksLeft = 100000;
  static constexpr float kMaxSeconds = 100000;  // into a press's stroke
  static constexpr float kMaxForce = 100000000;  // a stuck blade's grip
};

// One rigid body of a thing, found again by its path below the thing's root: child names
// joined by "/", a name that occurs more than once among its siblings carrying "#n" for its
// n-th occurrence after the first; "" is the root.
struct SavedBody {
  std::string path;
  ry::Vec2 position;
  float rotation = 0;  // degrees, as seen in the world
  ry::Vec3 scale{1, 1, 1};  // its own (local) scale; a mirror shows as a negative x
  ry::Vec2 velocity;
  float angularVelocity = 0;  // degrees per second
  int constraints = 0;        // 7: frozen
};

// Meat round a bone end where a joint tore, in the coordinates of the part that shows it.
struct SavedTornEnd {
  ry::Vec2 position;
  float rotation = 0;  // degrees
  int order = 0;       // drawn at this sorting order
};

// A wound opened in a part's meat by a hard knock, in the coordinates of its meat layer.
struct SavedWoundMask {
  ry::Vec2 position;
  float rotation = 0;  // degrees
};

struct SavedPart {
  std::string name;  // the body part's object name ("Head", "Front Forearm")
  ry::Vec2 position;
  float rotation = 0;
  ry::Vec2 velocity;
  float angularVelocity = 0;
  float blood = 0, initialBlood = 0;
  float influence = 1;  // how strongly it follows the pose, 0..1
  bool broken = false;
  bool tornOff = false;
  bool jointBroken = false;  // torn away (its joint gone), not just cut loose in place
  bool hidden = false;       // crushed: gone from sight
  int openWounds = 0;
  std::vector<ry::Vec2> woundPoints;  // where its blood streams are, in its own coordinates
  float pressure = 0;  // how hard something heavy is crushing it (it bursts above 1)
  // None in an older save: the torn meat and the wounds in the meat come back as a fresh
  // load makes them.
  std::optional<std::vector<SavedTornEnd>> tornEnds;
  std::optional<std::vector<SavedWoundMask>> woundMasks;
  int woundMasksLeft = -1;  // how many more knocks may still open a wound in it; -1: as new
};

struct SavedLook {
  ry::Color shirt, trousers, boots;
};

struct SavedPerson {
  bool alive = true;
  bool facingLeft = false;
  std::string pose = "Empty";
  float poseInfluence = 0.5f;
  float blood = 0;
  std::optional<SavedLook> look;
  std::vector<SavedPart> parts;
  int holdingFront = -1, holdingBack = -1;  // objects held, or -1
};

struct SavedWeld {
  int object = -1;        // what the weld holds
  std::string bodyPath;   // which body of it
  ry::Vec2 anchor;           // on the plank, its own coordinates
  ry::Vec2 connectedAnchor;  // on that body, its own coordinates
};

struct SavedPlank {
  float length = 1;
  std::vector<SavedWeld> welds;
};

// Where a hydraulic press is in its cycle: the phase by name ("down", "rest below", "up",
// "rest above") and how many seconds into it.
struct SavedPress {
  std::string phase;
  float seconds = 0;
};

struct SavedObject {
  std::string templateName;
  ry::Vec3 position;
  float rotation = 0;
  ry::Vec3 scale{1, 1, 1};
  bool flipped = false;  // mirrored with the possess panel (a car drives the other way)
  bool driving = false;  // a car that was used: its wheels drive
  int construction = -1;  // the construction it is welded into, or -1
  int stuckInPerson = -1;    // a blade stuck in a person: that person, and the body part
  std::string stuckInPart;
  float stuckDepth = 0;  // its slider's reading: how far in from where it entered
  float stuckGrip = -1;  // the brake force it had grown to; -1: as a blade entering
  std::optional<SavedPress> press;
  std::vector<SavedBody> bodies;
  std::optional<SavedPerson> person;
  std::optional<SavedPlank> plank;
};

struct SavedConstruction {
  ry::Vec2 position;
};

struct SaveData {
  int version = kSaveFormatVersion;
  std::string savedAt;  // UTC, "2026-12-24T00:10:00Z"
  ry::Vec2 camera;
  float cameraHalfHeight = 6;
  std::vector<SavedConstruction> constructions;
  std::vector<SavedObject> objects;
};

// The file's text for `data`.
std::string SerialiseSave(const SaveData& data);
// Reads a save's text; false with a reason (one sentence, no file name) when refused.
bool ParseSave(const std::string& text, SaveData* out, std::string* why);

// Writes `data` to `path` atomically; false with a reason.
bool WriteSaveFile(const std::string& path, const SaveData& data, std::string* why);
// Reads and checks the file at `path` (a regular file of at most kMaxFileBytes); false
// with a reason.
bool ReadSaveFile(const std::string& path, SaveData* out, std::string* why);

// The current time as savedAt holds it.
std::string SaveTimestampNow();

}  // namespace content
