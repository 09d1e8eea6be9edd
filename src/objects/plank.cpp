/*
 * Turns a drawn, stretched plank into a dynamic body welded to what lies along it. Build asks
 * Crossings for the bodies under the line, joins each into one group, welds the plank to it at the
 * crossing point, and finishes with MarkBuilt, which swaps the colliders and frees the body.
 * WeldTo and MarkBuilt can also be called on their own to restore a plank without searching for
 * bodies. No tally of welds is stored: the counts are read from the fixed joints themselves.
 */
#include "objects/plank.h"

#include <algorithm>

#include "objects/construction.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

using namespace ry;

void Plank::Awake() {
  _rigidBody = GetComponent<Rigidbody2D>();
  // Order decides the roles here: with the two boxes swapped in the template, MarkBuilt would
  // leave the trigger on and the solid collider off.
  std::vector<BoxCollider2D*> boxes = GetComponentsInChildren<BoxCollider2D>(true);
  if (boxes.size() < 2) {
    Log::Error("Plank on \"" + gameObject()->name() +
               "\" needs two box colliders (the solid one first, then the trigger used while drawing)");
  }
  if (!boxes.empty()) _collisionCollider = boxes[0];
  if (boxes.size() > 1) _triggerCollider = boxes[1];
  if (!_rigidBody) Log::Error("Plank on \"" + gameObject()->name() + "\" needs a Rigidbody2D on its own object");
}

bool Plank::IsOwn(const Collider2D* c) const {
  Rigidbody2D* own = _rigidBody.get();
  return own && c->attachedRigidbody() == own;
}

std::vector<Plank::Crossing> Plank::Crossings(Vec2 from, Vec2 dir, float length) const {
  PhysicsWorld& world = PhysicsWorld::Of(scene());
  std::vector<Crossing> out;
  auto add = [&](Collider2D* c, Vec2 point) {
    if (!c || c->isTrigger() || IsOwn(c)) return;
    Rigidbody2D* body = c->attachedRigidbody();
    if (!body) return;  // scenery: nothing to weld to
    // A body made of several colliders gets a single weld, at the first point reported for it.
    if (std::any_of(out.begin(), out.end(), [&](const Crossing& k) { return k.body == body; })) return;
    out.push_back({body, point});
  };
  // Runs before the ray so that a body under the starting point is welded at that point, not at a
  // later hit on another of its colliders.
  for (Collider2D* c : world.OverlapPointAll(from)) add(c, from);
  for (const RaycastHit2D& hit : world.RaycastAll(from, dir, length)) add(hit.collider, hit.point);
  return out;
}

void Plank::Weld(Rigidbody2D* body, Vec2 worldPoint) {
  // The weld sits where the plank crosses the body and holds the two as they lie now.
  WeldTo(body, transform()->InverseTransformPoint({worldPoint.x, worldPoint.y, 0}).xy(),
         body->transform()->InverseTransformPoint({worldPoint.x, worldPoint.y, 0}).xy());
}

void Plank::WeldTo(Rigidbody2D* body, Vec2 anchor, Vec2 connectedAnchor) {
  if (!body) return;
  auto* joint = gameObject()->AddComponent<FixedJoint2D>();
  joint->SetConnectedBody(body);
  joint->SetBreakForce(ForceToBreakJoint);
  joint->SetAnchor(anchor);
  // Turned off before the connected anchor is set, so that the joint keeps the given point instead
  // of working out its own.
  joint->SetAutoConfigureConnectedAnchor(false);
  joint->SetConnectedAnchor(connectedAnchor);
}

float Plank::length() const {
  BoxCollider2D* solid = _collisionCollider.get();
  return solid ? solid->size().x : 0;
}

void Plank::SetLength(float length) {
  SpriteRenderer* look = GetComponentInChildren<SpriteRenderer>(true);
  Vec2 size{length, look ? look->size.y : 0.2f};
  if (look) look->size = size;
  for (BoxCollider2D* c : GetComponentsInChildren<BoxCollider2D>(true)) {
    c->SetSize(size);
    // The box is centred on its offset, so half the length puts one end at the origin: length 3
    // gives centre 1.5 and a span from 0 to 3.
    c->SetOffset({size.x * 0.5f, 0});
  }
  // The mask draws the plank's own art: scaled to the drawn size, it covers what is drawn.
  if (SpriteMask* mask = GetComponentInChildren<SpriteMask>(true)) {
    Vec2 art = mask->sprite ? mask->sprite->size() : Vec2{1, 1};
    if (art.x > 0 && art.y > 0) mask->transform()->SetLocalScale({size.x / art.x, size.y / art.y, 1});
  }
}

void Plank::MarkBuilt() {
  if (BoxCollider2D* trigger = _triggerCollider.get()) trigger->SetEnabled(false);
  if (Rigidbody2D* rb = _rigidBody.get()) rb->SetBodyType(BodyType::Dynamic);
  if (BoxCollider2D* solid = _collisionCollider.get()) solid->SetEnabled(true);
  _isBuilt = true;
}

// Only the direction comes from `to`; the reach is the solid collider's length, so SetLength has
// to come first. Without a solid collider or a rigid body the plank stays unbuilt.
void Plank::Build(Vec2 from, Vec2 to) {
  BoxCollider2D* solid = _collisionCollider.get();
  if (!solid || !_rigidBody) return;
  Vec2 dir = (to - from).Normalized();
  float length = solid->size().x;
  GameObject* group = nullptr;
  for (const Crossing& k : Crossings(from, dir, length)) {
    // Each call gets the group so far, and its result is carried on to the next body.
    group = Construction::Join(k.body->gameObject(), group);
    Weld(k.body, k.point);
  }
  // A plank that crosses nothing keeps its parent and is still built, as a loose body.
  if (group) transform()->SetParent(group->transform(), true);
  MarkBuilt();
}

int Plank::weldCount() const {
  int n = 0;
  for (FixedJoint2D* j : gameObject()->GetComponents<FixedJoint2D>())
    if (!j->isBroken() && j->connectedBody()) ++n;
  return n;
}

std::unordered_map<const GameObject*, int> Plank::WeldCounts(Scene& scene) {
  std::unordered_map<const GameObject*, int> counts;
  for (FixedJoint2D* j : scene.FindAll<FixedJoint2D>()) {
    if (j->isBroken() || !j->GetComponent<Plank>()) continue;  // a plank's welds, not other fixed joints
    const GameObject* own = j->transform()->root()->gameObject();
    ++counts[own];
    if (Rigidbody2D* other = j->connectedBody()) {
      const GameObject* top = other->transform()->root()->gameObject();
      // A plank and body under the same root add 1 to that root; under different roots, each root
      // gets 1.
      if (top != own) ++counts[top];
    }
  }
  return counts;
}

void Plank::OnJointBreak2D(Joint2D* joint) {
  if (!dynamic_cast<FixedJoint2D*>(joint)) return;
  if (Audio* audio = Audio::Instance)
    audio->MakeSound(JointBreakSound, transform()->position().xy(), nullptr, 1, 128, false);
  transform()->SetParent(nullptr, true);
}
