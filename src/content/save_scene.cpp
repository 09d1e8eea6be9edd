#include "content/save_scene.h"
#include "content/save_spread.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "content/catalogue.h"
#include "creatures/appearance.h"
#include "creatures/body_part.h"
#include "creatures/hand.h"
#include "creatures/human.h"
#include "creatures/random_look.h"
#include "interaction/camera.h"
#include "interaction/deletion.h"
#include "objects/audio.h"
#include "objects/blood.h"
#include "objects/car.h"
#include "objects/construction.h"
#include "objects/item.h"
#include "objects/layer_disclosure.h"
#include "objects/on_pressure_destroyer.h"
#include "objects/penetrative.h"
#include "objects/plank.h"
#include "objects/press_cycle.h"
#include "objects/projectile.h"
#include "objects/usable.h"
#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/ortho_camera.h"
#include "platform/render/sprite_mask.h"
#include "platform/render/sprite_renderer.h"

using namespace ry;

namespace content {

// ---------------------------------------------------------------- paths

std::string PathBelow(const GameObject* root, const GameObject* go) {
  std::vector<std::string> steps;
  for (const Transform* t = go ? go->transform() : nullptr; t && t != root->transform(); t = t->parent()) {
    const Transform* parent = t->parent();
    if (!parent) return {};  // not below root
    int earlier = 0;
    for (const Transform* sibling : parent->children()) {
      if (sibling == t) break;
      if (sibling->gameObject()->name() == t->gameObject()->name()) ++earlier;
    }
    std::string step = t->gameObject()->name();
    if (earlier > 0) {
      step += '#';
      step += std::to_string(earlier);
    }
    steps.push_back(std::move(step));
  }
  std::string path;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
  return path;
}

// The inverse of PathBelow: goes down one child per step and gives null as soon as a step has no
// match. An empty path gives the root itself, which is how a thing's own body is addressed.
GameObject* FindBelow(GameObject* root, const std::string& path) {
  Transform* t = root ? root->transform() : nullptr;
  size_t start = 0;
  while (t && start < path.size()) {
    // Without a further slash `find` gives npos, which min turns into the path's length; `start`
    // then lands one past the end and the loop stops.
    size_t end = std::min(path.find('/', start), path.size());
    std::string step = path.substr(start, end - start);
    int occurrence = 0;
    // A suffix is a number only if it is one to three digits after the last '#'. A name such as
    // "Crate#old" is therefore kept whole, and stoi can neither fail nor overflow.
    if (size_t hash = step.rfind('#'); hash != std::string::npos && hash + 1 < step.size() &&
                                        std::all_of(step.begin() + static_cast<long>(hash) + 1, step.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                                        step.size() - hash <= 4) {
      occurrence = std::stoi(step.substr(hash + 1));
      step.resize(hash);
    }
    Transform* next = nullptr;
    // The counter goes down only on a matching name, because && tests the name first. For "Leg#2"
    // it starts at 2, passes two children named "Leg" and takes the third.
    for (Transform* child : t->children())
      if (child->gameObject()->name() == step && occurrence-- == 0) {
        next = child;
        break;
      }
    t = next;
    start = end + 1;
  }
  return t ? t->gameObject() : nullptr;
}

// ---------------------------------------------------------------- what is kept

bool IsSavedThing(const GameObject* go, const Catalogue& catalogue) {
  // The name is the only link to a template, so an object renamed to something the catalogue lacks
  // is no longer kept. The active flag tested is the object's own, not that of its parents.
  if (!go || go->isDestroying() || !go->activeSelf() || !catalogue.Template(go->name())) return false;
  if (const Plank* plank = go->GetComponent<Plank>(); plank && !plank->isBuilt()) return false;
  return true;
}

namespace {

// An object without a rigid body reads as being at rest, here and in Spin.
Vec2 Velocity(const GameObject* go) {
  const Rigidbody2D* rb = go->GetComponent<Rigidbody2D>();
  return rb ? rb->velocity() : Vec2{};
}
float Spin(const GameObject* go) {
  const Rigidbody2D* rb = go->GetComponent<Rigidbody2D>();
  return rb ? rb->angularVelocity() : 0;
}

Hand* HandOf(const RotateToSurface* sensor) { return sensor ? sensor->GetComponent<Hand>() : nullptr; }

// The torn meat a part shows: its children of that name.
std::vector<GameObject*> TornEndsOf(BodyPart* part) {
  std::vector<GameObject*> ends;
  for (Transform* child : part->transform()->children())
    if (GameObject* g = child->gameObject(); g->name() == BodyPart::kTornEndName && !g->isDestroying()) ends.push_back(g);
  return ends;
}

// The meat layer of a part, where its knocks open wounds.
Transform* MeatOf(const LayerDisclosure* layers) {
  const SpriteRenderer* meat = layers && layers->_layers.size() > 1 ? layers->_layers[1].get() : nullptr;
  return meat ? meat->transform() : nullptr;
}

// Gathers the saved things in the order they are written, each once, numbered by its place.
class Capture {
 public:
  Capture(const Catalogue& catalogue, SaveData& data) : catalogue_(catalogue), data_(data) {}

  int Add(GameObject* go, int construction) {
    if (auto it = index_.find(go); it != index_.end()) return it->second;
    const int index = static_cast<int>(data_.objects.size());
    index_[go] = index;
    data_.objects.emplace_back();
    things_.push_back(go);
    SavedObject o;
    Transform* t = go->transform();
    o.templateName = go->name();
    o.position = t->position();
    o.rotation = t->WorldAngle();
    o.scale = t->localScale();
    if (const Usable* usable = go->GetComponent<Usable>()) o.flipped = usable->IsFlipped;
    if (const Car* car = go->GetComponent<Car>()) o.driving = car->isDriving();
    if (const PressCycle* cycle = go->GetComponent<PressCycle>())
      o.press = SavedPress{PressCycle::PhaseName(cycle->phase()), std::clamp(cycle->secondsInPhase(), 0.0f, SaveLimits::kMaxSeconds)};
    o.construction = construction;
    if (Human* h = go->GetComponent<Human>()) {
      o.person = Person(h);  // may add the items it holds: `o` is not in the list yet
    } else {
      o.bodies = Bodies(go);
    }
    if (const Plank* plank = go->GetComponent<Plank>()) o.plank = SavedPlank{plank->length(), {}};
    data_.objects[static_cast<size_t>(index)] = std::move(o);
    return index;
  }

  // Every plank's welds, once every thing has its number.
  void AddWelds() {
    // `things_` and `objects` run in step, index for index. Nothing is added during this loop, so
    // the reference `o` stays valid.
    for (size_t i = 0; i < things_.size(); ++i) {
      SavedObject& o = data_.objects[i];
      if (!o.plank) continue;
      for (FixedJoint2D* j : things_[i]->GetComponents<FixedJoint2D>()) {
        Rigidbody2D* body = j->connectedBody();
        // A weld entry has to name a body at the other end, and a broken joint no longer holds
        // one.
        if (j->isBroken() || !body) continue;
        GameObject* owner = OwnerOf(body->gameObject());
        if (!owner) continue;  // welded to something a save does not keep
        // The other end is stored as its owner's number and a path below that owner: a weld to a
        // wheel of a car names the car and the wheel's path inside it. A body on the owner itself
        // has an empty path.
        o.plank->welds.push_back({index_[owner], PathBelow(owner, body->gameObject()), j->anchor(), j->connectedAnchor()});
      }
    }
  }

 private:
  // The saved thing `go` belongs to: the nearest one at or above it.
  GameObject* OwnerOf(GameObject* go) const {
    for (Transform* t = go->transform(); t; t = t->parent())
      if (index_.count(t->gameObject())) return t->gameObject();
    return nullptr;
  }

  // Bodies inside a thing held or stuck in it belong to that other thing.
  bool BelongsToAnother(const GameObject* root, const GameObject* go) const {
    // The climb stops short of `root`, so a root that is an Item itself does not disown its own
    // bodies. A knife parented under a crate is left out of the crate's bodies, together with
    // everything below the knife.
    for (const Transform* t = go->transform(); t && t != root->transform(); t = t->parent()) {
      const GameObject* g = t->gameObject();
      if ((g->GetComponent<Item>() || g->GetComponent<Human>()) && catalogue_.Template(g->name())) return true;
    }
    return false;
  }

  // Position and angle are taken in world space, the scale in local space. Bodies past the limit
  // are left out of the save.
  std::vector<SavedBody> Bodies(GameObject* go) const {
    std::vector<SavedBody> out;
    for (Rigidbody2D* rb : go->GetComponentsInChildren<Rigidbody2D>()) {
      if (BelongsToAnother(go, rb->gameObject())) continue;
      if (out.size() >= SaveLimits::kMaxBodiesPerObject) break;
      Transform* t = rb->transform();
      out.push_back({PathBelow(go, rb->gameObject()), t->position().xy(), t->WorldAngle(), t->localScale(),
                     rb->velocity(), rb->angularVelocity(), rb->constraints()});
    }
    return out;
  }

  SavedPerson Person(Human* h) {
    SavedPerson p;
    p.alive = !h->IsDead;
    p.facingLeft = h->IsTurnedToLeft;
    p.pose = h->currentPoseName();
    p.poseInfluence = std::clamp(h->PoseInfluence, 0.0f, 1.0f);
    p.blood = h->CurrentBlood;
    if (const RandomColor* clothes = h->GetComponentInChildren<RandomColor>(true))
      p.look = SavedLook{clothes->shirt(), clothes->trousers(), clothes->boots()};
    for (BodyPart* part : h->GetComponentsInChildren<BodyPart>(true)) {
      if (p.parts.size() >= SaveLimits::kMaxPartsPerPerson) break;
      SavedPart s;
      Transform* t = part->transform();
      s.name = part->name();
      s.position = t->position().xy();
      s.rotation = t->WorldAngle();
      s.velocity = Velocity(part->gameObject());
      s.angularVelocity = Spin(part->gameObject());
      s.blood = part->blood();
      s.initialBlood = std::max(0.0f, part->initialAmountOfBlood());
      s.influence = std::clamp(part->Influence, 0.0f, 1.0f);
      s.broken = part->IsBroken;
      s.tornOff = part->IsTornOff;
      HingeJoint2D* joint = part->hingeJoint();
      s.jointBroken = part->IsTornOff && (!joint || joint->isBroken() || !joint->enabled());
      s.hidden = !part->gameObject()->activeSelf();
      s.openWounds = std::min(part->openWoundsCount(), SaveLimits::kMaxWoundsPerPart);
      for (Transform* child : t->children())
        if (child->gameObject()->GetComponent<Blood>() && s.woundPoints.size() < static_cast<size_t>(s.openWounds))
          s.woundPoints.push_back(child->localPosition().xy());
      if (const OnPressureDestroyer* crush = part->GetComponent<OnPressureDestroyer>())
        s.pressure = std::clamp(crush->pressure(), 0.0f, 1000.0f);
      s.tornEnds.emplace();
      for (GameObject* end : TornEndsOf(part)) {
        if (s.tornEnds->size() >= SaveLimits::kMaxTornEndsPerPart) break;
        const SpriteRenderer* r = end->GetComponent<SpriteRenderer>();
        s.tornEnds->push_back({end->transform()->localPosition().xy(), end->transform()->localRotation(), r ? r->sortingOrder : 0});
      }
      if (const LayerDisclosure* layers = part->GetComponent<LayerDisclosure>()) {
        s.woundMasksLeft = std::clamp(layers->limit(), 0, SaveLimits::kMaxWoundMasksLeft);
        s.woundMasks.emplace();
        if (Transform* meat = MeatOf(layers))
          for (Transform* mask : meat->children())
            if (mask->gameObject()->GetComponent<SpriteMask>() && !mask->gameObject()->isDestroying())
              s.woundMasks->push_back({mask->localPosition().xy(), mask->localRotation()});
      }
      p.parts.push_back(std::move(s));
    }
    auto held = [&](const RotateToSurface* sensor) {
      Hand* hand = HandOf(sensor);
      ::Item* item = hand ? hand->Item() : nullptr;
      return item && IsSavedThing(item->gameObject(), catalogue_) ? Add(item->gameObject(), -1) : -1;
    };
    p.holdingFront = held(h->frontHand());
    p.holdingBack = held(h->backHand());
    // A blade stuck in the person, and where.
    for (Penetrative* blade : h->GetComponentsInChildren<Penetrative>()) {
      if (!IsSavedThing(blade->gameObject(), catalogue_)) continue;
      const int index = Add(blade->gameObject(), -1);
      if (BodyPart* part = blade->penetratedBodyPart(); part && blade->penetratedHuman() == h) {
        data_.objects[static_cast<size_t>(index)].stuckInPerson = index_[h->gameObject()];
        data_.objects[static_cast<size_t>(index)].stuckInPart = part->name();
        if (SliderJoint2D* slider = blade->sliderJoint()) {
          data_.objects[static_cast<size_t>(index)].stuckDepth = std::clamp(slider->jointTranslation(), -100.0f, 100.0f);
          data_.objects[static_cast<size_t>(index)].stuckGrip = std::clamp(slider->motor().maxMotorTorque, 0.0f, SaveLimits::kMaxForce);
        }
      }
    }
    return p;
  }

  const Catalogue& catalogue_;
  SaveData& data_;
  // From object to number, and in `things_` from number to object. Both grow in Add, in step with
  // `data_.objects`.
  std::unordered_map<const GameObject*, int> index_;
  std::vector<GameObject*> things_;
};

// ---------------------------------------------------------------- putting back

void PlaceBody(GameObject* go, Vec2 position, float rotation, Vec2 velocity, float spin) {
  Transform* t = go->transform();
  // Saved body positions have no depth, so the object keeps the z it already has.
  t->SetPositionAndRotation({position.x, position.y, t->position().z}, rotation);
  if (Rigidbody2D* rb = go->GetComponent<Rigidbody2D>()) {
    rb->SetVelocity(velocity);
    rb->SetAngularVelocity(spin);
  }
}

void PlaceBodies(GameObject* root, const std::vector<SavedBody>& bodies) {
  for (const SavedBody& b : bodies) {
    // A path that leads nowhere, or to an object without a rigid body, is passed over and the
    // remaining bodies are still placed.
    GameObject* go = FindBelow(root, b.path);
    if (!go || !go->GetComponent<Rigidbody2D>()) continue;
    // RestoreScene has already set the root's own scale, so only children take theirs here.
    if (go != root) go->transform()->SetLocalScale(b.scale);
    PlaceBody(go, b.position, b.rotation, b.velocity, b.angularVelocity);
    go->GetComponent<Rigidbody2D>()->SetConstraints(b.constraints);
  }
}

// The sounds a load would make (limbs torn off, bones breaking as the people are put back)
// are not heard: the things were hurt before the save.
class Hush {
 public:
  // Whatever stands beyond this count when the guard ends is treated as made in between, which
  // relies on new sounds being added at the end of the list.
  Hush() : before_(Audio::Instance ? Audio::Instance->soundCount() : 0) {}
  ~Hush() {
    Audio* audio = Audio::Instance;
    if (!audio) return;
    // Works on a copy of the list, so destroying sounds cannot disturb the loop.
    std::vector<AudioSource*> sounds = audio->sounds();
    for (size_t i = static_cast<size_t>(std::max(0, before_)); i < sounds.size(); ++i) {
      if (!sounds[i]) continue;
      sounds[i]->Stop();
      sounds[i]->gameObject()->scene().Destroy(sounds[i]->gameObject());
    }
  }
  Hush(const Hush&) = delete;
  Hush& operator=(const Hush&) = delete;

 private:
  int before_;
};

// The first match wins, so a saved part finds its own only if part names are unique within the
// person.
BodyPart* PartNamed(const std::vector<BodyPart*>& parts, const std::string& name) {
  for (BodyPart* p : parts)
    if (p->name() == name) return p;
  return nullptr;
}

// Wounds beyond those the tear-offs opened, where the saved blood streams were.
void ReopenWounds(BodyPart* part, const SavedPart& saved) {
  // Each saved point within 0.05 of a wound that is already open uses that wound up, and only the
  // others remain to be opened. With points A and B saved and a wound already near A, the new one
  // opens at B.
  std::vector<Vec2> open;
  for (Transform* child : part->transform()->children())
    if (child->gameObject()->GetComponent<Blood>()) open.push_back(child->localPosition().xy());
  std::vector<Vec2> points;
  for (Vec2 w : saved.woundPoints) {
    auto near = std::find_if(open.begin(), open.end(), [&](Vec2 o) { return Vec2::Distance(o, w) < 0.05f; });
    if (near != open.end()) open.erase(near);
    else points.push_back(w);
  }
  // The count decides how many wounds open, not the points: going from 1 open to 3 saved opens
  // two, at points[0] and points[1], or at the part's origin once the points run out. A part that
  // already has enough gets none.
  for (int n = part->openWoundsCount(), i = 0; n < saved.openWounds; ++n, ++i) {
    Vec2 local = static_cast<size_t>(i) < points.size() ? points[static_cast<size_t>(i)] : Vec2{};
    // Saved points are local to the part, while AddOpenWound is handed a world point.
    Vec2 at = part->transform()->TransformPoint({local.x, local.y, 0}).xy();
    part->AddOpenWound(part->gameObject(), at);
  }
}

// The torn meat each part showed, as it lay: the tear-offs of the load have made the same
// pieces (by the same joints), which are laid where the saved ones were, matched by their
// drawing order; a piece the load did not make is copied from one it did.
void RestoreTornEnds(Human* h, const SavedPerson& p, const std::vector<BodyPart*>& parts) {
  GameObject* model = nullptr;
  for (BodyPart* part : parts)
    if (std::vector<GameObject*> ends = TornEndsOf(part); !model && !ends.empty()) model = ends.front();
  std::vector<GameObject*> unused;
  for (const SavedPart& s : p.parts) {
    BodyPart* part = s.tornEnds ? PartNamed(parts, s.name) : nullptr;
    if (!part) continue;
    std::vector<GameObject*> ends = TornEndsOf(part);
    for (const SavedTornEnd& e : *s.tornEnds) {
      auto order = [](GameObject* g) {
        const SpriteRenderer* r = g->GetComponent<SpriteRenderer>();
        return r ? r->sortingOrder : 0;
      };
      auto it = std::find_if(ends.begin(), ends.end(), [&](GameObject* g) { return order(g) == e.order; });
      if (it == ends.end()) it = ends.begin();
      GameObject* end = nullptr;
      if (it != ends.end()) {
        end = *it;
        ends.erase(it);
      } else if (model) {
        end = h->scene().Instantiate(model, part->transform()->position(), 0, part->transform());
      }
      if (!end) continue;
      end->transform()->SetLocalPosition({e.position.x, e.position.y, end->transform()->localPosition().z});
      end->transform()->SetLocalRotation(e.rotation);
      if (SpriteRenderer* r = end->GetComponent<SpriteRenderer>()) r->sortingOrder = e.order;
    }
    unused.insert(unused.end(), ends.begin(), ends.end());
  }
  for (GameObject* end : unused) {
    end->SetActive(false);
    h->scene().Destroy(end);
  }
}

// The wounds its knocks had opened in a part's meat, and how many more it may still show.
void RestoreWoundMasks(BodyPart* part, const SavedPart& s) {
  LayerDisclosure* layers = part->GetComponent<LayerDisclosure>();
  if (!layers) return;
  if (s.woundMasksLeft >= 0) layers->SetLimit(s.woundMasksLeft);
  Transform* meat = MeatOf(layers);
  GameObject* mask = layers->_discloseMask.get();
  if (!s.woundMasks || !meat || !mask) return;
  for (const SavedWoundMask& m : *s.woundMasks) {
    GameObject* g = part->scene().Instantiate(mask, meat->TransformPoint({m.position.x, m.position.y, 0}), 0, meat);
    if (!g) continue;
    g->transform()->SetLocalPosition({m.position.x, m.position.y, g->transform()->localPosition().z});
    g->transform()->SetLocalRotation(m.rotation);
  }
}

void RestorePerson(Human* h, const SavedPerson& p, const std::vector<Ref<GameObject>>& made) {
  if (p.look) {
    if (RandomColor* clothes = h->GetComponentInChildren<RandomColor>(true)) clothes->Dress(p.look->shirt, p.look->trousers, p.look->boots);
    if (RandomLook* look = h->GetComponentInChildren<RandomLook>(true)) look->ApplyLook();
  }
  if (p.facingLeft != h->IsTurnedToLeft) h->Flip();
  const std::vector<BodyPart*> parts = h->GetComponentsInChildren<BodyPart>(true);
  // The tear-offs come first, while every part is where the template put it: there the two
  // sides of each joint meet, so its wounds and torn meat open at the joint on both parts,
  // and go with each part to where it lay. (Placed first, a limb torn away and lying apart
  // would open them at its own end, in the air beside the part it hung from.)
  for (const SavedPart& s : p.parts) {
    BodyPart* part = PartNamed(parts, s.name);
    if (!part || !s.tornOff || part->IsTornOff) continue;
    if (HingeJoint2D* joint = s.jointBroken ? part->hingeJoint() : nullptr) {
      // Torn away as the physics does it: the joint goes at the end of the frame.
      joint->SetEnabled(false);
      h->scene().Destroy(joint);
    }
    part->TearOff();
  }
  for (const SavedPart& s : p.parts) {
    BodyPart* part = PartNamed(parts, s.name);
    if (!part) continue;
    if (s.broken && !part->IsBroken) part->Break();
    ReopenWounds(part, s);
    RestoreWoundMasks(part, s);
    part->SetInitialBlood(s.initialBlood);
    part->SetBlood(s.blood);
    part->Influence = s.influence;
    if (OnPressureDestroyer* crush = part->GetComponent<OnPressureDestroyer>()) crush->SetPressure(s.pressure);
  }
  RestoreTornEnds(h, p, parts);
  // Every part where it lay (those below a torn-off part move with it, so parents first:
  // the order of the save).
  for (const SavedPart& s : p.parts)
    if (BodyPart* part = PartNamed(parts, s.name))
      PlaceBody(part->gameObject(), s.position, s.rotation, s.velocity, s.angularVelocity);
  // Crushed parts last: what hung below them stays, as the crusher leaves it.
  for (const SavedPart& s : p.parts)
    if (BodyPart* part = PartNamed(parts, s.name); part && s.hidden && part->gameObject()->activeSelf()) {
      part->MakeChildrenEscapeFromPressureDestroy();
      part->gameObject()->SetActive(false);
    }
  h->PoseInfluence = p.poseInfluence;
  h->CurrentBlood = p.blood;
  if (!p.alive) {
    h->Die();
  } else {
    const auto& poses = h->poseNames();
    if (p.pose != h->currentPoseName() && std::find(poses.begin(), poses.end(), p.pose) != poses.end())
      h->PlayPose(p.pose);
    auto take = [&](const RotateToSurface* sensor, int index) {
      Hand* hand = HandOf(sensor);
      GameObject* go = index >= 0 ? made[static_cast<size_t>(index)].get() : nullptr;
      ::Item* item = go ? go->GetComponent<::Item>() : nullptr;
      if (hand && item && !item->IsTaken()) hand->Pickup(item, item->transform()->position());
    };
    take(h->frontHand(), p.holdingFront);
    take(h->backHand(), p.holdingBack);
  }
}

// A blade back in the body part it was stuck in, lying as it lay.
void RestoreStuck(const SavedObject& o, GameObject* go, const std::vector<Ref<GameObject>>& made) {
  Penetrative* blade = go->GetComponent<Penetrative>();
  GameObject* person = o.stuckInPerson >= 0 ? made[static_cast<size_t>(o.stuckInPerson)].get() : nullptr;
  Human* h = person ? person->GetComponent<Human>() : nullptr;
  if (!blade || !h) return;
  BodyPart* part = PartNamed(h->GetComponentsInChildren<BodyPart>(true), o.stuckInPart);
  Collider2D* flesh = part && part->gameObject()->activeInHierarchy() ? part->GetComponent<Collider2D>() : nullptr;
  if (!flesh) return;
  blade->StickInto(flesh, o.stuckDepth);
  if (SliderJoint2D* slider = blade->sliderJoint(); slider && o.stuckGrip >= 0) {
    JointMotor2D motor = slider->motor();
    motor.maxMotorTorque = o.stuckGrip;
    slider->SetMotor(motor);
  }
}

// A press carries on its stroke where it was.
void RestorePress(const SavedObject& o, GameObject* go) {
  PressCycle* cycle = go->GetComponent<PressCycle>();
  if (!cycle || !o.press) return;
  if (std::optional<PressCycle::Phase> phase = PressCycle::PhaseNamed(o.press->phase)) cycle->Resume(*phase, o.press->seconds);
}

void RestoreWelds(const SavedObject& o, GameObject* go, const std::vector<Ref<GameObject>>& made) {
  Plank* plank = go->GetComponent<Plank>();
  if (!plank || !o.plank) return;
  for (const SavedWeld& w : o.plank->welds) {
    // If the other thing was skipped or the path finds no body, only this weld is lost and the
    // rest go on.
    GameObject* other = made[static_cast<size_t>(w.object)].get();
    GameObject* body = other ? FindBelow(other, w.bodyPath) : nullptr;
    Rigidbody2D* rb = body ? body->GetComponent<Rigidbody2D>() : nullptr;
    if (rb && rb->gameObject() != go) plank->WeldTo(rb, w.anchor, w.connectedAnchor);
  }
}

}  // namespace

// The blood bursts of the wounds a load opens again are not shown: those wounds are old.
class BloodSpared {
 public:
  // Notes the roots present now and the names of the burst templates that persons use. The
  // destructor removes only roots that are both new and so named, which leaves other objects made
  // in between alone.
  explicit BloodSpared(Scene& scene) : scene_(scene), before_(scene.roots().begin(), scene.roots().end()) {
    for (GameObject* root : scene.roots())
      if (const Human* h = root->GetComponentInChildren<Human>())
        if (const GameObject* burst = h->popBloodTemplate()) bursts_.insert(burst->name());
  }
  ~BloodSpared() {
    // Gathered first and destroyed afterwards, so the list of roots does not change while it is
    // walked. Deactivating hides a burst at once, without waiting for its destruction.
    std::vector<GameObject*> fresh;
    for (GameObject* root : scene_.roots())
      if (!before_.count(root) && bursts_.count(root->name())) fresh.push_back(root);
    for (GameObject* go : fresh) {
      go->SetActive(false);
      scene_.Destroy(go);
    }
  }
  BloodSpared(const BloodSpared&) = delete;
  BloodSpared& operator=(const BloodSpared&) = delete;

 private:
  Scene& scene_;
  std::unordered_set<const GameObject*> before_;
  std::unordered_set<std::string> bursts_;
};

// What a load leaves to the first frame of the things it placed: their own Start has run
// (a body part has taken its blood group, a person has turned as its template says), so
// tearing off, wounding, holding and welding act as they would in play. It goes at once.
class SaveRestore : public Component {
  RY_COMPONENT(SaveRestore)
 public:
  std::shared_ptr<const SaveData> data;
  std::vector<Ref<GameObject>> made;  // by the save's numbering; none for a skipped thing

  void Start() override {
    if (data) {
      Hush hush;
      BloodSpared spared(scene());
      for (size_t i = 0; i < made.size(); ++i)
        if (GameObject* go = made[i].get(); go && data->objects[i].person)
          if (Human* h = go->GetComponent<Human>()) RestorePerson(h, *data->objects[i].person, made);
      for (size_t i = 0; i < made.size(); ++i)
        if (GameObject* go = made[i].get()) {
          RestoreStuck(data->objects[i], go, made);
          RestoreWelds(data->objects[i], go, made);
          RestorePress(data->objects[i], go);
        }
    }
    scene().Destroy(gameObject());
  }
};

SaveData CaptureScene(Scene& scene, const Catalogue& catalogue) {
  SaveData data;
  data.savedAt = SaveTimestampNow();
  if (OrthoCamera* cam = OrthoCamera::Main()) {
    data.camera = cam->transform()->position().xy();
    data.cameraHalfHeight = cam->orthographicSize;
  }
  Capture capture(catalogue, data);
  for (GameObject* root : scene.roots()) {
    if (!root->activeSelf() || root->isDestroying()) continue;
    if (root->GetComponent<Construction>()) {
      // A construction without kept pieces still gets an entry, but RestoreScene makes a group
      // only when a piece asks for it, so an empty one does not come back.
      const int group = static_cast<int>(data.constructions.size());
      data.constructions.push_back({root->transform()->position().xy()});
      for (Transform* piece : root->transform()->children())
        if (IsSavedThing(piece->gameObject(), catalogue)) capture.Add(piece->gameObject(), group);
    } else if (IsSavedThing(root, catalogue)) {
      capture.Add(root, -1);
    }
  }
  capture.AddWelds();
  return data;
}

namespace {

// Everything of the old sandbox goes (with its blood and bullets in flight): out of the physics at once (a new crate must not
// land in an old one), out of the scene at the end of the frame, every holder letting go.
void ClearSandbox(Scene& scene, const Catalogue& catalogue) {
  // Collected first and deleted afterwards, because deleting can change the hierarchy being
  // walked.
  std::vector<GameObject*> gone;
  for (GameObject* root : scene.roots()) {
    if (root->isDestroying()) continue;
    // A SaveRestore still waiting for its Start counts as part of the old sandbox, so a second
    // load clears away what the first one left pending.
    bool ours = root->GetComponent<Construction>() || root->GetComponent<Projectile>() || root->GetComponent<Blood>() ||
                catalogue.Template(root->name()) || root->GetComponent<SaveRestore>();
    if (ours) gone.push_back(root);
  }
  // A negative number means there is no such layer; then the tag alone decides.
  const int garbage = Layers::NameToLayer("Garbage");
  // Stains and debris can sit at any depth, so whole hierarchies are searched. An object may enter
  // the list twice, or have a parent in it; the isDestroying test below passes over what is
  // already on its way out.
  for (GameObject* root : scene.roots())
    root->ForEachInHierarchy([&](GameObject* g) {
      if (g->CompareTag("Splat") || (garbage >= 0 && g->layer() == garbage)) gone.push_back(g);
    });
  for (GameObject* go : gone) {
    if (go->isDestroying()) continue;
    Deletion::Delete(go);
    go->SetActive(false);
  }
}

void RestoreCamera(const SaveData& data) {
  OrthoCamera* cam = OrthoCamera::Main();
  if (!cam) return;
  Transform* t = cam->transform();
  t->SetPosition({data.camera.x, data.camera.y, t->position().z});
  // Held within the camera's own zoom bounds where it has them: a saved half-height of 50 with an
  // upper bound of 20 comes back as 20.
  float size = data.cameraHalfHeight;
  if (const ::Camera* limits = cam->GetComponent<::Camera>())
    size = std::clamp(size, limits->_zoomMinBound, limits->_zoomMaxBound);
  cam->orthographicSize = size;
}

}  // namespace

RestoreReport RestoreScene(Scene& scene, const Catalogue& catalogue, const SaveData& saved) {
  RestoreReport report;
  SaveData data = saved;
  report.spread = SpreadPiledThings(data, [&](const std::string& name) { return catalogue.Template(name) != nullptr; });
  ClearSandbox(scene, catalogue);
  RestoreCamera(data);
  // Each construction is made as its first piece comes, so the scene's order is the saved one.
  std::vector<GameObject*> groups(data.constructions.size(), nullptr);
  auto group = [&](int index) {
    GameObject*& g = groups[static_cast<size_t>(index)];
    if (!g) {
      Vec2 at = data.constructions[static_cast<size_t>(index)].position;
      g = scene.CreateObject(Construction::kName);
      g->transform()->SetPosition({at.x, at.y, 0});
      g->AddComponent<Construction>();
    }
    return g;
  };
  auto restorer = std::make_shared<SaveData>(data);
  std::vector<Ref<GameObject>> made(data.objects.size());
  for (size_t i = 0; i < data.objects.size(); ++i) {
    const SavedObject& o = data.objects[i];
    GameObject* tmpl = catalogue.Template(o.templateName);
    if (!tmpl) {
      if (std::find(report.skipped.begin(), report.skipped.end(), o.templateName) == report.skipped.end())
        report.skipped.push_back(o.templateName);
      continue;
    }
    GameObject* go = scene.Instantiate(tmpl, o.position, o.rotation);
    if (!go) continue;
    go->transform()->SetLocalScale(o.scale);
    if (o.construction >= 0) go->transform()->SetParent(group(o.construction)->transform(), true);
    if (Usable* usable = go->GetComponent<Usable>(); usable && usable->IsFlipped != o.flipped) usable->Flip();
    if (Car* car = go->GetComponent<Car>(); car && car->isDriving() != o.driving) car->Use();
    if (Plank* plank = go->GetComponent<Plank>(); plank && o.plank) {
      plank->SetLength(o.plank->length);
      plank->MarkBuilt();
    }
    made[i] = go;
    ++report.placed;
  }
  // Each thing's joints are built while its bodies lie as its template has them, so that a
  // joint measures from where the template put it (a press's ram from the top of its stroke,
  // a knee from straight): built after the bodies are laid as saved, a ram saved at the
  // bottom would take the bottom for its top and drive on down through its base, lifting
  // the press off the ground on whatever lies under it.
  PhysicsWorld::Of(scene).Sync();
  for (size_t i = 0; i < data.objects.size(); ++i)
    if (GameObject* go = made[i].get(); go && !data.objects[i].person) PlaceBodies(go, data.objects[i].bodies);
  GameObject* loader = scene.CreateObject("Loading Save");
  auto* restore = loader->AddComponent<SaveRestore>();
  restore->data = std::move(restorer);
  restore->made = std::move(made);
  for (const std::string& name : report.skipped) Log::Warning("The save holds a \"" + name + "\", which this game does not know; skipped it");
  if (report.spread > 0)
    Log::Warning("The save laid " + std::to_string(report.spread) + " things inside others; moved them up out of the pile");
  return report;
}

std::string RestoreReport::Summary() const {
  std::string text = "Loaded " + std::to_string(placed) + (placed == 1 ? " thing." : " things.");
  if (spread > 0) text += " Moved " + std::to_string(spread) + " that lay inside others up out of the pile.";
  if (!skipped.empty()) {
    text += " Skipped what this game does not know:";
    for (size_t i = 0; i < skipped.size(); ++i) text += (i ? ", " : " ") + skipped[i];
    text += ".";
  }
  return text;
}

bool LoadSandbox(Scene& scene, const Catalogue& catalogue, const std::string& path, std::string* message) {
  SaveData data;
  std::string why;
  // The file is read into a local before the scene is touched, which is what makes the promise in
  // the message true.
  if (!ReadSaveFile(path, &data, &why)) {
    *message = "Cannot load " + path + ": " + why + ". Nothing was changed.";
    return false;
  }
  *message = RestoreScene(scene, catalogue, data).Summary();
  return true;
}

// `message` is written on success and on failure alike, so it must not be null; the same goes for
// LoadSandbox.
bool SaveSandbox(Scene& scene, const Catalogue& catalogue, const std::string& path, std::string* message) {
  SaveData data = CaptureScene(scene, catalogue);
  std::string why;
  if (!WriteSaveFile(path, data, &why)) {
    *message = "Cannot save to " + path + ": " + why;
    return false;
  }
  *message = "Saved " + std::to_string(data.objects.size()) + (data.objects.size() == 1 ? " thing." : " things.");
  return true;
}

}  // namespace content
