/*
 * Describes the running scene as one JSON object and can write it to a file. DumpScene reads the
 * camera, the top-level objects, people, interface, items, explosives, sounds and tool state in
 * turn, each under its own key. Sections registered through AddDumpSection run last on the same
 * object. WriteDump builds such a description and saves it as indented text.
 */
#include "content/dump.h"

#include <fstream>
#include <vector>

#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "creatures/hand.h"
#include "creatures/human.h"
#include "interaction/grabber.h"
#include "suggestions/suggest_panel.h"
#include "suggestions/suggestion.h"
#include "suggestions/suggestion_box.h"
#include "platform/ui/label.h"
#include "objects/audio.h"
#include "objects/plank.h"
#include "objects/item.h"
#include "objects/explosion.h"
#include "objects/explosive.h"
#include "objects/projectile.h"
#include "objects/penetrative.h"
#include "platform/audio/audio.h"
#include "options/options_panel.h"
#include "platform/camera_follow/camera_follow.h"
#include "platform/render/ortho_camera.h"
#include "platform/ui/ui_query.h"

using namespace ry;
using nlohmann::json;

namespace content {

namespace {
// Created on first use, so a section can be registered from another file's static initialiser
// whatever order those run in.
std::vector<DumpSection>& Sections() {
  static std::vector<DumpSection> s;
  return s;
}

json Vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }
}  // namespace

// Sections are kept for the rest of the run and called in the order they were added, one call per
// registration. Whatever a section captures must stay valid for every later dump.
void AddDumpSection(DumpSection section) { Sections().push_back(std::move(section)); }

json DumpScene(Scene& scene) {
  json out;
  out["frame"] = Time::frameCount();
  out["time"] = Time::time();
  out["timeScale"] = Time::timeScale();
  // These values stand when there is no main camera: centred on the origin, with a half height of
  // 5, which is a view 10 units tall.
  json camera = {{"x", 0.0}, {"y", 0.0}, {"halfHeight", 5.0}};
  if (OrthoCamera* cam = OrthoCamera::Main()) {
    Vec3 p = cam->transform()->position();
    camera["x"] = p.x;
    camera["y"] = p.y;
    camera["halfHeight"] = cam->orthographicSize;
  }
  // How far explosions shake the view just now (the drawing only; x and y stay at rest).
  CameraFollow* follow = CameraFollow::Instance();
  camera["shake"] = follow ? follow->shakeAmplitude() : 0.0f;
  out["camera"] = camera;
  json objects = json::array();
  // Counted once for the whole scene, then looked up for each object in the loop.
  const auto welds = Plank::WeldCounts(scene);
  // Only top-level objects are listed; what hangs below them shows up as a child count. The keys
  // velocity, welds and taken are written only for objects they apply to, so a reader must expect
  // them to be absent.
  for (GameObject* go : scene.roots()) {
    json o;
    o["name"] = go->name();
    o["tag"] = go->tag();
    o["layer"] = Layers::LayerToName(go->layer());
    o["active"] = go->activeInHierarchy();
    o["position"] = Vec(go->transform()->position());
    o["rotation"] = go->transform()->rotation();
    o["scale"] = Vec(go->transform()->localScale());
    if (auto* rb = go->GetComponent<Rigidbody2D>()) {
      Vec2 v = rb->velocity();
      o["velocity"] = json::array({v.x, v.y});
    }
    o["children"] = go->transform()->childCount();
    if (auto w = welds.find(go); w != welds.end()) o["welds"] = w->second;
    if (auto* item = go->GetComponent<Item>()) o["taken"] = item->IsTaken();
    objects.push_back(std::move(o));
  }
  out["objects"] = std::move(objects);
  json people = json::array();
  // Gathered once, before the loop over people; each person then picks out the blades that are
  // stuck in them.
  const std::vector<Penetrative*> blades = scene.FindAll<Penetrative>();
  for (Human* h : scene.FindAll<Human>()) {
    json p;
    p["name"] = h->name();
    p["alive"] = !h->IsDead;
    p["blood"] = h->CurrentBlood;
    p["initialBlood"] = h->initialAmountOfBlood();
    // Torn and broken parts are lists of names, while wounds map a part's name to its count. One
    // part can appear in all three, and a person with no injuries gets them empty, not missing.
    json torn = json::array(), broken = json::array(), wounds = json::object();
    for (BodyPart* part : h->GetComponentsInChildren<BodyPart>(true)) {
      if (part->IsTornOff) torn.push_back(part->name());
      if (part->IsBroken) broken.push_back(part->name());
      if (part->openWoundsCount() > 0) wounds[part->name()] = part->openWoundsCount();
    }
    p["tornOff"] = std::move(torn);
    p["broken"] = std::move(broken);
    p["openWounds"] = std::move(wounds);
    p["facingLeft"] = h->IsTurnedToLeft;
    p["pose"] = h->currentPoseName();
    // Keeps x and y only. A part that is not there is written as [0, 0], so the keys are present
    // for every person.
    auto at = [](GameObject* g) {
      Vec3 v = g ? g->transform()->position() : Vec3{};
      return json::array({v.x, v.y});
    };
    p["head"] = at(h->Head());
    // hips() returns a component, not an object, so it has to be tested before its object is asked
    // for.
    p["hips"] = at(h->hips() ? h->hips()->gameObject() : nullptr);
    p["grabbedByTool"] = h->IsGrabbedByTool;
    // What each hand holds, by the item's name (the hands sit where the hand sensors are).
    auto held = [](const RotateToSurface* handSensor) {
      // Goes from the sensor to the Hand on the same object, then to the item it holds. If any of
      // the three is absent the result is null, which reads as an empty hand.
      Hand* hand = handSensor ? handSensor->GetComponent<Hand>() : nullptr;
      Item* item = hand ? hand->Item() : nullptr;
      return item ? json(item->gameObject()->name()) : json(nullptr);
    };
    p["holding"] = {{"front", held(h->frontHand())}, {"back", held(h->backHand())}};
    // Each body part a blade is stuck in, once per blade, in the order the blades lie.
    json pierced = json::array();
    // Both tests matter: the blade must be in a body part, and that part's owner must be this
    // person, as the list covers the blades of the whole scene.
    for (Penetrative* blade : blades)
      if (BodyPart* part = blade->penetratedBodyPart(); part && blade->penetratedHuman() == h)
        pierced.push_back(part->name());
    p["pierced"] = std::move(pierced);
    people.push_back(std::move(p));
  }
  out["people"] = std::move(people);
  json ui = json::array();
  for (const UiElementInfo& e : UiQuery::ActiveElements(&scene))
    ui.push_back({{"name", e.name}, {"rect", json::array({e.rect.x, e.rect.y, e.rect.w, e.rect.h})}});
  out["ui"] = std::move(ui);
  int garbageLayer = Layers::NameToLayer("Garbage");
  int garbage = 0;
  // Walks each hierarchy to the bottom, because garbage may lie under another object. Objects that
  // are inactive, themselves or through a parent, are not counted.
  for (GameObject* r : scene.roots())
    r->ForEachInHierarchy([&](GameObject* g) {
      if (g->activeInHierarchy() && g->layer() == garbageLayer) ++garbage;
    });
  // This assignment creates counts as a whole, so the projectile and explosion counts have to be
  // added after it; placed earlier, they would be replaced.
  out["counts"] = {{"stains", scene.FindAllWithTag("Splat").size()}, {"garbage", garbage}, {"sounds", Audio::Instance ? Audio::Instance->soundCount() : 0}};
  out["counts"]["projectiles"] = scene.FindAll<Projectile>().size();
  // Every item, held ones too (they hang under the hand that holds them, not at the top).
  json items = json::array();
  for (Item* item : scene.FindAll<Item>()) {
    Human* holder = item->creature();
    items.push_back({{"name", item->name()},
                     {"taken", item->IsTaken()},
                     {"holder", holder ? json(holder->name()) : json(nullptr)},
                     {"position", Vec(item->transform()->position())},
                     {"rotation", item->transform()->rotation()}});
  }
  out["items"] = std::move(items);
  // Every explosive waiting to go off or burning, and the blasts so far in this scene.
  json explosives = json::array();
  for (Explosive* e : scene.FindAll<Explosive>()) {
    // An explosive can still be in the scene after its blast; it is left out here, and the
    // explosions count covers the blasts.
    if (e->hasExploded()) continue;
    // fuseLeft is null until the explosive is lit, so that an unlit one is not mistaken for one
    // that is counting down.
    explosives.push_back({{"name", e->name()},
                          {"lit", e->isLit()},
                          {"fuseLeft", e->isLit() ? json(e->fuseLeft()) : json(nullptr)},
                          {"position", Vec(e->transform()->position())}});
  }
  out["explosives"] = std::move(explosives);
  out["counts"]["explosions"] = Explosion::CountIn(scene);
  json sounds = json::array();
  if (Audio* audio = Audio::Instance)
    for (AudioSource* s : audio->sounds()) {
      Vec3 at = s->transform()->position();
      sounds.push_back({{"name", s->gameObject()->name()}, {"position", json::array({at.x, at.y})},
                        {"volume", s->volume()}, {"pitch", s->pitch()}, {"playing", s->isPlaying()}});
    }
  out["sounds"] = std::move(sounds);
  // What the grab tool holds: whether any finger holds a body, and the most recent grab.
  GameObject* grabbed = Grabber::GrabbedObject();
  out["grab"] = {{"holding", Grabber::HasGrabbedSomething()},
                 {"object", grabbed ? json(grabbed->name()) : json(nullptr)}};
  // The suggestion box: shown, a server set, loading, its rows and the error it shows.
  json box = {{"open", SuggestPanel::IsOpen}, {"server", SuggestionBox::HasServer()}, {"loading", false},
              {"ideas", 0}, {"rows", 0}, {"page", 0}, {"pages", 0}, {"error", nullptr}};
  // Only the first panel found is read, as the loop ends with a break. With no panel, the defaults
  // above stand.
  for (SuggestPanel* p : scene.FindAll<SuggestPanel>(true)) {
    int shown = 0;
    // Counts the entries whose own object is switched on; a null entry adds nothing. With 12
    // entries of which 5 are on, ideas is 12 and rows is 5.
    for (auto& r : p->suggestions()) shown += r && r->gameObject()->activeSelf();
    GameObject* error = p->_errorPanel.get();
    box["loading"] = p->isLoading();
    box["ideas"] = p->suggestions().size();
    box["rows"] = shown;
    box["page"] = p->_currentPage;
    box["pages"] = p->pagesButtons().size();
    // The text is reported only while the error panel is really visible, so a message left over in
    // a hidden panel stays out of the dump.
    if (error && error->activeInHierarchy() && p->_errorPanelText) box["error"] = p->_errorPanelText->text;
    break;
  }
  out["suggestions"] = std::move(box);
  json options = json::object();
  // Each option points at its live value, so the dump shows the setting as it is now. Every type
  // other than Bool is read through floatValue; a new type with other storage needs its own branch
  // here.
  for (const OptionsPanel::Option& o : OptionsPanel::All()) {
    if (o.type == OptionsPanel::Type::Bool) options[o.name] = *o.boolValue;
    else options[o.name] = *o.floatValue;
  }
  out["options"] = std::move(options);
  // Run after everything else is filled in, so a section sees the finished dump and may add keys
  // or replace those already there.
  for (auto& section : Sections()) section(scene, out);
  return out;
}

// Replaces any earlier file at that path. The scene is described only if the file opened; the
// second test of the stream then catches a failed open and a failed write alike, and both are
// logged and return false.
bool WriteDump(Scene& scene, const std::string& path) {
  std::ofstream f(path, std::ios::trunc);
  if (f) f << DumpScene(scene).dump(2) << "\n";
  if (!f) {
    Log::Error("Cannot write the scene dump to " + path);
    return false;
  }
  return true;
}

}  // namespace content
