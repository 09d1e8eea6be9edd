/*
 * Turns a SaveData into JSON text and back, and moves that text to and from disk. Writing walks
 * down from SerialiseSave through one builder per saved type, and the readers mirror those
 * builders key for key, so a key changed on one side must change on the other. Reading narrows in
 * stages: ReadSaveFile looks at the file, ParseSave at the raw text, and Read at the parsed
 * document. A reader that meets a bad value throws Refused, which ParseSave turns into false and a
 * reason in *why. Things refer to one another by their index in the objects list, so its order is
 * part of the format.
 */
#include "content/save_file.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "objects/press_phase.h"
#include "platform/core/json_text.h"
#include "platform/prefs/atomic_file.h"

using nlohmann::json;
using ry::Color;
using ry::Vec2;
using ry::Vec3;
namespace fs = std::filesystem;

namespace content {

namespace {

// The file nests a handful of levels (objects, a person, its parts, a wound point).
constexpr int kMaxNesting = 12;

// --- writing

json V2(Vec2 v) { return json::array({v.x, v.y}); }
json V3(Vec3 v) { return json::array({v.x, v.y, v.z}); }
json Rgba(Color c) { return json::array({c.r, c.g, c.b, c.a}); }

// ReadBody requires all seven keys, so none is left out here even when it holds a resting value
// such as zero velocity.
json BodyJson(const SavedBody& b) {
  return {{"path", b.path},           {"position", V2(b.position)}, {"rotation", b.rotation},
          {"scale", V3(b.scale)},     {"velocity", V2(b.velocity)}, {"angularVelocity", b.angularVelocity},
          {"constraints", b.constraints}};
}

// Writes what ReadPart demands without conditions first, then the optional keys, which appear just
// when the part has a value for them.
json PartJson(const SavedPart& p) {
  json j = {{"name", p.name},
            {"position", V2(p.position)},
            {"rotation", p.rotation},
            {"velocity", V2(p.velocity)},
            {"angularVelocity", p.angularVelocity},
            {"blood", p.blood},
            {"initialBlood", p.initialBlood},
            {"influence", p.influence},
            {"broken", p.broken},
            {"tornOff", p.tornOff},
            {"jointBroken", p.jointBroken},
            {"hidden", p.hidden},
            {"openWounds", p.openWounds}};
  // Starting from json::array() makes an empty list come out as []. A default json would come out
  // as null, which ArrayAt refuses as not a list.
  json points = json::array();
  for (Vec2 w : p.woundPoints) points.push_back(V2(w));
  j["woundPoints"] = std::move(points);
  j["pressure"] = p.pressure;
  // An unset tornEnds leaves the key out, while a set but empty one writes []. ReadPart keeps the
  // two apart, so the difference survives a round trip.
  if (p.tornEnds) {
    json ends = json::array();
    for (const SavedTornEnd& e : *p.tornEnds) ends.push_back({{"position", V2(e.position)}, {"rotation", e.rotation}, {"order", e.order}});
    j["tornEnds"] = std::move(ends);
  }
  if (p.woundMasks) {
    json masks = json::array();
    for (const SavedWoundMask& m : *p.woundMasks) masks.push_back({{"position", V2(m.position)}, {"rotation", m.rotation}});
    j["woundMasks"] = std::move(masks);
  }
  // A negative count means there is none to store. It must not be written, because ReadPart
  // accepts this key from 0 upwards.
  if (p.woundMasksLeft >= 0) j["woundMasksLeft"] = p.woundMasksLeft;
  return j;
}

// The person's hands are stored as indices into the objects list, so the numbers make sense only
// together with the whole save.
json PersonJson(const SavedPerson& p) {
  json j = {{"alive", p.alive}, {"facingLeft", p.facingLeft}, {"pose", p.pose},
            {"poseInfluence", p.poseInfluence}, {"blood", p.blood}};
  if (p.look) j["look"] = {{"shirt", Rgba(p.look->shirt)}, {"trousers", Rgba(p.look->trousers)}, {"boots", Rgba(p.look->boots)}};
  json parts = json::array();
  for (const SavedPart& part : p.parts) parts.push_back(PartJson(part));
  j["parts"] = std::move(parts);
  // Turns an empty hand (-1) into null, and Reference turns null back into -1. Both branches build
  // a json so that the conditional has one type.
  auto ref = [](int i) { return i >= 0 ? json(i) : json(nullptr); };
  j["holding"] = {{"front", ref(p.holdingFront)}, {"back", ref(p.holdingBack)}};
  return j;
}

// Optional state is written just when it applies, and ReadObject takes a missing key as not
// applying. An ordinary object therefore carries only its placement, its flip and its bodies.
json ObjectJson(const SavedObject& o) {
  json j = {{"template", o.templateName}, {"position", V3(o.position)}, {"rotation", o.rotation},
            {"scale", V3(o.scale)},       {"flipped", o.flipped}};
  if (o.construction >= 0) j["construction"] = o.construction;
  if (o.driving) j["driving"] = true;
  // The person's index decides for the whole group: when it is negative, part, depth and grip are
  // dropped with it. Grip has its own negative mark for absent, since ReadObject refuses a grip
  // below 0.
  if (o.stuckInPerson >= 0) {
    j["stuck"] = {{"person", o.stuckInPerson}, {"part", o.stuckInPart}, {"depth", o.stuckDepth}};
    if (o.stuckGrip >= 0) j["stuck"]["grip"] = o.stuckGrip;
  }
  if (o.press) j["press"] = {{"phase", o.press->phase}, {"seconds", o.press->seconds}};
  json bodies = json::array();
  for (const SavedBody& b : o.bodies) bodies.push_back(BodyJson(b));
  j["bodies"] = std::move(bodies);
  if (o.person) j["person"] = PersonJson(*o.person);
  if (o.plank) {
    // Each weld names its other side by object index and body path, plus an anchor for each side,
    // so nothing in the file depends on addresses in memory.
    json welds = json::array();
    for (const SavedWeld& w : o.plank->welds)
      welds.push_back({{"object", w.object}, {"body", w.bodyPath}, {"anchor", V2(w.anchor)},
                       {"connectedAnchor", V2(w.connectedAnchor)}});
    j["plank"] = {{"length", o.plank->length}, {"welds", std::move(welds)}};
  }
  return j;
}

// --- reading: each reader throws Refused with the reason, so the checks read as a list.

struct Refused {
  // The reason in words, passed on unchanged as *why by ParseSave.
  std::string why;
};

// Being noreturn lets the readers go on after a failed check without an else: Member, for one,
// dereferences its iterator straight after the test for end().
[[noreturn]] void Refuse(std::string why) { throw Refused{std::move(why)}; }

// A number as a reason quotes it: six significant digits, so 1e300 reads "1e+300".
std::string ShortNumber(double d) {
  // The longest result has the form -1.23457e+308, 13 characters and a terminator, so 32 bytes are
  // enough.
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", d);
  return text;
}

// The reference points into `o`, so it is valid as long as the document lives and is not changed.
// `where` names the place for the reason, and each level of reader adds its own piece to it.
const json& Member(const json& o, const char* key, const std::string& where) {
  auto it = o.find(key);
  if (it == o.end()) Refuse(where + " has no \"" + key + "\"");
  return *it;
}

const json& ObjectAt(const json& o, const char* key, const std::string& where) {
  const json& v = Member(o, key, where);
  if (!v.is_object()) Refuse(where + ": \"" + key + "\" is not an object");
  return v;
}

// Checks the length before a caller reads any entry, so an oversized list costs no further work. A
// list of exactly `most` entries passes.
const json& ArrayAt(const json& o, const char* key, const std::string& where, size_t most) {
  const json& v = Member(o, key, where);
  if (!v.is_array()) Refuse(where + ": \"" + key + "\" is not a list");
  if (v.size() > most)
    Refuse(where + ": \"" + key + "\" holds " + std::to_string(v.size()) + " entries, more than the " +
           std::to_string(most) + " a save may hold");
  return v;
}

double Number(const json& v, const std::string& what) {
  if (!v.is_number()) Refuse(what + " is not a number");
  double d = v.get<double>();
  // The range checks rely on this: NaN compares false with both bounds, so Ranged would let it
  // through.
  if (!std::isfinite(d)) Refuse(what + " is not a finite number");
  return d;
}

// Both bounds are allowed values. The check runs on the double, before narrowing, so a number too
// large for a float is refused rather than converted. A rotation of 1e300 on the first object
// gives "thing 0 rotation (1e+300) is out of range".
float Ranged(const json& o, const char* key, const std::string& where, double lo, double hi) {
  const std::string what = where + " " + key;
  double d = Number(Member(o, key, where), what);
  if (d < lo || d > hi) Refuse(what + " (" + ShortNumber(d) + ") is out of range");
  return static_cast<float>(d);
}

// Takes JSON integers only: 3 passes, 3.0 is refused as not whole. When `hi` is below `lo` the
// range is empty and no value passes, which ReadObject makes use of.
int Integer(const json& o, const char* key, const std::string& where, int lo, int hi) {
  const json& v = Member(o, key, where);
  if (!v.is_number_integer()) Refuse(where + " " + key + " is not a whole number");
  // Compared as long long before the cast, so 3000000000 is reported as out of range instead of
  // wrapping into some other int.
  long long i = v.get<long long>();
  if (i < lo || i > hi) Refuse(where + " " + key + " (" + std::to_string(i) + ") is out of range");
  return static_cast<int>(i);
}

// Accepts true and false alone; 0, 1 and null are refused.
bool Bool(const json& o, const char* key, const std::string& where) {
  const json& v = Member(o, key, where);
  if (!v.is_boolean()) Refuse(where + " " + key + " is not true or false");
  return v.get<bool>();
}

// The limit counts bytes, not characters, so a text with many non-ASCII letters reaches it sooner.
// An empty text passes; a caller that needs content checks for it, as ReadObject does for the
// template name.
std::string Text(const json& o, const char* key, const std::string& where, size_t most = SaveLimits::kMaxNameBytes) {
  const json& v = Member(o, key, where);
  if (!v.is_string()) Refuse(where + " " + key + " is not a text");
  std::string s = v.get<std::string>();
  if (s.size() > most) Refuse(where + " " + key + " is longer than " + std::to_string(most) + " bytes");
  // Read as unsigned, the bytes of multi-byte UTF-8 letters stay at 128 or more and pass. As a
  // signed char they would be negative and count as control characters. This also catches a NUL
  // written as a JSON escape, which the raw text search in ParseSave can't see.
  for (unsigned char c : s)
    if (c < 0x20) Refuse(where + " " + key + " holds a control character");
  return s;
}

// `most` bounds each axis by itself, in both directions, and not the length of the vector: with a
// limit of 100 the point (100, -100) still passes.
Vec2 Point(const json& v, const std::string& what, float most) {
  if (!v.is_array() || v.size() != 2) Refuse(what + " is not a pair of numbers");
  Vec2 p{static_cast<float>(Number(v[0], what)), static_cast<float>(Number(v[1], what))};
  if (std::fabs(p.x) > most || std::fabs(p.y) > most) Refuse(what + " lies too far out");
  return p;
}

Vec2 PointAt(const json& o, const char* key, const std::string& where, float most) {
  return Point(Member(o, key, where), where + " " + key, most);
}

// Unlike Point it has a fixed limit, kMaxDistance, which holds for z as well as for x and y.
Vec3 Position3(const json& o, const char* key, const std::string& where) {
  const json& v = Member(o, key, where);
  const std::string what = where + " " + key;
  if (!v.is_array() || v.size() != 3) Refuse(what + " is not three numbers");
  Vec3 p{static_cast<float>(Number(v[0], what)), static_cast<float>(Number(v[1], what)),
         static_cast<float>(Number(v[2], what))};
  const float most = SaveLimits::kMaxDistance;
  if (std::fabs(p.x) > most || std::fabs(p.y) > most || std::fabs(p.z) > most) Refuse(what + " lies too far out");
  return p;
}

Vec3 Scale(const json& o, const char* key, const std::string& where) {
  const json& v = Member(o, key, where);
  const std::string what = where + " " + key;
  if (!v.is_array() || v.size() != 3) Refuse(what + " is not three numbers");
  Vec3 s{static_cast<float>(Number(v[0], what)), static_cast<float>(Number(v[1], what)),
         static_cast<float>(Number(v[2], what))};
  // The size is judged without its sign, so a negative, mirrored scale passes. A magnitude below
  // kMinScale or above kMaxScale on any one axis refuses the whole scale.
  for (float c : {s.x, s.y, s.z})
    if (std::fabs(c) < SaveLimits::kMinScale || std::fabs(c) > SaveLimits::kMaxScale) Refuse(what + " is an absurd size");
  return s;
}

// Alpha is required along with the three colour channels, and all four must lie from 0 to 1, ends
// included.
Color ColorAt(const json& o, const char* key, const std::string& where) {
  const json& v = Member(o, key, where);
  const std::string what = where + " " + key;
  if (!v.is_array() || v.size() != 4) Refuse(what + " is not four numbers");
  float c[4];
  for (size_t i = 0; i < 4; ++i) {
    double d = Number(v[i], what);
    if (d < 0 || d > 1) Refuse(what + " is not a colour");
    c[i] = static_cast<float>(d);
  }
  return {c[0], c[1], c[2], c[3]};
}

// The value is not wrapped to a single turn: anything up to a million either way is kept as it
// stands.
float Rotation(const json& o, const std::string& where) {
  return Ranged(o, "rotation", where, -1e6, 1e6);
}

SavedBody ReadBody(const json& b, const std::string& where) {
  if (!b.is_object()) Refuse(where + " is not an object");
  SavedBody out;
  // A path gets 4000 bytes in place of the default limit for names. The body path of a weld in
  // ReadPlank has the same limit, so a path that fits here fits there too.
  out.path = Text(b, "path", where, 4000);
  out.position = PointAt(b, "position", where, SaveLimits::kMaxDistance);
  out.rotation = Rotation(b, where);
  out.scale = Scale(b, "scale", where);
  out.velocity = PointAt(b, "velocity", where, SaveLimits::kMaxSpeed);
  out.angularVelocity = Ranged(b, "angularVelocity", where, -SaveLimits::kMaxTurnSpeed, SaveLimits::kMaxTurnSpeed);
  // 0 to 7 is what three bits can hold, so a value with any higher bit set is refused.
  out.constraints = Integer(b, "constraints", where, 0, 7);
  return out;
}

// The keys up to "woundPoints" must be there. Those after it are looked up with contains() first,
// and when one is missing the field keeps the value SavedPart starts with.
SavedPart ReadPart(const json& p, const std::string& where) {
  if (!p.is_object()) Refuse(where + " is not an object");
  SavedPart out;
  out.name = Text(p, "name", where);
  out.position = PointAt(p, "position", where, SaveLimits::kMaxDistance);
  out.rotation = Rotation(p, where);
  out.velocity = PointAt(p, "velocity", where, SaveLimits::kMaxSpeed);
  out.angularVelocity = Ranged(p, "angularVelocity", where, -SaveLimits::kMaxTurnSpeed, SaveLimits::kMaxTurnSpeed);
  // A part's blood may dip below 0 for one step before it is set to 0.
  out.blood = Ranged(p, "blood", where, -SaveLimits::kMaxBlood, SaveLimits::kMaxBlood);
  out.initialBlood = Ranged(p, "initialBlood", where, 0, SaveLimits::kMaxBlood);
  out.influence = Ranged(p, "influence", where, 0, 1);
  out.broken = Bool(p, "broken", where);
  out.tornOff = Bool(p, "tornOff", where);
  out.jointBroken = Bool(p, "jointBroken", where);
  out.hidden = Bool(p, "hidden", where);
  out.openWounds = Integer(p, "openWounds", where, 0, SaveLimits::kMaxWoundsPerPart);
  const json& points = ArrayAt(p, "woundPoints", where, static_cast<size_t>(SaveLimits::kMaxWoundsPerPart));
  for (const json& w : points) out.woundPoints.push_back(Point(w, where + " wound point", 100));
  // What older saves do not hold.
  if (p.contains("pressure")) out.pressure = Ranged(p, "pressure", where, 0, 1000);
  if (p.contains("tornEnds")) {
    // Set before the loop, so that an empty list reads as present but empty rather than as
    // missing.
    out.tornEnds.emplace();
    for (const json& e : ArrayAt(p, "tornEnds", where, SaveLimits::kMaxTornEndsPerPart)) {
      const std::string at = where + " torn end";
      if (!e.is_object()) Refuse(at + " is not an object");
      out.tornEnds->push_back({PointAt(e, "position", at, 100), Rotation(e, at), Integer(e, "order", at, -1000000, 1000000)});
    }
  }
  if (p.contains("woundMasks")) {
    out.woundMasks.emplace();
    for (const json& m : ArrayAt(p, "woundMasks", where, static_cast<size_t>(SaveLimits::kMaxWoundMasksLeft))) {
      const std::string at = where + " wound in the meat";
      if (!m.is_object()) Refuse(at + " is not an object");
      out.woundMasks->push_back({PointAt(m, "position", at, 100), Rotation(m, at)});
    }
  }
  if (p.contains("woundMasksLeft")) out.woundMasksLeft = Integer(p, "woundMasksLeft", where, 0, SaveLimits::kMaxWoundMasksLeft);
  return out;
}

// The key must be there even for an empty hand, which is null. `objects` is the length of the
// whole list, not the number read so far, so a person may hold a thing that comes later: with 3
// objects, 0, 1 and 2 are valid from any entry.
int Reference(const json& holding, const char* key, const std::string& where, size_t objects) {
  const json& v = Member(holding, key, where);
  if (v.is_null()) return -1;
  if (!v.is_number_integer()) Refuse(where + " " + key + " is not a thing's number");
  long long i = v.get<long long>();
  if (i < 0 || static_cast<size_t>(i) >= objects) Refuse(where + " " + key + " refers to no thing in the save");
  return static_cast<int>(i);
}

// Checks that the hands refer to things in the save. Whether those things may be held can't be
// known until the whole list is read, so CheckHolding decides that.
SavedPerson ReadPerson(const json& p, const std::string& where, size_t objects) {
  if (!p.is_object()) Refuse(where + " is not an object");
  SavedPerson out;
  out.alive = Bool(p, "alive", where);
  out.facingLeft = Bool(p, "facingLeft", where);
  out.pose = Text(p, "pose", where);
  out.poseInfluence = Ranged(p, "poseInfluence", where, 0, 1);
  out.blood = Ranged(p, "blood", where, -SaveLimits::kMaxBlood, SaveLimits::kMaxBlood);
  // A missing look and a null one mean the same: `out.look` stays unset. Once there is a look, all
  // three colours are required.
  if (auto it = p.find("look"); it != p.end() && !it->is_null()) {
    if (!it->is_object()) Refuse(where + " look is not an object");
    out.look = SavedLook{ColorAt(*it, "shirt", where + " look"), ColorAt(*it, "trousers", where + " look"),
                         ColorAt(*it, "boots", where + " look")};
  }
  const json& parts = ArrayAt(p, "parts", where, SaveLimits::kMaxPartsPerPerson);
  // The index goes into `where`, so a reason leads to the exact entry, such as "thing 2 person
  // part 5 blood" followed by its value.
  for (size_t i = 0; i < parts.size(); ++i) out.parts.push_back(ReadPart(parts[i], where + " part " + std::to_string(i)));
  const json& holding = ObjectAt(p, "holding", where);
  out.holdingFront = Reference(holding, "front", where + " holding", objects);
  out.holdingBack = Reference(holding, "back", where + " holding", objects);
  return out;
}

SavedPlank ReadPlank(const json& p, const std::string& where, size_t objects) {
  if (!p.is_object()) Refuse(where + " is not an object");
  SavedPlank out;
  // The lower bound of 0.01 keeps out planks of zero or negative length.
  out.length = Ranged(p, "length", where, 0.01, SaveLimits::kMaxPlankLength);
  const json& welds = ArrayAt(p, "welds", where, SaveLimits::kMaxWeldsPerPlank);
  for (size_t i = 0; i < welds.size(); ++i) {
    const std::string at = where + " weld " + std::to_string(i);
    const json& w = welds[i];
    if (!w.is_object()) Refuse(at + " is not an object");
    SavedWeld weld;
    // There is at least one object whenever a plank is being read, so this range is never empty.
    // The index may point at an object further down the list.
    weld.object = Integer(w, "object", at, 0, static_cast<int>(objects) - 1);
    weld.bodyPath = Text(w, "body", at, 4000);
    weld.anchor = PointAt(w, "anchor", at, SaveLimits::kMaxPlankLength);
    weld.connectedAnchor = PointAt(w, "connectedAnchor", at, SaveLimits::kMaxPlankLength);
    out.welds.push_back(std::move(weld));
  }
  return out;
}

// `objects` and `constructions` are the lengths of the two lists and serve as bounds for the
// indices stored here. Read must therefore have the constructions before it reads the first
// object.
SavedObject ReadObject(const json& o, const std::string& where, size_t objects, size_t constructions) {
  if (!o.is_object()) Refuse(where + " is not an object");
  SavedObject out;
  out.templateName = Text(o, "template", where);
  if (out.templateName.empty()) Refuse(where + " has no template name");
  out.position = Position3(o, "position", where);
  out.rotation = Rotation(o, where);
  out.scale = Scale(o, "scale", where);
  out.flipped = Bool(o, "flipped", where);
  if (o.contains("driving")) out.driving = Bool(o, "driving", where);
  // Here, and for press, person and plank below, null counts as missing.
  if (auto it = o.find("stuck"); it != o.end() && !it->is_null()) {
    if (!it->is_object()) Refuse(where + " stuck is not an object");
    // This proves just that the index lies within the list. CheckHolding later makes sure that it
    // names a person other than the object itself.
    out.stuckInPerson = Integer(*it, "person", where + " stuck", 0, static_cast<int>(objects) - 1);
    out.stuckInPart = Text(*it, "part", where + " stuck");
    out.stuckDepth = Ranged(*it, "depth", where + " stuck", -100, 100);
    if (it->contains("grip")) out.stuckGrip = Ranged(*it, "grip", where + " stuck", 0, SaveLimits::kMaxForce);
  }
  if (auto it = o.find("press"); it != o.end() && !it->is_null()) {
    const std::string at = where + " press";
    if (!it->is_object()) Refuse(at + " is not an object");
    SavedPress press{Text(*it, "phase", at), Ranged(*it, "seconds", at, 0, SaveLimits::kMaxSeconds)};
    // The phase is stored as a name, so it is looked up here: an unknown one refuses the save now
    // instead of failing when the press is used.
    if (!PressPhaseNamed(press.phase)) Refuse(at + " phase \"" + press.phase + "\" is not a phase of a press");
    out.press = std::move(press);
  }
  // The key is optional, as objects outside any construction do not have it. If the file lists no
  // constructions the range is 0 to -1, which is empty, so any number given here is refused.
  if (o.contains("construction"))
    out.construction = Integer(o, "construction", where, 0, static_cast<int>(constructions) - 1);
  const json& bodies = ArrayAt(o, "bodies", where, SaveLimits::kMaxBodiesPerObject);
  for (size_t i = 0; i < bodies.size(); ++i) out.bodies.push_back(ReadBody(bodies[i], where + " body " + std::to_string(i)));
  if (auto it = o.find("person"); it != o.end() && !it->is_null()) out.person = ReadPerson(*it, where + " person", objects);
  if (auto it = o.find("plank"); it != o.end() && !it->is_null()) out.plank = ReadPlank(*it, where + " plank", objects);
  return out;
}

// What no single entry can show: an item held by two hands, or a person holding itself.
void CheckHolding(const SaveData& d) {
  // For each thing, the index of the person holding it, or -1 while no hand has claimed it.
  std::vector<int> heldBy(d.objects.size(), -1);
  for (size_t i = 0; i < d.objects.size(); ++i) {
    const auto& person = d.objects[i].person;
    if (!person) continue;
    // Reference has already bounded both indices, so they can be used without another check. If
    // persons 0 and 1 both hold thing 2, the first sets heldBy[2] to 0 and the second finds it
    // taken. One person holding the same thing in both hands is refused the same way.
    for (int held : {person->holdingFront, person->holdingBack}) {
      if (held < 0) continue;
      if (static_cast<size_t>(held) == i || d.objects[static_cast<size_t>(held)].person)
        Refuse("thing " + std::to_string(i) + " holds a person");
      if (heldBy[static_cast<size_t>(held)] >= 0) Refuse("thing " + std::to_string(held) + " is held twice");
      heldBy[static_cast<size_t>(held)] = static_cast<int>(i);
    }
  }
  // A separate pass over all things, since any of them can be stuck, not just those with a person.
  // Integer has bounded the index on reading.
  for (size_t i = 0; i < d.objects.size(); ++i) {
    const int in = d.objects[i].stuckInPerson;
    if (in >= 0 && (static_cast<size_t>(in) == i || !d.objects[static_cast<size_t>(in)].person))
      Refuse("thing " + std::to_string(i) + " is stuck in something that is not a person");
  }
}

// The order matters: the format name comes first, so unrelated JSON gets a plain answer, and then
// the version, so a newer save is reported as newer instead of failing on some field this reader
// does not know.
void Read(const json& doc, SaveData* out) {
  if (!doc.is_object()) Refuse("it is not a saved sandbox");
  auto format = doc.find("format");
  // A format that is not a text compares unequal to the name, so it is refused here too and needs
  // no type check.
  if (format == doc.end() || *format != kSaveFormatName) Refuse("it is not a saved sandbox");
  const json& version = Member(doc, "version", "the file");
  if (!version.is_number_integer() || version.get<long long>() < 1) Refuse("its format version is not valid");
  if (version.get<long long>() > kSaveFormatVersion)
    Refuse("it was saved by a newer Ragyard (format " + std::to_string(version.get<long long>()) +
           "; this one reads up to " + std::to_string(kSaveFormatVersion) + ")");
  // Everything is gathered in a local value and moved to *out at the very end, so a refusal
  // halfway leaves *out as it was.
  SaveData d;
  // Fits an int, since it has just been found to lie between 1 and kSaveFormatVersion.
  d.version = version.get<int>();
  d.savedAt = Text(doc, "savedAt", "the file", 64);
  const json& camera = ObjectAt(doc, "camera", "the file");
  d.camera = {Ranged(camera, "x", "the camera", -SaveLimits::kMaxDistance, SaveLimits::kMaxDistance),
              Ranged(camera, "y", "the camera", -SaveLimits::kMaxDistance, SaveLimits::kMaxDistance)};
  // Kept at 0.1 or more, so the view never has zero or negative height.
  d.cameraHalfHeight = Ranged(camera, "halfHeight", "the camera", 0.1, 10000);
  const json& constructions = ArrayAt(doc, "constructions", "the file", SaveLimits::kMaxConstructions);
  for (size_t i = 0; i < constructions.size(); ++i) {
    const std::string where = "construction " + std::to_string(i);
    if (!constructions[i].is_object()) Refuse(where + " is not an object");
    d.constructions.push_back({PointAt(constructions[i], "position", where, SaveLimits::kMaxDistance)});
  }
  const json& objects = ArrayAt(doc, "objects", "the file", SaveLimits::kMaxObjects);
  for (size_t i = 0; i < objects.size(); ++i)
    d.objects.push_back(ReadObject(objects[i], "thing " + std::to_string(i), objects.size(), d.constructions.size()));
  size_t people = 0;
  // has_value() adds 1 for each object with a person. People have their own limit, which a list
  // within kMaxObjects can still exceed.
  for (const SavedObject& o : d.objects) people += o.person.has_value();
  if (people > SaveLimits::kMaxPeople)
    Refuse("it holds " + std::to_string(people) + " people, more than the " + std::to_string(SaveLimits::kMaxPeople) +
           " a save may hold");
  CheckHolding(d);
  *out = std::move(d);
}

}  // namespace

// Writes the current format version whatever `data.version` says, so an older save that is read
// and written again becomes a current one.
std::string SerialiseSave(const SaveData& data) {
  json doc = {{"format", kSaveFormatName},
              {"version", kSaveFormatVersion},
              {"savedAt", data.savedAt},
              {"camera", {{"x", data.camera.x}, {"y", data.camera.y}, {"halfHeight", data.cameraHalfHeight}}}};
  json constructions = json::array();
  for (const SavedConstruction& c : data.constructions) constructions.push_back({{"position", V2(c.position)}});
  doc["constructions"] = std::move(constructions);
  json objects = json::array();
  // Must keep the order of `data.objects`: the indices in hands, welds and stuck items are
  // positions in this list.
  for (const SavedObject& o : data.objects) objects.push_back(ObjectJson(o));
  doc["objects"] = std::move(objects);
  // Indents by one space per level and ends with a newline, so the file can be read and compared
  // as text.
  return doc.dump(1) + "\n";
}

// Returns true with *out filled, or false with the reason in *why and *out untouched. *why is not
// written on success. The cheap checks on the raw text come before the parse, so a text that fails
// them is never built into a document.
bool ParseSave(const std::string& text, SaveData* out, std::string* why) {
  if (text.empty()) {
    *why = "the file is empty";
    return false;
  }
  // ReadSaveFile checks the size as well, but text can reach this function without it, and a file
  // can grow between being measured and being read.
  if (text.size() > SaveLimits::kMaxFileBytes) {
    *why = "the file is larger than a save can be";
    return false;
  }
  if (text.find('\0') != std::string::npos) {
    *why = "the file holds a NUL byte: it is damaged";
    return false;
  }
  // Measured on the text, before parsing. A depth of exactly kMaxNesting still passes.
  if (ry::JsonNestingDepth(text, kMaxNesting) > kMaxNesting) {
    *why = "the file nests deeper than a save does";
    return false;
  }
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    const std::string what = ry::JsonErrorText(e.what());
    *why = "the file is damaged or cut short (" + what + ")";
    return false;
  }
  // Two kinds of failure end here: Refused from the checks in Read, and the JSON library's own
  // exceptions. Both become a reason, so neither reaches the caller.
  try {
    Read(doc, out);
  } catch (const Refused& r) {
    *why = r.why;
    return false;
  } catch (const json::exception& e) {
    *why = "the file is damaged (" + ry::JsonErrorText(e.what()) + ")";
    return false;
  }
  return true;
}

// The whole text is built before the write begins, so a save that can't be serialised does not
// touch the file. The result and the reason are those of WriteFileAtomically.
bool WriteSaveFile(const std::string& path, const SaveData& data, std::string* why) {
  return ry::WriteFileAtomically(path, SerialiseSave(data), why);
}

bool ReadSaveFile(const std::string& path, SaveData* out, std::string* why) {
  std::error_code ec;
  // The error_code forms of these calls report failure without throwing, so each problem can
  // become a reason in *why. Links are followed, so a link to a save works like the save itself.
  fs::file_status st = fs::status(path, ec);
  if (ec || !fs::exists(st)) {
    *why = "there is no such file";
    return false;
  }
  // Refuses folders, pipes and devices before opening them: a pipe has no size to check and could
  // block the read.
  if (!fs::is_regular_file(st)) {
    *why = "it is not a file";
    return false;
  }
  // Measured before reading, so an oversized file is refused without being loaded into memory.
  auto size = fs::file_size(path, ec);
  if (ec) {
    *why = "it cannot be read: " + ec.message();
    return false;
  }
  if (size > SaveLimits::kMaxFileBytes) {
    *why = "the file is larger than a save can be";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = "it cannot be opened";
    return false;
  }
  std::ostringstream buf;
  // An empty file puts nothing in the buffer, and ParseSave then answers that the file is empty.
  buf << in.rdbuf();
  if (in.bad()) {
    *why = "it cannot be read";
    return false;
  }
  return ParseSave(buf.str(), out, why);
}

// The current time in UTC, marked by the closing Z, so the text does not depend on the time zone
// of the machine.
std::string SaveTimestampNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // gmtime_r fills the local struct, where plain gmtime would return storage shared with other
  // callers.
  gmtime_r(&now, &tm);
  // A four-digit year gives 20 characters and a terminator, well within this buffer and within the
  // 64 bytes Read allows for "savedAt".
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace content
