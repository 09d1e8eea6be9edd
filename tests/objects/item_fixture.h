// A playground for items: people on flat ground, the item templates, the pointer, and a
// way to put an item in a person's hand as a hand does (parented under it, then taken).
#pragma once
#include <string>

#include "content/items.h"
#include "creatures/person_fixture.h"
#include "objects/audio.h"
#include "objects/item.h"
#include "objects/projectile.h"
#include "objects/weapon.h"
#include "platform/audio/audio.h"
#include "platform/render/render.h"

namespace ry::testing {

struct ItemTest : PersonTest {
  // An item from `make` at `at`, turned by `angle`.
  template <class T = Item>
  T* Place(GameObject* (*make)(Scene&), Vec2 at, float angle = 0) {
    GameObject* go = scene.Instantiate(make(scene), {at.x, at.y, 0}, angle);
    return go->GetComponent<T>();
  }
  // Floats where it is put (no gravity), as if held still in the air.
  static void Float(Item* item) { item->GetComponent<Rigidbody2D>()->SetGravityScale(0); }

  // Into the person's hand as the hand does it: kept from colliding with the person,
  // parented under the hand's body part, then taken.
  static void PutInHand(Item* item, Human* h, const char* hand = "Front Hand") {
    BodyPart* part = Part(h, hand);
    h->IgnoreCollisionWith(item->gameObject());
    item->transform()->SetParent(part->transform());
    item->Take(h);
  }

  // The pointer (the mouse) at a world point from the next frame on.
  void PointAt(Vec2 world) {
    Mouse(ScriptEvent::MouseAction::Move, world);
    Step();
  }

  int Count(const std::string& name) const {
    int n = 0;
    for (GameObject* r : scene.roots()) n += r->name() == name && !r->isDestroying();
    return n;
  }
  static int Wounds(Human* h) {
    int n = 0;
    for (BodyPart* p : h->GetComponentsInChildren<BodyPart>(true)) n += p->openWoundsCount();
    return n;
  }
  static Vec2 Velocity(Component* c) { return c->GetComponent<Rigidbody2D>()->velocity(); }
  // A sound of that clip (its name starts so) is playing within 0.3 of `near`.
  static bool Heard(const std::string& clip, Vec2 near) {
    if (!Audio::Instance) return false;
    for (AudioSource* s : Audio::Instance->sounds())
      if (s->gameObject()->name().rfind(clip, 0) == 0 && Vec2::Distance(s->transform()->position().xy(), near) < 0.3f)
        return true;
    return false;
  }
};

}  // namespace ry::testing
